// The names under which endpoints reach the host, made from their method and path
// ("GET /yev-leagues/v1/teams/{id}" is GetYevLeaguesV1TeamsById).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vorn {

std::string FunctionNameFromEndpoint(std::string_view method, std::string_view path);
std::string FunctionNameFromMethod(uint32_t method, std::string_view path);

}  // namespace Vorn

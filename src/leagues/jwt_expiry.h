// The expiry of a signed league token: the "exp" member of its header segment, in whole seconds
// since 1970-01-01 UTC. The payload segment is not consulted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Vorn::Client::Leagues {

// The header's "exp" cut toward zero and held within the int64 range; a member that is not a
// number reads as 0. None when the header has no "exp", also when the token does not decode.
std::optional<int64_t> ReadJwtHeaderExpiry(const std::string& jwt);

}  // namespace Vorn::Client::Leagues

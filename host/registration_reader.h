// Reads what a plugin hands the host at load: its endpoints and the names of its types and events,
// walking the packed tables by count and checking that their links agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/host_records.h"

namespace TavHost {

struct EndpointInfo {
    std::string name;
    std::string path;
    uint32_t method = 0;
    std::string methodText;
    Vorn::HostRequestCallback callback = nullptr;
    void* context = nullptr;  // handed back in every request for this endpoint
    std::vector<uint32_t> argumentLocations;
};

// False with a message when a count and the links disagree or a required text is missing.
bool ReadEndpoints(const Vorn::HostRegistrationRecord& record, std::vector<EndpointInfo>* out, std::string* error);
bool ReadTypeNames(const Vorn::HostRegistrationRecord& record, std::vector<std::string>* out, std::string* error);
bool ReadEventNames(const Vorn::HostRegistrationRecord& record, std::vector<std::string>* out, std::string* error);

// "GET", "POST", ... for the method codes 1 to 7, the method text for 8, "" otherwise.
std::string MethodText(uint32_t method, const std::string& methodText);
// The code of a method name: 1 to 7 for "DELETE" ... "PUT", 8 for any other name.
uint32_t MethodCode(std::string_view name);

}  // namespace TavHost

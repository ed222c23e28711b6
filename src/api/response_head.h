// The status part of an endpoint's answer, and the two option words the host is handed with it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Vorn {

// Status 0 means the handler sets none. Text and pairs are empty in every answer of this plugin
// but reach the host when set.
struct ResponseHead {
    uint32_t status = 0;
    std::string text;
    std::unordered_map<std::string, std::string> pairs;
};

// Their meaning is the host's; the reply carries the mode only when it is 1, 2 or 3.
struct ResponseOptions {
    uint8_t flag = 0;
    uint32_t mode = 0;
};

}  // namespace Vorn

// The request object that a handler may take: what the host sent, beyond the bound arguments.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Vorn {

class BindingTypeRegistry;

struct ApiRequest {
    uint32_t userWord = 0;
    uint64_t receiveTime = 0;  // system clock, 100-nanosecond ticks since 1970
    const BindingTypeRegistry* registry = nullptr;
    std::string url;
    uint32_t method = 0;
    std::string methodText;  // for method 8 only
    std::unordered_map<std::string, std::string> headers;
};

}  // namespace Vorn

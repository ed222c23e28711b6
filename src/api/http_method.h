// HTTP method codes as they cross the host boundary, and their names.
#pragma once

#include <cstdint>

namespace Vorn {

// 0 means any method; 8 is a method whose name travels beside the code.
enum HttpMethod : uint32_t {
    kHttpMethodAny = 0,
    kHttpMethodDelete = 1,
    kHttpMethodGet = 2,
    kHttpMethodHead = 3,
    kHttpMethodOptions = 4,
    kHttpMethodPatch = 5,
    kHttpMethodPost = 6,
    kHttpMethodPut = 7,
    kHttpMethodOther = 8,
};

// "DELETE" ... "PUT" for 1 to 7, "" for every other code.
const char* GetHttpMethodName(uint32_t method);

// Codes 1 to 8 unchanged, 0 for anything else.
uint32_t ToHttpMethod(uint32_t method);

}  // namespace Vorn

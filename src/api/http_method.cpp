/*
 * Turns method numbers into names and replaces numbers above the known range with a fallback.
 */
#include "api/http_method.h"

namespace Vorn {

const char* GetHttpMethodName(uint32_t method)
{
    static constexpr const char* kNames[] = {"", "DELETE", "GET", "HEAD", "OPTIONS", "PATCH", "POST", "PUT"};
    // 2 gives "GET"; 8 and above give "".
    return method < sizeof(kNames) / sizeof(kNames[0]) ? kNames[method] : "";
}

uint32_t ToHttpMethod(uint32_t method)
{
    return method <= kHttpMethodOther ? method : kHttpMethodAny;
}

}  // namespace Vorn

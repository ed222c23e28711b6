// Where a route parameter may be given in a request.
#pragma once

#include <cstdint>

namespace Vorn {

// 0 means not declared: any source (headers only under the parameter's lower-case name).
enum ArgumentLocation : int32_t {
    kArgumentLocationAny = 0,
    kArgumentLocationQuery = 1,
    kArgumentLocationPath = 2,
    kArgumentLocationReserved = 3,  // no use here; passed through to the host like the others
    kArgumentLocationHeader = 4,
    kArgumentLocationBody = 5,
};

// The word the host is given: 1 to 5 unchanged, anything else 0.
constexpr uint32_t ToHostArgumentLocation(int32_t location) noexcept
{
    return location >= kArgumentLocationQuery && location <= kArgumentLocationBody ? static_cast<uint32_t>(location)
                                                                                   : 0;
}

}  // namespace Vorn

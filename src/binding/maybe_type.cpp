#include "binding/maybe_type.h"

#include <cstdio>
#include <cstdlib>

namespace Vorn {

// Asking for the member that is not there is a fault in the caller, never a result of input:
// stop at once rather than read a member that does not exist.
void MaybeTypeAccessFault(const char* what) noexcept
{
    std::fprintf(stderr, "MaybeType misuse: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Vorn

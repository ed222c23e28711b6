// The target's own call behind VirtualAlloc/VirtualFree: whole regions of zeroed read-write
// memory on an allocation-granularity boundary.
#pragma once

#include <cstddef>

namespace Vorn::Platform {

// Null when the system refuses.
void* ReserveRegion(size_t size);
bool ReleaseRegion(void* base, size_t size);

}  // namespace Vorn::Platform

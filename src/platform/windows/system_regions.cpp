#include "platform/system_regions.h"

#include <windows.h>

namespace Vorn::Platform {

void* ReserveRegion(size_t size)
{
    return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

bool ReleaseRegion(void* base, size_t /*size*/)
{
    return ::VirtualFree(base, 0, MEM_RELEASE) != 0;
}

}  // namespace Vorn::Platform

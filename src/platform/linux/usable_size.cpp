/*
 * Reports the allocator's usable size, which can exceed the size requested.
 */
#include "platform/usable_size.h"

#include <malloc.h>

namespace Vorn::Platform {

size_t HeapBlockSize(void* pointer) noexcept
{
    return pointer != nullptr ? malloc_usable_size(pointer) : 0;
}

}  // namespace Vorn::Platform

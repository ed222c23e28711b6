#include "platform/usable_size.h"

#include <malloc.h>

namespace Vorn::Platform {

size_t HeapBlockSize(void* pointer) noexcept
{
    return pointer != nullptr ? _msize(pointer) : 0;
}

}  // namespace Vorn::Platform

#include "platform/usable_size.h"

#include <malloc.h>

namespace Vorn::Platform {

size_t HeapBlockSize(const void* pointer) noexcept
{
    return pointer != nullptr ? _msize(const_cast<void*>(pointer)) : 0;
}

}  // namespace Vorn::Platform

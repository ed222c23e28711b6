// The usable size of a block of the C runtime's heap (malloc_usable_size, or _msize on Windows).
#pragma once

#include <cstddef>

namespace Vorn::Platform {

// 0 for null.
size_t HeapBlockSize(void* pointer) noexcept;

}  // namespace Vorn::Platform

// GetCurrentThreadId (the kernel's thread id on Linux).
#pragma once

#include <cstdint>

namespace Vorn::Platform {

// The kernel's id of the calling thread.
uint32_t GetCurrentThreadId();

}  // namespace Vorn::Platform

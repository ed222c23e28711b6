// GetModuleFileNameA on the running executable (/proc/self/exe on Linux).
#pragma once

#include <cstddef>

namespace Vorn::Platform {

// Writes the full path of the running executable into buffer (NUL-terminated, cut to fit) and
// returns its length; 0 when it cannot be read. Allocates nothing.
size_t GetModuleFileName(char* buffer, size_t size);

}  // namespace Vorn::Platform

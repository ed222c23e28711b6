// Whether the running system is at least a given Windows version and service pack: the question
// asked before the newer processor-information functions are looked up.
#pragma once

#include <cstdint>

namespace Vorn::Platform {

// False as well when the functions that answer it cannot be found.
bool IsSystemVersionAtLeast(uint32_t major, uint32_t minor, uint16_t servicePackMajor, uint16_t servicePackMinor);

}  // namespace Vorn::Platform

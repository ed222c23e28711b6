// The deepest nesting any reader accepts: input from outside can never make reading, writing,
// copying or destroying a value overflow the stack.
#pragma once

#include <cstddef>

namespace Vorn {

inline constexpr size_t kMaxNestingDepth = 512;

}  // namespace Vorn

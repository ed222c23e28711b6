// What a fuzz target asserts about the program: a broken property stops the run with its name, so
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace Vorn::Fuzz {

// `detail` (may be null) says more, such as the message of the failed step.
inline void Check(bool holds, const char* property, const char* detail = nullptr)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s%s%s\n", property, detail != nullptr ? ": " : "",
                     detail != nullptr ? detail : "");
        std::abort();
    }
}

}  // namespace Vorn::Fuzz

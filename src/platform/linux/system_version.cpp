#include "platform/system_version.h"

namespace Vorn::Platform {

// This layer stands in for the functions of the systems the question asks about; whether a
// function is there is answered by its lookup instead.
bool IsSystemVersionAtLeast(uint32_t /*major*/, uint32_t /*minor*/, uint16_t /*servicePackMajor*/,
                            uint16_t /*servicePackMinor*/)
{
    return true;
}

}  // namespace Vorn::Platform

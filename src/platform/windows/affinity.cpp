/*
 * Wraps the Windows call of the same name, reached through the leading ::.
 */
#include "platform/affinity.h"

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

bool GetProcessAffinityMask(AffinityMask& process, AffinityMask& system)
{
    // Cleared first, so both masks read 0 when the call fails.
    process = 0;
    system = 0;
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &processMask, &systemMask)) {
        return false;
    }
    process = processMask;
    system = systemMask;
    return true;
}

}  // namespace Vorn::Platform

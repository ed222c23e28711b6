// The initial APIC id of each logical processor, as CPUID leaf 1 reports it on that processor,
// read from the kernel's per-processor listing instead of running the instruction on each one.
#pragma once

#include <cstdint>

#include "platform/affinity.h"

namespace Vorn::Platform {

// The listing of this machine.
inline constexpr const char* kSystemCpuInfoPath = "/proc/cpuinfo";

// Reads a /proc/cpuinfo-style listing: for each "processor" block numbered below the mask's
// width, its "initial apicid" (or, when absent, "apicid"), cut to 8 bits as CPUID leaf 1
// EBX[31:24] is. Returns the mask of the processors whose id was found; ids of other entries
// are left as they were.
AffinityMask ReadInitialApicIds(const char* path, uint8_t (&ids)[kAffinityMaskBits]);

}  // namespace Vorn::Platform

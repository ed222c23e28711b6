// The process and system affinity masks: one bit per logical processor (GetProcessAffinityMask on
// Windows; the scheduler and sysfs on Linux, whose CPU lists are parsed here). Nothing here ever
// changes an affinity.
#pragma once

#include <cstdint>
#include <string_view>

namespace Vorn::Platform {

// A mask holds the first 64 processors, as a DWORD_PTR of a 64-bit Windows process does;
// processors numbered 64 and above lie outside every mask.
using AffinityMask = uint64_t;
inline constexpr uint32_t kAffinityMaskBits = 64;

constexpr AffinityMask ProcessorBit(uint32_t processor)
{
    return processor < kAffinityMaskBits ? AffinityMask{1} << processor : 0;
}

// Parses a kernel CPU list ("0-3,8,10-11", optionally ending in a newline) into a mask, leaving
// out processors that a mask cannot hold. False for text that is not such a list.
bool ParseCpuList(std::string_view text, AffinityMask& mask);

// Reads a file holding a CPU list (sysfs "online", "core_cpus_list", ...).
bool ReadCpuListFile(const char* path, AffinityMask& mask);

// The processors the process may run on (its main thread's affinity) and the processors online.
// False, with both masks 0, when either cannot be read.
bool GetProcessAffinityMask(AffinityMask& process, AffinityMask& system);

}  // namespace Vorn::Platform

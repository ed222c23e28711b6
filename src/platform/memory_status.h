// GlobalMemoryStatusEx and GetProcessMemoryInfo (on Linux read from /proc with raw reads into
// fixed buffers). They allocate nothing, so they are safe inside allocator set-up.
#pragma once

#include <cstdint>

namespace Vorn::Platform {

// The figures of the system's memory, in bytes except the load (percent of physical memory in
// use). Virtual figures describe the calling process's user address space.
struct GlobalMemoryStatus {
    uint64_t memoryLoad;
    uint64_t totalPhysical;
    uint64_t availablePhysical;
    uint64_t totalPageFile;
    uint64_t availablePageFile;
    uint64_t totalVirtual;
    uint64_t availableVirtual;
    uint64_t availableExtendedVirtual;
};

// The figures of the calling process, in bytes except the fault count. Linux has no paged or
// non-paged pools: those figures are 0.
struct ProcessMemoryCounters {
    uint64_t pageFaultCount;
    uint64_t peakWorkingSetSize;
    uint64_t workingSetSize;
    uint64_t quotaPeakPagedPoolUsage;
    uint64_t quotaPagedPoolUsage;
    uint64_t quotaPeakNonPagedPoolUsage;
    uint64_t quotaNonPagedPoolUsage;
    uint64_t pagefileUsage;
    uint64_t peakPagefileUsage;
    uint64_t privateUsage;
};

// Both fill every figure; on failure they leave all of them 0 and return false.
bool GlobalMemoryStatusEx(GlobalMemoryStatus* status);
bool GetProcessMemoryInfo(ProcessMemoryCounters* counters);

}  // namespace Vorn::Platform

#include "platform/affinity.h"

#include <sched.h>
#include <unistd.h>

namespace Vorn::Platform {

namespace {

// Large enough for the kernel's widest CPU set (8192 processors), so the call never needs a
// heap buffer.
constexpr size_t kSchedulerSetBytes = 1024;

}  // namespace

bool GetProcessAffinityMask(AffinityMask& process, AffinityMask& system)
{
    process = 0;
    system = 0;
    unsigned long words[kSchedulerSetBytes / sizeof(unsigned long)] = {};
    auto* set = reinterpret_cast<cpu_set_t*>(words);
    if (sched_getaffinity(getpid(), sizeof words, set) != 0) {
        return false;
    }
    AffinityMask online = 0;
    if (!ReadCpuListFile("/sys/devices/system/cpu/online", online)) {
        return false;
    }
    AffinityMask allowed = 0;
    for (uint32_t processor = 0; processor < kAffinityMaskBits; ++processor) {
        if (CPU_ISSET_S(processor, sizeof words, set)) {
            allowed |= ProcessorBit(processor);
        }
    }
    process = allowed;
    system = online;
    return true;
}

}  // namespace Vorn::Platform

#include <cstring>

#include "core/memory_counters.h"
#include "plugin/app_module.h"

namespace Vorn {

// Reads the process-wide counters; the plugin object is not needed, so the host may call this
// with a null object too.
void GetMemoryCounters(void* /*plugin*/, MemoryStatisticsRecord* record)
{
    if (record == nullptr) {
        return;
    }
    const MemoryCounterValues counters = ReadMemoryCounters();
    MemoryStatisticsRecord filled{};
    filled.peakBytesInUse = counters.peakBytesInUse;
    filled.blocksInUseAtPeak = counters.blocksInUseAtPeak;
    filled.bytesAllocated = counters.bytesAllocated;
    filled.allocations = counters.allocations;
    filled.bytesFreed = counters.bytesFreed;
    filled.frees = counters.frees;
    std::memcpy(record, &filled, sizeof(filled));
}

}  // namespace Vorn

/*
 * Keeps the process's allocation counters in static storage, next to a pointer that names the
 * block in use. The pointer starts null and is set separately, so reading without an argument
 * yields zeros until a block is installed.
 */
#include "core/memory_counters.h"

#include "core/atomic64.h"

namespace Vorn {

namespace {

// Constant-initialised so that allocations made by other files' static initialisers are counted.
constinit MemoryCounters processCounters{};
constinit MemoryCounters* installedCounters = nullptr;

}  // namespace

MemoryCounters& ProcessMemoryCounters()
{
    return processCounters;
}

MemoryCounters* InstalledMemoryCounters()
{
    return __atomic_load_n(&installedCounters, __ATOMIC_ACQUIRE);
}

void SetInstalledMemoryCounters(MemoryCounters* counters)
{
    // Release pairs with the acquire load in InstalledMemoryCounters: a thread that sees the new
    // pointer also sees whatever was written to the counters before this store.
    __atomic_store_n(&installedCounters, counters, __ATOMIC_RELEASE);
}

MemoryCounterValues ReadMemoryCounters(const MemoryCounters& counters)
{
    MemoryCounterValues values{};
    // Six separate loads: counting that goes on meanwhile can show in a later field but not in an
    // earlier one.
    values.peakBytesInUse = AtomicLoad64(&counters.peakBytesInUse);
    values.blocksInUseAtPeak = AtomicLoad64(&counters.blocksInUseAtPeak);
    values.bytesAllocated = AtomicLoad64(&counters.bytesAllocated);
    values.allocations = AtomicLoad64(&counters.allocations);
    values.bytesFreed = AtomicLoad64(&counters.bytesFreed);
    values.frees = AtomicLoad64(&counters.frees);
    return values;
}

MemoryCounterValues ReadMemoryCounters()
{
    const MemoryCounters* counters = InstalledMemoryCounters();
    return counters != nullptr ? ReadMemoryCounters(*counters) : MemoryCounterValues{};
}

void ResetMemoryCounters(MemoryCounters& counters)
{
    AtomicExchange64(&counters.peakBytesInUse, 0);
    AtomicExchange64(&counters.blocksInUseAtPeak, 0);
    AtomicExchange64(&counters.bytesAllocated, 0);
    AtomicExchange64(&counters.allocations, 0);
    AtomicExchange64(&counters.bytesFreed, 0);
    AtomicExchange64(&counters.frees, 0);
}

}  // namespace Vorn

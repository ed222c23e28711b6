/*
 * Gathers system and process memory figures into one value and keeps one such value in a static,
 * all zeros until RecordInitialMemorySnapshot overwrites it.
 */
#include "core/memory_snapshot.h"

namespace Vorn {

namespace {

constinit MemorySnapshot initialSnapshot{};

}  // namespace

MemorySnapshot TakeMemorySnapshot()
{
    MemorySnapshot snapshot{};
    Platform::GlobalMemoryStatusEx(&snapshot.system);
    Platform::GetProcessMemoryInfo(&snapshot.process);
    return snapshot;
}

void RecordInitialMemorySnapshot()
{
    initialSnapshot = TakeMemorySnapshot();
}

const MemorySnapshot& InitialMemorySnapshot()
{
    return initialSnapshot;
}

}  // namespace Vorn

// The memory figures taken once when the allocator is set up: the system's and the process's.
// Nothing reads them beyond diagnostics.
#pragma once

#include "platform/memory_status.h"

namespace Vorn {

// Eighteen figures: eight of the system, ten of the process; each 0 when it cannot be read.
struct MemorySnapshot {
    Platform::GlobalMemoryStatus system;
    Platform::ProcessMemoryCounters process;
};

// Allocates nothing, so it can run inside the allocator's own set-up.
MemorySnapshot TakeMemorySnapshot();

// Takes the snapshot and keeps it as the one of the set-up.
void RecordInitialMemorySnapshot();

// The snapshot of the set-up; zeros before it.
const MemorySnapshot& InitialMemorySnapshot();

}  // namespace Vorn

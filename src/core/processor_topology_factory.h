// Choosing the processor-topology strategy: the logical-processor listing when the machine has
// one, else APIC ids on Intel and AMD processors, else the one-core fallback.
#pragma once

#include <memory>

#include "core/processor_probe.h"
#include "core/processor_topology.h"

namespace Vorn {

// Destroys the strategy out holds, then builds the one for the machine probe describes; unless
// forceCpuid, the logical-processor listing is tried first. out is left empty only when even the
// fallback cannot be allocated. Reads only: no affinity is ever changed.
void CreateProcessorTopology(std::unique_ptr<ProcessorTopology>& out, bool forceCpuid,
                             const ProcessorProbe& probe) noexcept;

// The same for this machine.
void CreateProcessorTopology(std::unique_ptr<ProcessorTopology>& out, bool forceCpuid) noexcept;

}  // namespace Vorn

#include "core/processor_topology_factory.h"

#include <new>

#include "core/cpuid_leaves.h"
#include "core/cpuid_topology.h"
#include "core/memory.h"
#include "core/processor_info_topology.h"

namespace Vorn {

namespace {

using Platform::SystemLogicalProcessorInformation;

// The listing is asked for its size, then filled; a listing that fails or does not fit the second
// time (the topology changed in between) is not used.
ProcessorTopology* BuildProcessorInfoTopology(const ProcessorProbe& probe)
{
    uint32_t length = 0;
    if (probe.GetLogicalProcessorInformation(nullptr, &length) || length < sizeof(SystemLogicalProcessorInformation)) {
        return nullptr;
    }
    AffinityMask process = 0;
    AffinityMask system = 0;
    if (!probe.GetAffinityMasks(process, system)) {
        return nullptr;
    }
    void* records = MemAlloc(length);
    if (records == nullptr) {
        return nullptr;
    }
    uint32_t filled = length;
    if (!probe.GetLogicalProcessorInformation(records, &filled) || filled > length) {
        MemFree(records);
        return nullptr;
    }
    const auto count = static_cast<uint32_t>(filled / sizeof(SystemLogicalProcessorInformation));
    ProcessorTopology* topology = new (std::nothrow) ProcessorInfoTopology(records, count, process);
    if (topology == nullptr) {
        MemFree(records);
    }
    return topology;
}

ProcessorTopology* BuildCpuidTopology(const ProcessorProbe& probe)
{
    const CpuidLeaves leaves(probe);
    if (leaves.Vendor() != "GenuineIntel" && leaves.Vendor() != "AuthenticAMD") {
        return nullptr;
    }
    // Windows checks here that the process and thread affinity can be moved and put back, since
    // its probe pins the thread to each processor in turn; this probe reads each processor's id
    // without moving anything, so it needs only the masks to be readable.
    AffinityMask process = 0;
    AffinityMask system = 0;
    if (!probe.GetAffinityMasks(process, system)) {
        return nullptr;
    }
    return CpuidTopology::Probe(leaves);
}

}  // namespace

void CreateProcessorTopology(std::unique_ptr<ProcessorTopology>& out, bool forceCpuid,
                             const ProcessorProbe& probe) noexcept
{
    out.reset();
    ProcessorTopology* topology = nullptr;
    if (!forceCpuid && probe.HasLogicalProcessorInformation()) {
        topology = BuildProcessorInfoTopology(probe);
    }
    if (topology == nullptr) {
        topology = BuildCpuidTopology(probe);
    }
    if (topology == nullptr) {
        AffinityMask process = 0;
        AffinityMask system = 0;
        if (!probe.GetAffinityMasks(process, system)) {
            process = 0;
        }
        topology = new (std::nothrow) ProcessorTopology(process);
    }
    out.reset(topology);
}

void CreateProcessorTopology(std::unique_ptr<ProcessorTopology>& out, bool forceCpuid) noexcept
{
    CreateProcessorTopology(out, forceCpuid, MachineProcessorProbe());
}

}  // namespace Vorn

// The process-wide system information block, built when the library loads: the processor
// topology chosen for this machine, under the block's own lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/processor_probe.h"
#include "core/processor_topology.h"
#include "platform/critical_section.h"

namespace Vorn {

class SystemInfo {
public:
    // Probes the machine (CreateProcessorTopology without forcing CPUID).
    SystemInfo() noexcept;
    explicit SystemInfo(const ProcessorProbe& probe) noexcept;
    ~SystemInfo();
    SystemInfo(const SystemInfo&) = delete;
    SystemInfo& operator=(const SystemInfo&) = delete;

    // Frees what the block gathered; the texts go back to "UNKNOWN".
    void Clear();

    // Null only when the strategy could not be allocated, or after Clear.
    const ProcessorTopology* Topology() const { return topology_.get(); }
    const std::string& ProcessorName() const { return processorName_; }
    const std::string& SystemName() const { return systemName_; }

private:
    std::unique_ptr<ProcessorTopology> topology_;
    Platform::CriticalSection lock_;
    std::string processorName_;
    std::string systemName_;
};

// The block built at load; valid from the end of the library's static initialisation until its
// static destruction.
const SystemInfo& ProcessSystemInfo();

}  // namespace Vorn

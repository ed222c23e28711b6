#include "core/system_info.h"

#include "core/processor_topology_factory.h"

namespace Vorn {

namespace {

constexpr const char* kUnknown = "UNKNOWN";

}  // namespace

SystemInfo::SystemInfo() noexcept : SystemInfo(MachineProcessorProbe()) {}

SystemInfo::SystemInfo(const ProcessorProbe& probe) noexcept : processorName_(kUnknown), systemName_(kUnknown)
{
    CreateProcessorTopology(topology_, false, probe);
}

SystemInfo::~SystemInfo()
{
    Clear();
}

void SystemInfo::Clear()
{
    std::lock_guard lock(lock_);
    topology_.reset();
    processorName_ = kUnknown;
    systemName_ = kUnknown;
}

namespace {

// Built by the library's static initialisation, as the rest of the process-wide state.
SystemInfo processSystemInfo;

}  // namespace

const SystemInfo& ProcessSystemInfo()
{
    return processSystemInfo;
}

}  // namespace Vorn

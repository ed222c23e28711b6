// What the processor-topology probe reads from the machine, behind one interface so tests can
// stand in for a machine. Every read leaves the process's and threads' affinity as it was.
#pragma once

#include <cstdint>

#include "core/cpuid.h"
#include "platform/affinity.h"
#include "platform/logical_processor_information.h"

namespace Vorn {

using AffinityMask = Platform::AffinityMask;
using Platform::kAffinityMaskBits;

class ProcessorProbe {
public:
    // Whether GetLogicalProcessorInformation can be used here.
    virtual bool HasLogicalProcessorInformation() const = 0;
    // GetLogicalProcessorInformation: records of Platform::SystemLogicalProcessorInformation.
    virtual bool GetLogicalProcessorInformation(void* buffer, uint32_t* length) const = 0;
    // The process and system affinity masks; false when they cannot be read.
    virtual bool GetAffinityMasks(AffinityMask& process, AffinityMask& system) const = 0;
    virtual CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const = 0;
    // The initial APIC id of each processor below kAffinityMaskBits that has one; returns the
    // mask of the processors whose id was filled in.
    virtual AffinityMask GetInitialApicIds(uint8_t (&ids)[kAffinityMaskBits]) const = 0;

protected:
    ~ProcessorProbe() = default;
};

// This machine. Constant-initialised, usable before main and during static destruction.
const ProcessorProbe& MachineProcessorProbe();

// Once per process: GetLogicalProcessorInformation as "kernel32" offers it, or null when it
// cannot be used here.
Platform::LogicalProcessorInformationFunction GetLogicalProcessorInformationFunction();

}  // namespace Vorn

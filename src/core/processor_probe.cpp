/*
 * Answers questions about the running machine by forwarding each one to the platform layer. The
 * probe object has no state of its own; the one thing kept between calls is the resolved listing
 * function, which the availability check and the call itself both go through, so the two agree.
 */
#include "core/processor_probe.h"

#include "platform/apic_ids.h"
#include "platform/library.h"
#include "platform/system_version.h"

namespace Vorn {

namespace {

class MachineProbe final : public ProcessorProbe {
public:
    constexpr MachineProbe() = default;

    bool HasLogicalProcessorInformation() const override { return GetLogicalProcessorInformationFunction() != nullptr; }

    bool GetLogicalProcessorInformation(void* buffer, uint32_t* length) const override
    {
        const Platform::LogicalProcessorInformationFunction function = GetLogicalProcessorInformationFunction();
        if (function == nullptr) {
            // A zero length reads as no records, so a caller sizing its buffer from it finds less
            // than one record.
            if (length != nullptr) {
                *length = 0;
            }
            return false;
        }
        return function(buffer, length);
    }

    bool GetAffinityMasks(AffinityMask& process, AffinityMask& system) const override
    {
        return Platform::GetProcessAffinityMask(process, system);
    }

    CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const override
    {
        return Platform::ExecuteCpuid(leaf, subleaf);
    }

    AffinityMask GetInitialApicIds(uint8_t (&ids)[kAffinityMaskBits]) const override
    {
        return Platform::ReadInitialApicIds(Platform::kSystemCpuInfoPath, ids);
    }
};

constinit const MachineProbe machineProbe;

}  // namespace

const ProcessorProbe& MachineProcessorProbe()
{
    return machineProbe;
}

// The first call resolves the static while concurrent first calls wait. A null result is kept too,
// so a failed lookup is not repeated.
Platform::LogicalProcessorInformationFunction GetLogicalProcessorInformationFunction()
{
    // Only systems from version 6.0 on have the function (the Linux layer offers it only where
    // sysfs describes the topology).
    static const auto function =
        Platform::IsSystemVersionAtLeast(6, 0, 0, 0)
            ? reinterpret_cast<Platform::LogicalProcessorInformationFunction>(
                  Platform::GetProcAddress(Platform::LoadLibrary("kernel32"), "GetLogicalProcessorInformation"))
            : nullptr;
    return function;
}

}  // namespace Vorn

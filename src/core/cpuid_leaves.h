// The leaves a CPUID source offers: the highest basic and extended leaves, read once, and the
// vendor text of leaf 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cpuid.h"
#include "core/processor_probe.h"

namespace Vorn {

class CpuidLeaves {
public:
    // Reads leaf 0 and leaf 0x80000000 of the probe's CPUID.
    explicit CpuidLeaves(const ProcessorProbe& probe);

    // As IsCpuidLeafSupported, over this source.
    bool IsSupported(uint32_t range, uint32_t leaf, CpuidRegisters* registers = nullptr) const;

    // Leaf 0's EBX, EDX and ECX as text ("GenuineIntel", "AuthenticAMD", ...).
    std::string_view Vendor() const { return std::string_view(vendor_, 12); }

    const ProcessorProbe& Probe() const { return probe_; }

private:
    const ProcessorProbe& probe_;
    uint32_t highestBasic_;
    uint32_t highestExtended_;
    char vendor_[12];
};

}  // namespace Vorn

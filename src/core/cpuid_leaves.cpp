/*
 * Asks a CPUID source for its two range limits once, then checks leaf requests against them,
 * running CPUID again only when a supported leaf's registers are wanted.
 */
#include "core/cpuid_leaves.h"

#include <cstring>

namespace Vorn {

CpuidLeaves::CpuidLeaves(const ProcessorProbe& probe) : probe_(probe)
{
    const CpuidRegisters basic = probe.Cpuid(kCpuidBasicRange, 0);
    highestBasic_ = basic.eax;
    std::memcpy(vendor_, &basic.ebx, 4);
    std::memcpy(vendor_ + 4, &basic.edx, 4);
    std::memcpy(vendor_ + 8, &basic.ecx, 4);
    const CpuidRegisters extended = probe.Cpuid(kCpuidExtendedRange, 0);
    // A processor without the extended range answers something below it.
    highestExtended_ = extended.eax >= kCpuidExtendedRange ? extended.eax : 0;
}

bool CpuidLeaves::IsSupported(uint32_t range, uint32_t leaf, CpuidRegisters* registers) const
{
    bool supported = false;
    if (range == kCpuidBasicRange) {
        // The first test keeps an extended leaf number from passing as a basic one.
        supported = leaf < kCpuidExtendedRange && leaf <= highestBasic_;
    } else if (range == kCpuidExtendedRange) {
        supported = leaf >= kCpuidExtendedRange && leaf <= highestExtended_;
    }
    // On refusal the caller's registers keep their old contents, which ReadApicIdLayout relies on.
    if (supported && registers != nullptr) {
        *registers = probe_.Cpuid(leaf, 0);
    }
    return supported;
}

}  // namespace Vorn

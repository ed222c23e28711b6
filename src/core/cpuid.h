// The CPUID instruction and the check of which of its leaves this processor offers.
#pragma once

#include <cstdint>

#include "platform/cpuid.h"

namespace Vorn {

using CpuidRegisters = Platform::CpuidRegisters;

inline constexpr uint32_t kCpuidBasicRange = 0;
inline constexpr uint32_t kCpuidExtendedRange = 0x80000000;

// EAX, EBX, ECX and EDX of CPUID for that leaf and subleaf.
CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf);

// A leaf of the basic range (kCpuidBasicRange) or the extended range (kCpuidExtendedRange) is
// supported when it lies in that range and is not above its highest leaf; each highest leaf is read
// once per process. When supported, the leaf (subleaf 0) is queried into registers if given.
bool IsCpuidLeafSupported(uint32_t range, uint32_t leaf, CpuidRegisters* registers = nullptr);

}  // namespace Vorn

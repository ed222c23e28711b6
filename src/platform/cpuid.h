// The CPUID instruction (what __cpuidex gives on Windows). On processors without it every
// register reads 0.
#pragma once

#include <cstdint>

namespace Vorn::Platform {

struct CpuidRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
};

CpuidRegisters ExecuteCpuid(uint32_t leaf, uint32_t subleaf);

}  // namespace Vorn::Platform

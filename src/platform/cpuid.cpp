/*
 * Executes CPUID for one leaf and subleaf on x86 builds; on other builds the zero-initialised
 * registers are returned untouched.
 */
#include "platform/cpuid.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace Vorn::Platform {

CpuidRegisters ExecuteCpuid(uint32_t leaf, uint32_t subleaf)
{
    CpuidRegisters registers{};
#if defined(__i386__) || defined(__x86_64__)
    __cpuid_count(leaf, subleaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
#else
    (void)leaf;
    (void)subleaf;
#endif
    return registers;
}

}  // namespace Vorn::Platform

/*
 * Passes CPUID queries to the platform layer and answers leaf-support checks from one CpuidLeaves
 * object, built at the first check and then reused.
 */
#include "core/cpuid.h"

#include "core/cpuid_leaves.h"

namespace Vorn {

CpuidRegisters Cpuid(uint32_t leaf, uint32_t subleaf)
{
    return Platform::ExecuteCpuid(leaf, subleaf);
}

bool IsCpuidLeafSupported(uint32_t range, uint32_t leaf, CpuidRegisters* registers)
{
    static const CpuidLeaves leaves(MachineProcessorProbe());
    return leaves.IsSupported(range, leaf, registers);
}

}  // namespace Vorn

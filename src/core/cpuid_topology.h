// The processor topology from the processors' APIC ids: processors whose ids differ only in the
// thread field are one core.
#pragma once

#include <cstdint>

#include "core/cpuid_leaves.h"
#include "core/processor_topology.h"

namespace Vorn {

// How an 8-bit initial APIC id splits into thread, core and package fields (low bits first).
struct ApicIdLayout {
    uint32_t logicalPerPackage;
    uint32_t coresPerPackage;
    uint8_t threadWidth;
    uint8_t coreWidth;
    uint8_t packageWidth;
    uint8_t threadMask;
    uint8_t coreMask;
    uint8_t packageMask;
};

// The thread field holds logicalPerPackage / coresPerPackage threads, the core field
// coresPerPackage cores, each rounded up to a power of two; the package takes the bits left.
ApicIdLayout MakeApicIdLayout(uint32_t logicalPerPackage, uint32_t coresPerPackage);

// From CPUID: cores per package is 1 unless leaf 1 reports hyper-threading (EDX bit 28); then,
// on "GenuineIntel" with leaf 4, leaf 4 EAX[31:26] + 1; otherwise, with extended leaf 0x80000008,
// 2^ECX[15:12] when those bits are not 0, else ECX[7:0] + 1. Logical processors per package are
// leaf 1 EBX[23:16] under hyper-threading, else 1.
ApicIdLayout ReadApicIdLayout(const CpuidLeaves& leaves);

class CpuidTopology final : public ProcessorTopology {
public:
    // At most this many processors are recorded, the first ones of the system mask.
    static constexpr uint32_t kMaxProcessors = 32;

    // apicIds: the ids of the processors of systemMask, lowest processor first; processors past
    // count, or past kMaxProcessors, are not recorded.
    CpuidTopology(const ApicIdLayout& layout, AffinityMask processMask, AffinityMask systemMask, const uint8_t* apicIds,
                  uint32_t count);

    // Reads the layout, the masks and the APIC ids from the machine the leaves come from; null
    // when the masks or an id of a recorded processor cannot be read.
    static CpuidTopology* Probe(const CpuidLeaves& leaves) noexcept;

    bool IsFallback() const override { return false; }
    // Distinct core identities among the recorded processors of the process affinity mask.
    uint32_t UsableCoreCount() const override;
    // Distinct core identities among all recorded processors.
    uint32_t CoreCount() const override;
    // The processors of the process affinity mask whose core identity is the index-th distinct
    // one (in processor order).
    AffinityMask GetCoreMask(uint32_t index) const override;

    const ApicIdLayout& Layout() const { return layout_; }
    uint32_t ProcessorCount() const { return count_; }
    uint8_t ApicId(uint32_t position) const { return position < count_ ? apicIds_[position] : 0; }

private:
    uint8_t CoreIdentity(uint32_t position) const;
    bool IsFirstOfCore(uint32_t position) const;

    ApicIdLayout layout_;
    uint32_t count_ = 0;
    uint8_t apicIds_[kMaxProcessors] = {};
    uint8_t processors_[kMaxProcessors] = {};
};

}  // namespace Vorn

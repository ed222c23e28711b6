/*
 * Works out which logical processors share a core by comparing their APIC ids with the thread bits
 * masked off. Probe runs the whole path: CPUID gives the field layout, the machine's probe gives
 * the affinity masks and ids, and the constructor records them by position in system-mask order.
 * The counting and mask methods read that record, which stays fixed after construction. Core
 * identity is judged over the recorded processors, while the process mask decides which of them
 * are usable.
 */
#include "core/cpuid_topology.h"

#include <algorithm>
#include <bit>
#include <new>

namespace Vorn {

namespace {

constexpr uint32_t kApicIdBits = 8;

// Bits needed to number count items from 0: 2 items need 1 bit, 4 need 2, and 6 need 3, since the
// highest number, 5, is 101 in binary. Counts of 0 and 1 need none, and testing them first keeps
// count - 1 from wrapping.
uint8_t FieldWidth(uint32_t count)
{
    return count <= 1 ? 0 : static_cast<uint8_t>(std::bit_width(count - 1));
}

uint8_t LowBits(uint32_t width)
{
    return static_cast<uint8_t>((1u << width) - 1);
}

}  // namespace

// With 8 logical processors and 4 cores there are 2 threads per core, so the widths are 1, 2 and 5
// and the masks 0x01, 0x06 and 0xF8.
ApicIdLayout MakeApicIdLayout(uint32_t logicalPerPackage, uint32_t coresPerPackage)
{
    ApicIdLayout layout{};
    layout.logicalPerPackage = std::max(logicalPerPackage, 1u);
    layout.coresPerPackage = std::max(coresPerPackage, 1u);
    // More cores than logical processors would divide to 0, so at least one thread is assumed.
    const uint32_t threadsPerCore = std::max(layout.logicalPerPackage / layout.coresPerPackage, 1u);
    layout.threadWidth = std::min<uint8_t>(FieldWidth(threadsPerCore), kApicIdBits);
    // The core field may take only what the thread field left, so the three widths add up to 8 and
    // the package width cannot go negative.
    layout.coreWidth = std::min<uint8_t>(FieldWidth(layout.coresPerPackage), kApicIdBits - layout.threadWidth);
    layout.packageWidth = static_cast<uint8_t>(kApicIdBits - layout.threadWidth - layout.coreWidth);
    layout.threadMask = LowBits(layout.threadWidth);
    layout.coreMask = static_cast<uint8_t>(LowBits(layout.coreWidth) << layout.threadWidth);
    layout.packageMask = static_cast<uint8_t>(~(layout.threadMask | layout.coreMask));
    return layout;
}

ApicIdLayout ReadApicIdLayout(const CpuidLeaves& leaves)
{
    CpuidRegisters features{};
    // The result can be ignored: without leaf 1 the registers stay zero, the hyper-threading bit
    // reads as clear and both counts stay 1.
    leaves.IsSupported(kCpuidBasicRange, 1, &features);
    uint32_t logicalPerPackage = 1;
    uint32_t coresPerPackage = 1;
    const bool hyperThreading = ((features.edx >> 28) & 1) != 0;
    if (hyperThreading) {
        logicalPerPackage = (features.ebx >> 16) & 0xFF;
        CpuidRegisters registers{};
        if (leaves.Vendor() == "GenuineIntel" && leaves.IsSupported(kCpuidBasicRange, 4, &registers)) {
            coresPerPackage = ((registers.eax >> 26) & 0x3F) + 1;
        } else if (leaves.IsSupported(kCpuidExtendedRange, 0x80000008, &registers)) {
            const uint32_t coreIdSize = (registers.ecx >> 12) & 0xF;
            // A size of 3 means 8 cores; a size of 0 with 5 in the low byte means 6.
            coresPerPackage = coreIdSize != 0 ? 1u << coreIdSize : (registers.ecx & 0xFF) + 1;
        }
    }
    return MakeApicIdLayout(logicalPerPackage, coresPerPackage);
}

CpuidTopology::CpuidTopology(const ApicIdLayout& layout, AffinityMask processMask, AffinityMask systemMask,
                             const uint8_t* apicIds, uint32_t count)
    : ProcessorTopology(processMask), layout_(layout)
{
    if (apicIds == nullptr) {
        return;
    }
    // Position and processor number part ways when the mask has gaps: a system mask of binary 1011
    // puts processors 0, 1 and 3 at positions 0, 1 and 2. The ids come packed the same way, so
    // count_ indexes both arrays.
    for (uint32_t processor = 0; processor < kAffinityMaskBits && count_ < std::min(count, kMaxProcessors);
         ++processor) {
        if ((systemMask & Platform::ProcessorBit(processor)) != 0) {
            apicIds_[count_] = apicIds[count_];
            processors_[count_] = static_cast<uint8_t>(processor);
            ++count_;
        }
    }
}

CpuidTopology* CpuidTopology::Probe(const CpuidLeaves& leaves) noexcept
{
    const ProcessorProbe& probe = leaves.Probe();
    const ApicIdLayout layout = ReadApicIdLayout(leaves);
    AffinityMask process = 0;
    AffinityMask system = 0;
    if (!probe.GetAffinityMasks(process, system) || system == 0) {
        return nullptr;
    }
    uint8_t apicIds[kMaxProcessors] = {};
    uint32_t count = 0;
    if (system == 1) {
        // One processor: its id is 0 and no per-processor reading is needed.
        count = 1;
    } else {
        uint8_t byProcessor[kAffinityMaskBits] = {};
        const AffinityMask found = probe.GetInitialApicIds(byProcessor);
        for (uint32_t processor = 0; processor < kAffinityMaskBits && count < kMaxProcessors; ++processor) {
            const AffinityMask bit = Platform::ProcessorBit(processor);
            if ((system & bit) == 0) {
                continue;
            }
            if ((found & bit) == 0) {
                return nullptr;
            }
            apicIds[count++] = byProcessor[processor];
        }
    }
    // A failed allocation also gives null; otherwise the caller owns the object.
    return new (std::nothrow) CpuidTopology(layout, process, system, apicIds, count);
}

uint8_t CpuidTopology::CoreIdentity(uint32_t position) const
{
    // The package bits stay in, so equally numbered cores of two packages remain distinct. With a
    // thread mask of 1, ids 4 and 5 both give 4.
    return static_cast<uint8_t>(apicIds_[position] & ~layout_.threadMask);
}

bool CpuidTopology::IsFirstOfCore(uint32_t position) const
{
    for (uint32_t earlier = 0; earlier < position; ++earlier) {
        if (CoreIdentity(earlier) == CoreIdentity(position)) {
            return false;
        }
    }
    return true;
}

uint32_t CpuidTopology::UsableCoreCount() const
{
    // A core counts once, at its first processor that the process may run on.
    uint32_t usable = 0;
    for (uint32_t position = 0; position < count_; ++position) {
        if ((ProcessMask() & Platform::ProcessorBit(processors_[position])) == 0) {
            continue;
        }
        // IsFirstOfCore would not do here, because a core's first processor may lie outside the
        // process mask. If processors 0 and 1 share a core and the process may use only 1, the
        // core is still counted, at processor 1.
        bool counted = false;
        for (uint32_t earlier = 0; earlier < position && !counted; ++earlier) {
            counted = (ProcessMask() & Platform::ProcessorBit(processors_[earlier])) != 0 &&
                      CoreIdentity(earlier) == CoreIdentity(position);
        }
        if (!counted) {
            ++usable;
        }
    }
    return usable;
}

uint32_t CpuidTopology::CoreCount() const
{
    uint32_t cores = 0;
    for (uint32_t position = 0; position < count_; ++position) {
        if (IsFirstOfCore(position)) {
            ++cores;
        }
    }
    return cores;
}

AffinityMask CpuidTopology::GetCoreMask(uint32_t index) const
{
    uint32_t core = 0;
    for (uint32_t position = 0; position < count_; ++position) {
        if (!IsFirstOfCore(position)) {
            continue;
        }
        if (core++ != index) {
            continue;
        }
        AffinityMask mask = 0;
        // Starting at position misses nothing, as no earlier processor has this identity.
        for (uint32_t member = position; member < count_; ++member) {
            if (CoreIdentity(member) == CoreIdentity(position)) {
                mask |= Platform::ProcessorBit(processors_[member]);
            }
        }
        // Indexes run over CoreCount(), so a core the process may not use gives 0, the same answer
        // as an index past the end.
        return mask & ProcessMask();
    }
    return 0;
}

}  // namespace Vorn

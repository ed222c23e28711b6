// How the machine's logical processors group into cores, as the process sees them. This base is
// also the fallback strategy: one core, made of every processor the process may run on.
#pragma once

#include <cstdint>

#include "core/processor_probe.h"

namespace Vorn {

class ProcessorTopology {
public:
    // processMask: the process affinity mask when the strategy was built.
    explicit ProcessorTopology(AffinityMask processMask) : processMask_(processMask) {}
    virtual ~ProcessorTopology() = default;
    ProcessorTopology(const ProcessorTopology&) = delete;
    ProcessorTopology& operator=(const ProcessorTopology&) = delete;

    // True only for the fallback strategy.
    virtual bool IsFallback() const { return true; }
    // The cores that the process may run on.
    virtual uint32_t UsableCoreCount() const { return 1; }
    // The cores of the machine.
    virtual uint32_t CoreCount() const { return 1; }
    // The logical processors of core number index (from 0), limited to the process affinity
    // mask; 0 when there is no such core.
    virtual AffinityMask GetCoreMask(uint32_t index) const { return index == 0 ? processMask_ : 0; }

    AffinityMask ProcessMask() const { return processMask_; }

private:
    AffinityMask processMask_;
};

}  // namespace Vorn

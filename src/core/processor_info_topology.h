// The processor topology as GetLogicalProcessorInformation lists it: one core per
// RelationProcessorCore record.
#pragma once

#include <cstdint>

#include "core/processor_topology.h"

namespace Vorn {

class ProcessorInfoTopology final : public ProcessorTopology {
public:
    // Takes the MemAlloc'd buffer of recordCount records and frees it.
    ProcessorInfoTopology(void* records, uint32_t recordCount, AffinityMask processMask);
    ~ProcessorInfoTopology() override;

    bool IsFallback() const override { return false; }
    // Core records whose processors meet the process affinity mask.
    uint32_t UsableCoreCount() const override;
    // All core records.
    uint32_t CoreCount() const override;
    // The index-th core record's processors ANDed with the process affinity mask.
    AffinityMask GetCoreMask(uint32_t index) const override;

    uint32_t RecordCount() const { return recordCount_; }

private:
    void* records_;
    uint32_t recordCount_;
};

}  // namespace Vorn

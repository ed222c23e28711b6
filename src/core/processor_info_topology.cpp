/*
 * Answers each question about cores by walking the record buffer again, skipping records that do
 * not describe a core. The object owns that buffer from construction until its destructor frees
 * it.
 */
#include "core/processor_info_topology.h"

#include "core/memory.h"

namespace Vorn {

namespace {

bool IsCore(const Platform::SystemLogicalProcessorInformation& record)
{
    return record.relationship == Platform::LogicalProcessorRelationship::ProcessorCore;
}

}  // namespace

// Null records force the count to 0, so the loops never read through the null pointer.
ProcessorInfoTopology::ProcessorInfoTopology(void* records, uint32_t recordCount, AffinityMask processMask)
    : ProcessorTopology(processMask), records_(records), recordCount_(records != nullptr ? recordCount : 0)
{
}

ProcessorInfoTopology::~ProcessorInfoTopology()
{
    MemFree(records_);
}

uint32_t ProcessorInfoTopology::UsableCoreCount() const
{
    uint32_t usable = 0;
    for (uint32_t index = 0; index < recordCount_; ++index) {
        const auto record = Platform::ReadLogicalProcessorRecord(records_, index);
        // One shared processor is enough: with process mask 0x4, a core of 0xC counts and a core
        // of 0x3 does not.
        if (IsCore(record) && (record.processorMask & ProcessMask()) != 0) {
            ++usable;
        }
    }
    return usable;
}

uint32_t ProcessorInfoTopology::CoreCount() const
{
    uint32_t cores = 0;
    for (uint32_t index = 0; index < recordCount_; ++index) {
        if (IsCore(Platform::ReadLogicalProcessorRecord(records_, index))) {
            ++cores;
        }
    }
    return cores;
}

// The index runs over all core records, usable or not. With process mask 0xC and cores 0x3 and
// 0xC, index 0 gives 0 and index 1 gives 0xC, so loop up to CoreCount, not UsableCoreCount.
AffinityMask ProcessorInfoTopology::GetCoreMask(uint32_t index) const
{
    uint32_t core = 0;
    for (uint32_t position = 0; position < recordCount_; ++position) {
        const auto record = Platform::ReadLogicalProcessorRecord(records_, position);
        if (!IsCore(record)) {
            continue;
        }
        if (core == index) {
            return record.processorMask & ProcessMask();
        }
        ++core;
    }
    return 0;
}

}  // namespace Vorn

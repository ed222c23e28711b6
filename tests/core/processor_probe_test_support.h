// A machine described by the test: its logical-processor listing, affinity masks, CPUID leaves
// and APIC ids, handed to the processor-topology code in place of the real machine.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/processor_probe.h"

namespace Vorn::Testing {

class FakeProcessorProbe final : public ProcessorProbe {
public:
    // Listing: off unless records are given.
    bool hasListing = false;
    std::vector<Platform::SystemLogicalProcessorInformation> records;
    bool listingFailsOnFill = false;

    bool masksReadable = true;
    AffinityMask processMask = 0;
    AffinityMask systemMask = 0;

    // CPUID answers by leaf; a leaf not listed reads as zeros.
    std::map<uint32_t, CpuidRegisters> leaves;

    AffinityMask apicIdsFound = 0;
    uint8_t apicIds[kAffinityMaskBits] = {};

    mutable int listingCalls = 0;
    mutable int cpuidCalls = 0;
    mutable int apicIdReads = 0;

    // Leaf 0 with the vendor text and highest basic leaf; extended range up to highestExtended.
    void SetVendor(const char* vendor, uint32_t highestBasic, uint32_t highestExtended = 0x80000000)
    {
        CpuidRegisters zero{};
        zero.eax = highestBasic;
        std::memcpy(&zero.ebx, vendor, 4);
        std::memcpy(&zero.edx, vendor + 4, 4);
        std::memcpy(&zero.ecx, vendor + 8, 4);
        leaves[0] = zero;
        leaves[0x80000000] = CpuidRegisters{highestExtended, 0, 0, 0};
    }

    // Leaf 1 with or without hyper-threading and the logical processors per package.
    void SetFeatures(bool hyperThreading, uint32_t logicalPerPackage)
    {
        leaves[1] = CpuidRegisters{0, (logicalPerPackage & 0xFF) << 16, 0, hyperThreading ? 1u << 28 : 0u};
    }

    void SetMasks(AffinityMask process, AffinityMask system)
    {
        processMask = process;
        systemMask = system;
    }

    // Processors 0..count-1 with the given ids.
    void SetApicIds(const std::vector<uint8_t>& ids)
    {
        for (size_t processor = 0; processor < ids.size() && processor < kAffinityMaskBits; ++processor) {
            apicIds[processor] = ids[processor];
            apicIdsFound |= Platform::ProcessorBit(static_cast<uint32_t>(processor));
        }
    }

    void AddRecord(Platform::LogicalProcessorRelationship relationship, AffinityMask mask)
    {
        hasListing = true;
        records.push_back(Platform::SystemLogicalProcessorInformation{mask, relationship, 0});
    }

    bool HasLogicalProcessorInformation() const override { return hasListing; }

    bool GetLogicalProcessorInformation(void* buffer, uint32_t* length) const override
    {
        ++listingCalls;
        const auto needed = static_cast<uint32_t>(records.size() * sizeof(Platform::SystemLogicalProcessorInformation));
        if (buffer == nullptr || *length < needed) {
            *length = needed;
            return false;
        }
        if (listingFailsOnFill) {
            *length = 0;
            return false;
        }
        for (uint32_t index = 0; index < records.size(); ++index) {
            Platform::WriteLogicalProcessorRecord(buffer, index, records[index]);
        }
        *length = needed;
        return true;
    }

    bool GetAffinityMasks(AffinityMask& process, AffinityMask& system) const override
    {
        process = masksReadable ? processMask : 0;
        system = masksReadable ? systemMask : 0;
        return masksReadable;
    }

    CpuidRegisters Cpuid(uint32_t leaf, uint32_t /*subleaf*/) const override
    {
        ++cpuidCalls;
        const auto found = leaves.find(leaf);
        return found != leaves.end() ? found->second : CpuidRegisters{};
    }

    AffinityMask GetInitialApicIds(uint8_t (&ids)[kAffinityMaskBits]) const override
    {
        ++apicIdReads;
        for (uint32_t processor = 0; processor < kAffinityMaskBits; ++processor) {
            if ((apicIdsFound & Platform::ProcessorBit(processor)) != 0) {
                ids[processor] = apicIds[processor];
            }
        }
        return apicIdsFound;
    }
};

}  // namespace Vorn::Testing

#include "core/system_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/cpuid_topology.h"
#include "core/processor_info_topology.h"
#include "core/processor_probe_test_support.h"
#include "core/processor_topology_factory.h"
#include "support/native_system.h"

namespace Vorn {
namespace {

using Platform::LogicalProcessorRelationship;
using Testing::FakeProcessorProbe;

// An Intel machine with hyper-threading: 2 threads per core, 4 cores, processors 0..7 with APIC
// ids 0..7, and a listing of its four cores and one package.
FakeProcessorProbe IntelMachine()
{
    FakeProcessorProbe probe;
    // The scripted values must agree with each other, so that the listing and CPUID lead to the
    // same four cores. Tests then break one input at a time to push the choice to the next
    // strategy.
    probe.SetVendor("GenuineIntel", 4);
    probe.SetFeatures(true, 8);
    // Leaf 4 reports the core count minus one in EAX bits 31 to 26, so 3 is stored for 4 cores.
    // With 8 logical processors per package that leaves 8 / 4 = 2 threads per core.
    probe.leaves[4] = CpuidRegisters{(4u - 1) << 26, 0, 0, 0};
    probe.SetMasks(0xFF, 0xFF);
    probe.SetApicIds({0, 1, 2, 3, 4, 5, 6, 7});
    // Core n owns processors 2n and 2n + 1; 0x30, for example, is processors 4 and 5 of core 2.
    for (AffinityMask core : {0x03, 0x0C, 0x30, 0xC0}) {
        probe.AddRecord(LogicalProcessorRelationship::ProcessorCore, core);
    }
    probe.AddRecord(LogicalProcessorRelationship::ProcessorPackage, 0xFF);
    return probe;
}

std::unique_ptr<ProcessorTopology> Create(const FakeProcessorProbe& probe, bool forceCpuid)
{
    // Starts empty, so whatever comes back was put there by the call under test.
    std::unique_ptr<ProcessorTopology> topology;
    CreateProcessorTopology(topology, forceCpuid, probe);
    return topology;
}

TEST(ProcessorTopologyChoice, UsesTheListingWhenAvailable)
{
    FakeProcessorProbe probe = IntelMachine();
    probe.processMask = 0x34;  // processor 2 of core 1, processors 4 and 5 of core 2
    const auto topology = Create(probe, false);
    ASSERT_NE(dynamic_cast<const ProcessorInfoTopology*>(topology.get()), nullptr);
    EXPECT_FALSE(topology->IsFallback());
    EXPECT_EQ(topology->CoreCount(), 4u);  // the package record is not a core
    EXPECT_EQ(topology->UsableCoreCount(), 2u);
    // A core mask is the listed mask cut to the process mask: 0x0C & 0x34 = 0x04 for core 1, and
    // 0x03 & 0x34 = 0 for core 0. Cores the process cannot use keep their index and still count in
    // CoreCount, but not in UsableCoreCount.
    EXPECT_EQ(topology->GetCoreMask(0), 0u);
    EXPECT_EQ(topology->GetCoreMask(1), 0x04u);
    EXPECT_EQ(topology->GetCoreMask(2), 0x30u);
    EXPECT_EQ(topology->GetCoreMask(3), 0u);
    // Index 4 is one past the last core and gives an empty mask.
    EXPECT_EQ(topology->GetCoreMask(4), 0u);
    EXPECT_EQ(probe.apicIdReads, 0);
}

TEST(ProcessorTopologyChoice, ForcedCpuidIgnoresTheListing)
{
    const FakeProcessorProbe probe = IntelMachine();
    const auto topology = Create(probe, true);
    EXPECT_NE(dynamic_cast<const CpuidTopology*>(topology.get()), nullptr);
    EXPECT_EQ(probe.listingCalls, 0);
    // The count now comes from APIC ids: with two threads per core the lowest bit is the thread,
    // so ids 0 to 7 reduce to cores 0 to 3.
    EXPECT_EQ(topology->CoreCount(), 4u);
}

TEST(ProcessorTopologyChoice, ListingThatFailsWhenFilledGivesWayToCpuid)
{
    FakeProcessorProbe probe = IntelMachine();
    probe.listingFailsOnFill = true;
    const auto topology = Create(probe, false);
    EXPECT_NE(dynamic_cast<const CpuidTopology*>(topology.get()), nullptr);
    // One call asks for the size and a second fills the buffer. The failure comes on the second,
    // after the listing already looked available.
    EXPECT_EQ(probe.listingCalls, 2);
}

TEST(ProcessorTopologyChoice, AmdWithoutListingUsesCpuid)
{
    FakeProcessorProbe probe;
    // The third argument makes extended leaf 0x80000008 reachable, which is where the core count
    // is scripted below.
    probe.SetVendor("AuthenticAMD", 1, 0x80000008);
    probe.SetFeatures(true, 4);
    probe.leaves[0x80000008] = CpuidRegisters{0, 0, 3, 0};  // ECX[7:0] + 1 = 4 cores, no thread field
    probe.SetMasks(0x0F, 0x0F);
    probe.SetApicIds({0, 1, 2, 3});
    const auto topology = Create(probe, false);
    ASSERT_NE(dynamic_cast<const CpuidTopology*>(topology.get()), nullptr);
    EXPECT_EQ(topology->CoreCount(), 4u);
    // Four logical processors on four cores leave one thread each, so APIC id 3 is core 3 and its
    // mask is bit 3.
    EXPECT_EQ(topology->GetCoreMask(3), 0x08u);
}

TEST(ProcessorTopologyChoice, OtherVendorWithoutListingFallsBack)
{
    FakeProcessorProbe probe;
    probe.SetVendor("CyrixInstead", 1);
    probe.SetMasks(0x0A, 0x0F);
    const auto topology = Create(probe, false);
    ASSERT_NE(topology, nullptr);
    EXPECT_TRUE(topology->IsFallback());
    // The fallback treats all usable processors as one core, so core 0 carries the whole process
    // mask 0x0A, processors 1 and 3.
    EXPECT_EQ(topology->UsableCoreCount(), 1u);
    EXPECT_EQ(topology->CoreCount(), 1u);
    EXPECT_EQ(topology->GetCoreMask(0), 0x0Au);
    EXPECT_EQ(topology->GetCoreMask(1), 0u);
    EXPECT_EQ(probe.apicIdReads, 0);
}

TEST(ProcessorTopologyChoice, UnreadableApicIdFallsBack)
{
    FakeProcessorProbe probe = IntelMachine();
    probe.hasListing = false;
    // One missing id out of eight is enough to give up CPUID altogether; the strategy is not kept
    // with processor 5 left out.
    probe.apicIdsFound &= ~Platform::ProcessorBit(5);
    EXPECT_TRUE(Create(probe, false)->IsFallback());
}

TEST(ProcessorTopologyChoice, UnreadableMasksFallBackWithNoCores)
{
    FakeProcessorProbe probe = IntelMachine();
    // The listing is still present here, yet without masks it cannot be used either, and the
    // fallback's single mask is empty.
    probe.masksReadable = false;
    const auto topology = Create(probe, false);
    EXPECT_TRUE(topology->IsFallback());
    EXPECT_EQ(topology->GetCoreMask(0), 0u);
}

TEST(ProcessorTopologyChoice, ReplacesTheStrategyAlreadyHeld)
{
    FakeProcessorProbe probe = IntelMachine();
    std::unique_ptr<ProcessorTopology> topology;
    CreateProcessorTopology(topology, false, probe);
    // Proves that a real strategy is held before the second call, so the fallback seen afterwards
    // must have replaced it.
    ASSERT_FALSE(topology->IsFallback());
    probe.hasListing = false;
    probe.SetVendor("CyrixInstead", 1);
    CreateProcessorTopology(topology, false, probe);
    EXPECT_TRUE(topology->IsFallback());
}

TEST(ProcessorTopologyChoice, OneProcessorSystemRecordsApicIdZeroWithoutReadingIds)
{
    FakeProcessorProbe probe = IntelMachine();
    probe.hasListing = false;
    probe.SetMasks(0x1, 0x1);
    // A value that would show up in ApicId(0) if the id were read; the expected 0 is recorded
    // without asking the processor.
    probe.apicIds[0] = 9;
    const auto topology = Create(probe, false);
    const auto* cpuid = dynamic_cast<const CpuidTopology*>(topology.get());
    ASSERT_NE(cpuid, nullptr);
    EXPECT_EQ(cpuid->ProcessorCount(), 1u);
    EXPECT_EQ(cpuid->ApicId(0), 0u);
    EXPECT_EQ(probe.apicIdReads, 0);
    EXPECT_EQ(topology->CoreCount(), 1u);
    EXPECT_EQ(topology->GetCoreMask(0), 0x1u);
}

TEST(ProcessorTopologyChoice, ListingOfMoreCoresThanAMaskHoldsStaysInBounds)
{
    FakeProcessorProbe probe;
    probe.SetVendor("GenuineIntel", 4);
    probe.SetMasks(~AffinityMask{0}, ~AffinityMask{0});
    // One single-processor core for every bit of the mask, so the highest index, 63, lands on the
    // top bit.
    for (uint32_t processor = 0; processor < kAffinityMaskBits; ++processor) {
        probe.AddRecord(LogicalProcessorRelationship::ProcessorCore, Platform::ProcessorBit(processor));
    }
    const auto topology = Create(probe, false);
    EXPECT_EQ(topology->CoreCount(), 64u);
    EXPECT_EQ(topology->UsableCoreCount(), 64u);
    EXPECT_EQ(topology->GetCoreMask(63), AffinityMask{1} << 63);
    EXPECT_EQ(topology->GetCoreMask(64), 0u);
}

TEST(ProcessorTopologyChoice, CpuidOnMoreProcessorsThanTheTableHoldsRecordsTheFirst32)
{
    FakeProcessorProbe probe;
    probe.SetVendor("GenuineIntel", 4);
    // Without hyper-threading and with one logical processor per package, each distinct APIC id
    // counts as a core of its own.
    probe.SetFeatures(false, 1);
    probe.SetMasks(~AffinityMask{0}, ~AffinityMask{0});
    std::vector<uint8_t> ids;
    for (uint32_t processor = 0; processor < kAffinityMaskBits; ++processor) {
        ids.push_back(static_cast<uint8_t>(processor));
    }
    probe.SetApicIds(ids);
    const auto topology = Create(probe, false);
    const auto* cpuid = dynamic_cast<const CpuidTopology*>(topology.get());
    ASSERT_NE(cpuid, nullptr);
    // The process may use 64 processors but the table stops at 32, so processors 32 to 63 appear
    // in no core and index 32 is already past the end.
    EXPECT_EQ(cpuid->ProcessorCount(), CpuidTopology::kMaxProcessors);
    EXPECT_EQ(topology->CoreCount(), 32u);
    EXPECT_EQ(topology->UsableCoreCount(), 32u);
    EXPECT_EQ(topology->GetCoreMask(31), AffinityMask{1} << 31);
    EXPECT_EQ(topology->GetCoreMask(32), 0u);
}

TEST(SystemInfoBlock, HoldsTheChosenStrategyAndUnknownTexts)
{
    const FakeProcessorProbe probe = IntelMachine();
    SystemInfo info(probe);
    ASSERT_NE(info.Topology(), nullptr);
    EXPECT_NE(dynamic_cast<const ProcessorInfoTopology*>(info.Topology()), nullptr);
    EXPECT_EQ(info.ProcessorName(), "UNKNOWN");
    EXPECT_EQ(info.SystemName(), "UNKNOWN");
    // Clearing drops the strategy, so callers must expect a null Topology() afterwards, while the
    // name still reads as unknown text rather than empty.
    info.Clear();
    EXPECT_EQ(info.Topology(), nullptr);
    EXPECT_EQ(info.ProcessorName(), "UNKNOWN");
}

TEST(SystemInfoOnThisMachine, ProbeLeavesProcessAndThreadAffinityUnchanged)
{
    // The probe runs on a thread pinned narrower than the process, so a probe that widened the
    // thread's affinity or moved the process would be seen.
    std::thread worker([] {
        const Testing::NativeAffinity process = Testing::ProcessAffinity();
        ASSERT_TRUE(Testing::PinThreadToFirstProcessor());
        const Testing::NativeAffinity single = Testing::ThreadAffinity();
        ASSERT_FALSE(single.empty());

        for (const bool forceCpuid : {false, true}) {
            std::unique_ptr<ProcessorTopology> topology;
            CreateProcessorTopology(topology, forceCpuid);
            EXPECT_NE(topology, nullptr);
            EXPECT_EQ(Testing::ThreadAffinity(), single) << "forceCpuid " << forceCpuid;
            EXPECT_EQ(Testing::ProcessAffinity(), process) << "forceCpuid " << forceCpuid;
        }
        SystemInfo info;
        EXPECT_EQ(Testing::ThreadAffinity(), single);
        EXPECT_EQ(Testing::ProcessAffinity(), process);
    });
    worker.join();
}

TEST(SystemInfoOnThisMachine, BlockBuiltAtLoadCoversTheProcessorsOfTheProcess)
{
    const ProcessorTopology* topology = ProcessSystemInfo().Topology();
    ASSERT_NE(topology, nullptr);
    AffinityMask process = 0;
    AffinityMask system = 0;
    ASSERT_TRUE(Platform::GetProcessAffinityMask(process, system));
    // Where the system offers the listing call, the block must have chosen it over CPUID.
    if (GetLogicalProcessorInformationFunction() != nullptr) {
        EXPECT_NE(dynamic_cast<const ProcessorInfoTopology*>(topology), nullptr);
    }
    ASSERT_GE(topology->CoreCount(), 1u);
    ASSERT_LE(topology->UsableCoreCount(), topology->CoreCount());
    // Cores split the processors: their masks are disjoint and together make the process mask.
    AffinityMask covered = 0;
    for (uint32_t core = 0; core < topology->CoreCount(); ++core) {
        const AffinityMask mask = topology->GetCoreMask(core);
        // A processor claimed by an earlier core would leave a common bit here.
        EXPECT_EQ(mask & covered, 0u) << "core " << core;
        covered |= mask;
    }
    // The APIC-id strategy records only the first processors of a large machine.
    if (dynamic_cast<const CpuidTopology*>(topology) == nullptr) {
        // The union must miss no usable processor and add none the process may not run on.
        EXPECT_EQ(covered, process & system);
    }
    EXPECT_EQ(topology->GetCoreMask(topology->CoreCount()), 0u);
}

}  // namespace
}  // namespace Vorn

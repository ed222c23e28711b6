// The host records on a 64-bit build: pointers at native width, packing kept, and the
// accessors of packed fields reading and writing the bytes where the host expects them.
#include "records/host_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vorn {
namespace {

// One row of a layout table. The label is printed on failure, since two bare numbers would not
// tell which record or field moved.
struct LayoutCase {
    const char* what;
    size_t actual;
    size_t expected;
};

TEST(HostRecordsLayout, RecordSizesOn64Bit)
{
    if (sizeof(void*) != 8) {
        GTEST_SKIP() << "a 32-bit build compiles the header's static_asserts on the host's own numbers";
    }
    const LayoutCase cases[] = {
        {"NativeValue", sizeof(NativeValue), 16},
        {"NativeField", sizeof(NativeField), 25},
        {"NativeStatus", sizeof(NativeStatus), 25},
        {"HostArgument", sizeof(HostArgument), 24},
        {"NativeArgumentInfo", sizeof(NativeArgumentInfo), 41},
        {"NativeFunctionInfo", sizeof(NativeFunctionInfo), 105},
        {"NativeFieldInfo", sizeof(NativeFieldInfo), 45},
        {"NativeEnumValueInfo", sizeof(NativeEnumValueInfo), 28},
        {"NativeTypeInfo", sizeof(NativeTypeInfo), 68},
        {"NativeEventInfo", sizeof(NativeEventInfo), 52},
        {"NativeApiTables", sizeof(NativeApiTables), 36},
        {"HostHeader", sizeof(HostHeader), 16},
        {"HostRequest", sizeof(HostRequest), 76},
        {"HostReply", sizeof(HostReply), 94},
        {"ArgumentLocationEntry", sizeof(ArgumentLocationEntry), 12},
        {"HostTextListEntry", sizeof(HostTextListEntry), 20},
        {"HttpFunctionInfo", sizeof(HttpFunctionInfo), 154},
        {"HostRegistrationRecord", sizeof(HostRegistrationRecord), 36},
        {"HostEvent", sizeof(HostEvent), 40},
        {"HostFunctionTable", sizeof(HostFunctionTable), 80},
        {"HostApi", sizeof(HostApi), 16},
        {"PluginCallbacks", sizeof(PluginCallbacks), 24},
        {"PluginInitRecord", sizeof(PluginInitRecord), 48},
        {"MemoryStatisticsRecord", sizeof(MemoryStatisticsRecord), 56},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(HostRecordsLayout, FieldOffsetsTheHostReadsOn64Bit)
{
    if (sizeof(void*) != 8) {
        GTEST_SKIP() << "a 32-bit build compiles the header's static_asserts on the host's own numbers";
    }
    const LayoutCase cases[] = {
        {"NativeValue.text.size", offsetof(NativeValue, text.size), 12},
        {"HostEvent.value", offsetof(HostEvent, value), 8},
        {"HostEvent.flags", offsetof(HostEvent, flags), 24},
        {"HostEvent.context", offsetof(HostEvent, context), 32},
        {"HostRequest.context", offsetof(HostRequest, context), 24},
        {"HostRequest.userWord", offsetof(HostRequest, userWord), 64},
        {"HostRequest.methodText", offsetof(HostRequest, methodText), 68},
        {"HostReply.status", offsetof(HostReply, status), 30},
        {"HostReply.streamSize", offsetof(HostReply, streamSize), 70},
        {"HostReply.release", offsetof(HostReply, release), 86},
        {"HttpFunctionInfo.hostContext", offsetof(HttpFunctionInfo, function.hostContext), 16},
        {"HttpFunctionInfo.requestCallback", offsetof(HttpFunctionInfo, requestCallback), 105},
        {"HttpFunctionInfo.path", offsetof(HttpFunctionInfo, path), 121},
        {"HttpFunctionInfo.method", offsetof(HttpFunctionInfo, method), 129},
        {"HttpFunctionInfo.methodText", offsetof(HttpFunctionInfo, methodText), 146},
        {"HostRegistrationRecord.eventCount", offsetof(HostRegistrationRecord, eventCount), 32},
        {"PluginInitRecord.callbacks", offsetof(PluginInitRecord, callbacks), 16},
        {"PluginInitRecord.shortName", offsetof(PluginInitRecord, shortName), 32},
        {"PluginInitRecord.registration", offsetof(PluginInitRecord, registration), 40},
        {"HostApi.pluginHandle", offsetof(HostApi, pluginHandle), 8},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Six counters of 8 bytes fill offsets 0 to 47, then two words of 4 bytes sit at 48 and 52, which
// gives 56 in total with no gap.
TEST(HostRecordsLayout, StatisticsRecordIsSixCountersAndTwoZeroWords)
{
    const LayoutCase cases[] = {
        {"peakBytesInUse", offsetof(MemoryStatisticsRecord, peakBytesInUse), 0},
        {"blocksInUseAtPeak", offsetof(MemoryStatisticsRecord, blocksInUseAtPeak), 8},
        {"bytesAllocated", offsetof(MemoryStatisticsRecord, bytesAllocated), 16},
        {"allocations", offsetof(MemoryStatisticsRecord, allocations), 24},
        {"bytesFreed", offsetof(MemoryStatisticsRecord, bytesFreed), 32},
        {"frees", offsetof(MemoryStatisticsRecord, frees), 40},
        {"reserved1", offsetof(MemoryStatisticsRecord, reserved1), 48},
        {"reserved2", offsetof(MemoryStatisticsRecord, reserved2), 52},
        {"size", sizeof(MemoryStatisticsRecord), 56},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The entries of the host's function table and of the plugin's callback record, in the host's
// order: entry k at k pointers. Numbers written here, not taken from the shared header, so a swap
// that both sides would agree on is still caught, at either pointer width.
TEST(HostRecordsLayout, HostFunctionTableEntriesAreInTheHostsOrder)
{
    const size_t pointer = sizeof(void*);
    const LayoutCase cases[] = {
        {"Request", offsetof(HostFunctionTable, Request), 0 * pointer},
        {"entry 1", offsetof(HostFunctionTable, Function1), 1 * pointer},
        {"SendEvent", offsetof(HostFunctionTable, SendEvent), 2 * pointer},
        {"Subscribe", offsetof(HostFunctionTable, Subscribe), 3 * pointer},
        {"Unsubscribe", offsetof(HostFunctionTable, Unsubscribe), 4 * pointer},
        {"ScheduleJob", offsetof(HostFunctionTable, ScheduleJob), 5 * pointer},
        {"Yield", offsetof(HostFunctionTable, Yield), 6 * pointer},
        {"BeginWait", offsetof(HostFunctionTable, BeginWait), 7 * pointer},
        {"EndWait", offsetof(HostFunctionTable, EndWait), 8 * pointer},
        {"Log", offsetof(HostFunctionTable, Log), 9 * pointer},
        {"table size", sizeof(HostFunctionTable), 10 * pointer},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(HostRecordsLayout, PluginCallbacksAndTheirRecordsAreInTheHostsOrder)
{
    const size_t pointer = sizeof(void*);
    // The init record's three version words, then pointers from the first pointer-aligned offset.
    const size_t words = (12 + pointer - 1) / pointer * pointer;
    const LayoutCase cases[] = {
        {"Start", offsetof(PluginCallbacks, Start), 0 * pointer},
        {"Shutdown", offsetof(PluginCallbacks, Shutdown), 1 * pointer},
        {"GetMemoryCounters", offsetof(PluginCallbacks, GetMemoryCounters), 2 * pointer},
        {"callbacks size", sizeof(PluginCallbacks), 3 * pointer},
        {"HostApi.functions", offsetof(HostApi, functions), 0},
        {"HostApi.pluginHandle", offsetof(HostApi, pluginHandle), 1 * pointer},
        {"PluginInitRecord.major", offsetof(PluginInitRecord, major), 0},
        {"PluginInitRecord.minor", offsetof(PluginInitRecord, minor), 4},
        {"PluginInitRecord.patch", offsetof(PluginInitRecord, patch), 8},
        {"PluginInitRecord.callbacks", offsetof(PluginInitRecord, callbacks), words + 0 * pointer},
        {"PluginInitRecord.plugin", offsetof(PluginInitRecord, plugin), words + 1 * pointer},
        {"PluginInitRecord.shortName", offsetof(PluginInitRecord, shortName), words + 2 * pointer},
        {"PluginInitRecord.registration", offsetof(PluginInitRecord, registration), words + 3 * pointer},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Packed fields sit at odd offsets; their accessors must put the value's bytes exactly there.
TEST(HostRecordsPackedFields, WriteLittleEndianBytesAtTheFieldOffset)
{
    HostReply reply;
    // A zero background makes a byte written outside its field visible in the neighbour checks
    // below.
    std::memset(&reply, 0, sizeof reply);
    // Each byte of both values is different, so a reversed or shifted write cannot compare equal
    // by chance.
    reply.status.Set(0x01020304u);
    reply.streamSize.Set(0x1122334455667788ull);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&reply);

    // The lowest byte comes first: 0x01020304 is stored as 04 03 02 01.
    const unsigned char status[] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(bytes + offsetof(HostReply, status), status, 4), 0);
    const unsigned char size[] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(bytes + offsetof(HostReply, streamSize), size, 8), 0);
    // Neighbours are untouched.
    EXPECT_EQ(bytes[offsetof(HostReply, responseMode) + 3], 0);
    EXPECT_EQ(bytes[offsetof(HostReply, headText)], 0);
}

TEST(HostRecordsPackedFields, PointersRoundTripThroughMisalignedFields)
{
    static const char kText[] = "yev-leagues";
    // A lambda without captures converts to a plain function pointer, the form the release field
    // holds. It is not called here; only its address makes the round trip.
    static void (*const kRelease)(HostReply*) = [](HostReply*) {};
    // The extra byte leaves room to move the whole record up by one.
    unsigned char storage[sizeof(HttpFunctionInfo) + 1];
    // Place the record at an odd address so every field is misaligned.
    auto* info = reinterpret_cast<HttpFunctionInfo*>(storage + 1);
    std::memset(info, 0, sizeof *info);
    info->path.Set(kText);
    info->function.tagCount.Set(7);

    // Compares the addresses, so the pointer itself must survive the misaligned store and load.
    EXPECT_EQ(info->path.Get(), kText);
    EXPECT_EQ(info->function.tagCount.Get(), 7u);

    HostReply reply;
    std::memset(&reply, 0, sizeof reply);
    reply.release.Set(kRelease);
    EXPECT_EQ(reply.release.Get(), kRelease);
}

TEST(HostRecordsPackedFields, NativeValuePayloadsShareTheBytesAfterTheKind)
{
    NativeValue value{};
    EXPECT_EQ(value.kind.Get(), NativeKindEmpty);
    EXPECT_EQ(value.unsignedValue.Get(), 0u);

    value.kind.Set(NativeKindSigned);
    value.signedValue.Set(-2);
    // The signed and unsigned payloads are the same 8 bytes. -2 in two's complement is
    // 0xFFFFFFFFFFFFFFFE, which reads as UINT64_MAX - 1.
    EXPECT_EQ(value.unsignedValue.Get(), UINT64_MAX - 1);

    char text[] = "abc";
    value.kind.Set(NativeKindBorrowedString);
    value.text.data.Set(text);
    value.text.size.Set(3);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    char* stored;
    // The pointer starts at offset 4, right after the kind, where an 8-byte load may be
    // misaligned; memcpy reads it without that requirement.
    std::memcpy(&stored, bytes + 4, sizeof stored);
    EXPECT_EQ(stored, text);
    uint32_t length;
    // 4 bytes of kind plus 8 of pointer put the length at offset 12.
    std::memcpy(&length, bytes + 4 + sizeof(void*), 4);
    EXPECT_EQ(length, 3u);
}

// The link points at the NativeFunctionInfo embedded in the next record, and NextHttpFunction has
// to turn it back into the enclosing HttpFunctionInfo. A null link ends the list and must come
// back as null, not as an address worked out from it.
TEST(HostRecordsLinks, NextHttpFunctionFollowsTheEmbeddedLink)
{
    HttpFunctionInfo infos[2];
    // Zeroing leaves the second record's link null, which makes it the end of the list.
    std::memset(infos, 0, sizeof infos);
    infos[0].function.next.Set(&infos[1].function);
    EXPECT_EQ(NextHttpFunction(&infos[0]), &infos[1]);
    EXPECT_EQ(NextHttpFunction(&infos[1]), nullptr);
}

}  // namespace
}  // namespace Vorn

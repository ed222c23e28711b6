// Registered records written straight into a reply's block: the same tree, laid out alike, and
// the same failures as writing the record as a dynamic value and that value with
// ValueToNativeBlock.
#include "binding/native_struct_writing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"
#include "binding/native_block.h"
#include "binding/native_member_writing.h"
#include "binding/native_test_support.h"
#include "binding/native_value_conversion.h"

namespace Vorn::Testing {

// A struct left out when zero, which it is when its one member is.
struct Quiet {
    int64_t level = 0;
};

struct Hushed {
    Quiet quiet;
    int64_t plain = 0;
};

// One name three times, the later two left out when zero, and a name cut at its NUL.
struct Repeated {
    int64_t first = 0;
    int64_t second = 0;
    int64_t third = 0;
    std::string between;
    int64_t cut = 0;
};

// A member whose converter knows only the dynamic value.
struct Custom {
    int64_t value = 0;
    std::vector<Quiet> quiets;
};

}  // namespace Vorn::Testing

VORN_TEST_STATIC_TYPE(0x71000020, Vorn::Testing::Quiet);
VORN_TEST_STATIC_TYPE(0x71000021, Vorn::Testing::Hushed);
VORN_TEST_STATIC_TYPE(0x71000022, Vorn::Testing::Repeated);
VORN_TEST_STATIC_TYPE(0x71000023, Vorn::Testing::Custom);
VORN_TEST_STATIC_TYPE(0x71000024, std::vector<Vorn::Testing::Quiet>);

namespace Vorn {
namespace {

using Testing::Custom;
using Testing::Hushed;
using Testing::Quiet;
using Testing::Record;
using Testing::Repeated;
using Testing::Tier;
using Testing::Zeroes;

// Writes {"doubled": 2n} for a number, refusing negatives.
class DoublingConverter final : public BindingConverter<> {
public:
    void FromProperty(BindingResult&, void*, const BindingProperty&, const char*, const BindingTypeRecord*,
                      const BindingTypeRegistry*, uintptr_t) const override
    {
    }
    void ToProperty(BindingResult& out, const void* value, const BindingTypeRecord*,
                    const BindingTypeRegistry*) const override
    {
        out.Clear();
        const int64_t number = *static_cast<const int64_t*>(value);
        if (number < 0) {
            out.SetError("doubling refuses negatives");
            return;
        }
        out.GetValue()["doubled"].SetSigned(2 * number);
    }
};

// A written tree as text, or the failure that stopped it.
struct Written {
    std::string error;
    std::string tree;
    size_t size = 0;
};

template <typename T>
Written Straight(const T& value, const BindingTypeRecord* record, const BindingTypeRegistry* registry)
{
    Written written;
    BindingResult status;
    written.size = NativeMemberWriting<T>::Size(status, value, record, registry);
    if (!status.IsOk()) {
        written.error = status.GetError();
        return written;
    }
    NativeValue out;
    const bool filled = FillNativeBlock(&out, written.size, [&](NativeValue* root, NativeBlock& block) {
        return NativeMemberWriting<T>::Write(root, value, record, registry, block);
    });
    EXPECT_TRUE(filled);
    written.tree = Testing::DescribeNativeBlock(out);
    FreeNativeBlock(&out);
    return written;
}

template <typename T>
Written ThroughValue(const T& value, const BindingTypeRecord* record, const BindingTypeRegistry* registry)
{
    Written written;
    BindingResult converted;
    MemberConversion<T>::Write(converted, converted.GetValue(), value, record, registry);
    if (!converted.IsOk()) {
        written.error = converted.GetError();
        return written;
    }
    written.size = MeasureNativeBlock(converted.GetValue(), registry);
    NativeValue out;
    EXPECT_TRUE(ValueToNativeBlock(&out, converted.GetValue(), registry));
    written.tree = Testing::DescribeNativeBlock(out);
    FreeNativeBlock(&out);
    return written;
}

template <typename T>
void ExpectSameAsThroughValue(const T& value, const BindingTypeRecord* record, const BindingTypeRegistry* registry)
{
    const Written straight = Straight(value, record, registry);
    const Written through = ThroughValue(value, record, registry);
    EXPECT_EQ(straight.error, through.error);
    EXPECT_EQ(straight.size, through.size);
    EXPECT_EQ(straight.tree, through.tree);
}

Record FullRecord()
{
    Record record;
    record.active = true;
    record.count = -5;
    record.small = 4000000000u;
    record.big = -9000000000LL;
    record.huge = 18000000000000000000ULL;
    record.ratio = 0.1f;
    record.title = std::string("Gold\0league", 11);
    record.extra["division"].SetString("II");
    record.extra["bytes"].SetBlob(std::vector<uint8_t>{1, 2, 3});
    record.extra["none"];
    record.tier = Tier::Gold;
    record.series = {2, "WLN"};
    record.history = {{1, "W"}, {0, ""}};
    record.tiers = {Tier::Iron, static_cast<Tier>(99), Tier::Unranked};
    record.tags = {"ranked", ""};
    record.items.resize(2);
    record.items[0].SetSigned(1);
    record.items[1]["k"].SetBool(true);
    return record;
}

TEST(NativeStructWriting, EveryMemberKindIsWrittenAsItsValueWouldBe)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* record = Testing::RegisterRecordTypes(registry);
    for (const BindingTypeRegistry* names : {static_cast<const BindingTypeRegistry*>(&registry),
                                             static_cast<const BindingTypeRegistry*>(nullptr)}) {
        SCOPED_TRACE(names != nullptr ? "enums by name" : "enums by number");
        ExpectSameAsThroughValue(FullRecord(), record, names);
        ExpectSameAsThroughValue(Record{}, record, names);
        ExpectSameAsThroughValue(std::vector<Record>{FullRecord(), Record{}}, record, names);
        ExpectSameAsThroughValue(std::vector<Record>{}, record, names);
    }
    EXPECT_NE(Straight(FullRecord(), record, &registry).tree.find("\"GOLD\""), std::string::npos);
}

TEST(NativeStructWriting, ZeroValuesAreLeftOutAsTheValueLeavesThemOut)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* record = Testing::RegisterZeroes(registry);
    Zeroes set;
    set.flag = true;
    set.number = -1;
    set.count = 1;
    set.ratio = -0.5f;
    set.text = "t";
    set.value["k"];
    set.tier = Tier::Iron;
    set.list = {""};
    Zeroes zeroed;
    zeroed.ratio = -0.0f;
    zeroed.text = std::string("\0cut", 4);
    zeroed.value.SetStructure();
    Zeroes oneElement = zeroed;
    oneElement.value.SetCollection();
    oneElement.value.Append();
    for (const Zeroes& value : {Zeroes{}, set, zeroed, oneElement}) {
        ExpectSameAsThroughValue(value, record, &registry);
    }
    EXPECT_EQ(CountNativeStructMembers(&zeroed, record, &registry), 1u) << "the series has members";
    EXPECT_EQ(CountNativeStructMembers(&set, record, &registry), 9u);
    EXPECT_EQ(CountNativeStructMembers(&oneElement, record, &registry), 2u);

    registry.RegisterType<Quiet>("TestQuiet").Field<int64_t>("level", offsetof(Quiet, level), "",
                                                             kBindingFieldOmitZero);
    const BindingTypeRecord* hushed = registry.RegisterType<Hushed>("TestHushed")
                                          .Field<Quiet>("quiet", offsetof(Hushed, quiet), "", kBindingFieldOmitZero)
                                          .Field<int64_t>("plain", offsetof(Hushed, plain))
                                          .GetRecord();
    for (const int64_t level : {int64_t{0}, int64_t{-3}}) {
        SCOPED_TRACE(level);
        Hushed value;
        value.quiet.level = level;
        ExpectSameAsThroughValue(value, hushed, &registry);
        EXPECT_EQ(CountNativeStructMembers(&value, hushed, &registry), level == 0 ? 1u : 2u);
    }
}

TEST(NativeStructWriting, OfFieldsOfOneNameTheLastOneHeldIsWritten)
{
    BindingTypeRegistry registry;
    constexpr uint32_t kOmit = kBindingFieldOmitZero;
    const BindingTypeRecord* record =
        registry.RegisterType<Repeated>("TestRepeated")
            .Field<int64_t>("shown", offsetof(Repeated, first))
            .Field<std::string>("between", offsetof(Repeated, between))
            .Field<int64_t>("shown", offsetof(Repeated, second), "", kOmit)
            .AddField(std::string_view("shown\0tail", 10), "", offsetof(Repeated, third), StaticTypeId<int64_t>(),
                      {BindingTypeCode::Int64}, nullptr, kOmit, std::make_unique<BindingConverter<int64_t>>(), false)
            .AddField(std::string_view("cut\0tail", 8), "", offsetof(Repeated, cut), StaticTypeId<int64_t>(),
                      {BindingTypeCode::Int64}, nullptr, 0, std::make_unique<BindingConverter<int64_t>>(), false)
            .GetRecord();
    const struct {
        int64_t second;
        int64_t third;
        const char* shown;
    } cases[] = {{0, 0, "1"}, {2, 0, "2"}, {0, 3, "3"}, {2, 3, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Repeated value;
        value.first = 1;
        value.second = c.second;
        value.third = c.third;
        value.between = "b";
        value.cut = 7;
        ExpectSameAsThroughValue(value, record, &registry);
        const std::string tree = Straight(value, record, &registry).tree;
        EXPECT_NE(tree.find(std::string("shown/1=2:") + c.shown + ","), std::string::npos) << tree;
        EXPECT_NE(tree.find("cut/1=2:7"), std::string::npos) << tree;
        EXPECT_EQ(CountNativeStructMembers(&value, record, &registry), 3u);
    }
}

TEST(NativeStructWriting, ConvertersThatOnlyKnowTheValueAreWrittenThroughIt)
{
    BindingTypeRegistry registry;
    registry.RegisterType<Quiet>("TestQuiet").Field<int64_t>("level", offsetof(Quiet, level));
    const BindingTypeRecord* record =
        registry.RegisterType<Custom>("TestCustom")
            .AddField("value", "", offsetof(Custom, value), StaticTypeId<int64_t>(), {BindingTypeCode::Object},
                      nullptr, kBindingFieldOmitZero, std::make_unique<DoublingConverter>(), false)
            .Field<std::vector<Quiet>>("quiets", offsetof(Custom, quiets))
            .GetRecord();
    Custom value;
    value.quiets = {{1}, {2}};
    for (const int64_t number : {int64_t{0}, int64_t{21}, int64_t{-1}}) {
        SCOPED_TRACE(number);
        value.value = number;
        ExpectSameAsThroughValue(value, record, &registry);
    }
    EXPECT_EQ(Straight(value, record, &registry).error, "doubling refuses negatives");
}

TEST(NativeStructWriting, MembersOfUnregisteredStructsFailAsTheValueFails)
{
    // Registered before Series exists: the member keeps its code with no record.
    BindingTypeRegistry registry;
    const BindingTypeRecord* orphan = registry.RegisterType<Testing::Orphan>("TestOrphan")
                                          .Field<Tier>("tier", offsetof(Testing::Orphan, tier))
                                          .Field<Testing::Series>("series", offsetof(Testing::Orphan, series))
                                          .GetRecord();
    ASSERT_EQ(orphan->fields[1].type.record, nullptr);
    const Testing::Orphan value;
    ExpectSameAsThroughValue(value, orphan, &registry);
    EXPECT_EQ(Straight(value, orphan, &registry).error,
              "Couldn't convert native value because it's an unregistered structure.");
    ExpectSameAsThroughValue(std::vector<Testing::Orphan>{value}, nullptr, &registry);
    ExpectSameAsThroughValue(std::vector<Testing::Orphan>{}, nullptr, &registry);
}

TEST(NativeStructWriting, AShortBlockIsRefused)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* record = Testing::RegisterRecordTypes(registry);
    const Record value = FullRecord();
    BindingResult status;
    const size_t size = NativeMemberWriting<Record>::Size(status, value, record, &registry);
    ASSERT_TRUE(status.IsOk());
    NativeValue out;
    EXPECT_FALSE(FillNativeBlock(&out, size - NativeBlock::kAlignment, [&](NativeValue* root, NativeBlock& block) {
        return WriteNativeStructBlock(root, &value, record, &registry, block);
    }));
    EXPECT_EQ(out.kind.Get(), 0u);
}

}  // namespace
}  // namespace Vorn

#include "binding/struct_conversion.h"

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
#include "binding/field_registration.h"
#include "core/memory.h"
#include "core/memory_counters.h"

namespace Vorn::Testing {

// The flags test registers id as required and name without flags, so an input holding just a name
// must be rejected and one holding just an id accepted.
struct Flagged {
    int32_t id = 0;
    std::string name;
};

// One name registered twice, as a record with a repeated field.
struct Twice {
    // Both members are registered under the name "shown" at different offsets, so their values
    // tell which field was read or written.
    int64_t shown = 0;
    int64_t shownAgain = 0;
};

// Its field is registered with ProbeConverter instead of the converter that Field would choose for
// an int64_t.
struct Probed {
    int64_t value = 0;
};

// Registered out of key order, one name twice with other names between.
struct Scrambled {
    int64_t zeta = 0;
    int64_t alpha = 0;
    int64_t mid = 0;
    int64_t alphaAgain = 0;
    int64_t cut = 0;
};

// Puts Probed inside a vector, so the probe converter is reached through two levels: the vector,
// then the struct of each element.
struct Holder {
    std::vector<Probed> list;
};

}  // namespace Vorn::Testing

VORN_TEST_STATIC_TYPE(0x71000010, Vorn::Testing::Flagged);
VORN_TEST_STATIC_TYPE(0x71000012, Vorn::Testing::Twice);
VORN_TEST_STATIC_TYPE(0x71000013, Vorn::Testing::Probed);
VORN_TEST_STATIC_TYPE(0x71000014, Vorn::Testing::Holder);
VORN_TEST_STATIC_TYPE(0x71000015, std::vector<Vorn::Testing::Probed>);
VORN_TEST_STATIC_TYPE(0x71000016, Vorn::Testing::Scrambled);

namespace Vorn {
namespace {

using Testing::Flagged;
using Testing::Holder;
using Testing::Orphan;
using Testing::Probed;
using Testing::Record;
using Testing::Series;
using Testing::Tier;
using Testing::Zeroes;

// Builds a record whose numbers expose a wrong width or sign: 4000000000 is above the int32
// maximum of 2147483647, -9000000000 needs more than 32 bits, and 18000000000000000000 is above
// the int64 maximum of about 9.22e18. The free-form members mix text, numbers and a structure.
Record SampleRecord()
{
    Record record;
    record.active = true;
    record.count = -5;
    record.small = 4000000000u;
    record.big = -9000000000LL;
    record.huge = 18000000000000000000ULL;
    record.ratio = 0.1f;
    record.title = "Gold league";
    record.extra["division"].SetString("II");
    record.extra["points"].SetUnsigned(75);
    record.tier = Tier::Gold;
    record.series = {2, "WLN"};
    record.history = {{1, "W"}, {0, "L"}};
    record.tiers = {Tier::Iron, Tier::Platinum};
    record.tags = {"ranked", "solo"};
    record.items.resize(2);
    record.items[0].SetSigned(1);
    record.items[1]["k"].SetBool(true);
    return record;
}

class StructConversionTest : public testing::Test {
protected:
    // GoogleTest creates a new fixture object for each test, so registrations made by one test
    // never reach another.
    void SetUp() override { record_ = Testing::RegisterRecordTypes(registry_); }

    // Hands back the whole result, error included, so the caller must check IsOk before relying on
    // the value.
    BindingResult ToValue(const Record& record)
    {
        BindingResult out;
        NativeStructToProperty(out, &record, record_, &registry_);
        return out;
    }

    BindingTypeRegistry registry_;
    // Null until SetUp has run. Converting with a null record fails with the
    // unregistered-structure error, as a later test shows.
    const BindingTypeRecord* record_ = nullptr;
};

TEST_F(StructConversionTest, WritesEveryMemberKindAsItsValueKind)
{
    const BindingResult out = ToValue(SampleRecord());
    ASSERT_TRUE(out.IsOk()) << out.GetError();
    const BindingProperty& value = out.GetValue();
    ASSERT_EQ(value.GetKind(), BindingPropertyKind::Structure);
    // One member for each of the fields SampleRecord fills, counted at the top level: nested
    // members and vector elements add nothing.
    EXPECT_EQ(value.Size(), 14u);

    EXPECT_EQ(value.Find("active").GetKind(), BindingPropertyKind::Bool);
    EXPECT_TRUE(value.Find("active").GetBool());
    EXPECT_EQ(value.Find("count").GetKind(), BindingPropertyKind::Signed);
    // Widened without its sign, the 32-bit pattern of -5 would come out as 4294967291.
    EXPECT_EQ(value.Find("count").GetSigned(), -5) << "int32 is sign-extended";
    EXPECT_EQ(value.Find("small").GetKind(), BindingPropertyKind::Unsigned);
    EXPECT_EQ(value.Find("small").GetUnsigned(), 4000000000u);
    EXPECT_EQ(value.Find("big").GetSigned(), -9000000000LL);
    EXPECT_EQ(value.Find("huge").GetKind(), BindingPropertyKind::Unsigned);
    EXPECT_EQ(value.Find("huge").GetUnsigned(), 18000000000000000000ULL);
    EXPECT_EQ(value.Find("ratio").GetKind(), BindingPropertyKind::Float);
    // 0.1f is about 0.10000000149 as a double, so comparing with the literal 0.1 would fail.
    EXPECT_EQ(value.Find("ratio").GetDouble(), static_cast<double>(0.1f)) << "widened, not rounded to 0.1";
    EXPECT_EQ(*value.Find("title").GetString(), "Gold league");

    const BindingProperty& extra = value.Find("extra");
    EXPECT_EQ(*extra.Find("division").GetString(), "II");
    EXPECT_EQ(extra.Find("points").GetUnsigned(), 75u);

    const BindingProperty& tier = value.Find("tier");
    ASSERT_EQ(tier.GetKind(), BindingPropertyKind::Enum);
    EXPECT_EQ(tier.GetEnum().value, 3);
    // The enum value carries its type beside its number, and the type pointer must be checked
    // before the next line follows it.
    ASSERT_NE(tier.GetEnum().type, nullptr);
    EXPECT_EQ(tier.GetEnum().type->GetId(), StaticTypeId<Tier>().GetId());

    const BindingProperty& series = value.Find("series");
    EXPECT_EQ(series.Find("wins").GetSigned(), 2);
    EXPECT_EQ(*series.Find("progress").GetString(), "WLN");

    const BindingProperty& history = value.Find("history");
    ASSERT_EQ(history.GetKind(), BindingPropertyKind::Collection);
    ASSERT_EQ(history.Size(), 2u);
    EXPECT_EQ(*history.At(0).Find("progress").GetString(), "W");
    EXPECT_EQ(history.At(1).Find("wins").GetSigned(), 0);

    const BindingProperty& tiers = value.Find("tiers");
    ASSERT_EQ(tiers.Size(), 2u);
    // Elements of an enum vector stay enums; they are not reduced to plain numbers. Platinum is 4
    // here, as Gold is 3 above.
    EXPECT_EQ(tiers.At(1).GetKind(), BindingPropertyKind::Enum);
    EXPECT_EQ(tiers.At(1).GetEnum().value, 4);
    EXPECT_EQ(*value.Find("tags").At(1).GetString(), "solo");
    EXPECT_EQ(value.Find("items").At(0).GetSigned(), 1);
    EXPECT_TRUE(value.Find("items").At(1).Find("k").GetBool());
}

TEST_F(StructConversionTest, RoundTripsARecordThroughItsValue)
{
    const Record original = SampleRecord();
    const BindingResult out = ToValue(original);
    ASSERT_TRUE(out.IsOk()) << out.GetError();

    Record back;
    BindingResult status;
    // The name "<value>" stands for the whole input in error messages. The last argument is the
    // context handed on to converters, which ProbeTest checks with a non-zero value.
    PropertyToStruct(status, &back, out.GetValue(), "<value>", record_, &registry_, 0);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(back.active, original.active);
    EXPECT_EQ(back.count, original.count);
    EXPECT_EQ(back.small, original.small);
    EXPECT_EQ(back.big, original.big);
    EXPECT_EQ(back.huge, original.huge);
    EXPECT_EQ(back.ratio, original.ratio);
    EXPECT_EQ(back.title, original.title);
    EXPECT_EQ(back.extra, original.extra);
    EXPECT_EQ(back.tier, original.tier);
    EXPECT_EQ(back.series.wins, 2);
    EXPECT_EQ(back.series.progress, "WLN");
    ASSERT_EQ(back.history.size(), 2u);
    EXPECT_EQ(back.history[0].progress, "W");
    EXPECT_EQ(back.history[1].wins, 0);
    EXPECT_EQ(back.tiers, original.tiers);
    EXPECT_EQ(back.tags, original.tags);
    EXPECT_EQ(back.items, original.items);
}

TEST_F(StructConversionTest, ReadsServerStyleValuesByNameAndNumberText)
{
    BindingProperty input;
    // An enum is accepted by its registered name, here in upper case, or by its number, as the
    // second element of tiers shows below.
    input["tier"].SetString("PLATINUM");
    // The 0x prefix is honoured, so this text becomes 16, not 10 and not an error.
    input["count"].SetString("0x10");
    input["active"].SetString("true");
    input["series"]["wins"].SetUnsigned(3);
    input["tiers"].Append().SetString("GOLD");
    input["tiers"].Append().SetUnsigned(1);

    Record record;
    BindingResult status;
    PropertyToStruct(status, &record, input, "<result>", record_, &registry_, 0);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(record.tier, Tier::Platinum);
    EXPECT_EQ(record.count, 16);
    EXPECT_TRUE(record.active);
    EXPECT_EQ(record.series.wins, 3);
    // The text "GOLD" and the number 1 give Gold and Iron: both forms may be mixed in one
    // collection, and the order of the input is kept.
    EXPECT_EQ(record.tiers, (std::vector<Tier>{Tier::Gold, Tier::Iron}));
}

TEST_F(StructConversionTest, ReadingMembersAllocatesNothingBeyondTheRecordsOwnStorage)
{
    BindingProperty input;
    input["active"].SetBool(true);
    input["count"].SetString("12");
    input["huge"].SetUnsigned(3);
    input["ratio"].SetString("0.5");
    input["title"].SetString("short");  // fits the string's own buffer
    input["tier"].SetString("GOLD");
    input["series"]["wins"].SetSigned(2);
    input["series"]["progress"].SetString("WL");
    // Matches no field. Skipping it, with its nested member, must not allocate either.
    input["unknown"]["deep"].SetString("ignored");

    {
        // If the counters did not see this binary's allocations, the equality below would hold
        // without proving anything.
        const uint64_t start = ReadMemoryCounters().allocations;
        MemFree(MemAlloc(100));
        ASSERT_GT(ReadMemoryCounters().allocations, start) << "the counters see this binary's allocations";
    }

    Record record;
    BindingResult status;
    // The input and the record are built before this reading and the assertions follow the second
    // one, so only the conversion lies between the two.
    const uint64_t before = ReadMemoryCounters().allocations;
    PropertyToStruct(status, &record, input, "<value>", record_, &registry_, 0);
    const uint64_t after = ReadMemoryCounters().allocations;
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(after, before) << "member lookups and number texts build no temporary strings";
    EXPECT_EQ(record.count, 12);
    EXPECT_EQ(record.title, "short");
    // Like the title, this text is short enough for the string's own buffer. A longer one would
    // allocate and break the count without any fault in the lookup.
    EXPECT_EQ(record.series.progress, "WL");
}

TEST_F(StructConversionTest, MissingEmptyAndUnknownMembersLeaveTheRecordAsItWas)
{
    Record record;
    record.count = 42;
    record.title = "kept";
    record.series.progress = "kept too";
    record.extra.SetSigned(9);

    BindingProperty input;
    // Indexing alone creates the member and leaves it without a value. It must be treated like a
    // missing one, so count keeps 42.
    input["count"];                        // present but empty
    input["unknown"].SetString("ignored");  // matches no field
    // The one usable member, which shows that the empty and unknown ones did not end the
    // conversion early.
    input["huge"].SetUnsigned(8);

    BindingResult status;
    PropertyToStruct(status, &record, input, "<value>", record_, &registry_, 0);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(record.count, 42);
    EXPECT_EQ(record.title, "kept");
    // The input has no series at all, so the nested struct is left alone and not reset to its
    // defaults.
    EXPECT_EQ(record.series.progress, "kept too");
    EXPECT_EQ(record.extra.GetSigned(), 9) << "an empty member is skipped even for a free-form value";
    EXPECT_EQ(record.huge, 8u);
}

TEST_F(StructConversionTest, FreeFormMemberIsADeepCopyOfTheInput)
{
    // Declared outside the block so that it outlives the input it is filled from.
    Record record;
    {
        BindingProperty input;
        input["extra"]["nested"]["deep"].SetString("text");
        input["extra"]["list"].Append().SetDouble(1.5);
        BindingResult status;
        PropertyToStruct(status, &record, input, "<value>", record_, &registry_, 0);
        ASSERT_TRUE(status.IsOk()) << status.GetError();
    }  // the input and its arena are gone
    // The member must hold storage of its own. Had it shared the input's arena, the two reads
    // below would touch freed memory.
    EXPECT_TRUE(record.extra.OwnsArena());
    EXPECT_EQ(*record.extra.Find("nested").Find("deep").GetString(), "text");
    EXPECT_EQ(record.extra.Find("list").At(0).GetDouble(), 1.5);
}

TEST_F(StructConversionTest, FailuresNameTheFieldAndStopTheWalk)
{
    // Each case pairs an input with the exact message it must produce. fill is a plain function
    // pointer, so the lambdas must not capture anything.
    const struct {
        const char* label;
        void (*fill)(BindingProperty& input);
        const char* error;
    } cases[] = {
        {"scalar member", [](BindingProperty& input) { input["count"].SetString("abc"); },
         "Value abc for 'count' of type int32 is in an incorrect format"},
        {"nested struct member", [](BindingProperty& input) { input["series"]["wins"].SetBool(true); },
         "Couldn't assign value to 'wins' of type int32 because the input is of an invalid type bool."},
        {"nested struct given a number", [](BindingProperty& input) { input["series"].SetSigned(1); },
         "Couldn't assign value to 'series' of type TestSeries because the input not a structure."},
        {"element of a struct vector",
         [](BindingProperty& input) {
             // The first element is valid, so the failure comes from the second. Its message names
             // the inner field 'progress' and not the vector 'history'.
             input["history"].Append()["wins"].SetSigned(1);
             input["history"].Append()["progress"].SetUnsigned(5);
         },
         "Couldn't assign value to 'progress' because the input is not a string."},
        {"enum vector element",
         [](BindingProperty& input) {
             // Enum elements have no field name of their own, so the message for the second one
             // names the vector, 'tiers'.
             input["tiers"].Append().SetString("GOLD");
             input["tiers"].Append().SetString("DIAMOND");
         },
         "DIAMOND is not a valid TestTier enumeration value for 'tiers'."},
        {"structure for a vector", [](BindingProperty& input) { input["tags"]["a"].SetString("x"); },
         "Couldn't assign value to 'tags' of type vector because the input not a collection."},
        {"text for a struct vector", [](BindingProperty& input) { input["history"].SetString("[]"); },
         "Couldn't assign value to 'history' of type vector because the input not a collection."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BindingProperty input;
        input["active"].SetBool(true);  // the first field converts before any failure
        c.fill(input);
        // Record and status are new for each case, so a value or error left by an earlier case
        // cannot satisfy the checks.
        Record record;
        BindingResult status;
        PropertyToStruct(status, &record, input, "<value>", record_, &registry_, 0);
        ASSERT_FALSE(status.IsOk());
        EXPECT_EQ(status.GetError(), c.error);
        EXPECT_TRUE(record.active) << "members converted before the failure keep their new values";
        const BindingProperty& value = status.GetValue();
        // Converting into a struct leaves no partial value in the status: a failed result holds a
        // single member, the error.
        EXPECT_EQ(value.Size(), 1u) << "the failure is the message alone";
    }
}

TEST_F(StructConversionTest, FirstFailureStopsLaterFields)
{
    BindingProperty input;
    input["count"].SetString("bad");
    // This text would convert without trouble, so an empty title afterwards proves that the walk
    // ended at count.
    input["title"].SetString("never read");
    Record record;
    BindingResult status;
    PropertyToStruct(status, &record, input, "<value>", record_, &registry_, 0);
    EXPECT_EQ(status.GetError(), "Value bad for 'count' of type int32 is in an incorrect format");
    EXPECT_EQ(record.title, "") << "title is registered after count";
}

TEST_F(StructConversionTest, WholeValueFailuresUseTheNamePassedIn)
{
    Record record;
    {
        BindingResult status;
        PropertyToStruct(status, &record, BindingProperty(), "<result>", record_, &registry_, 0);
        EXPECT_EQ(status.GetError(), "A value for '<result>' is required.");
    }
    {
        BindingProperty text;
        // Text that looks like JSON is not parsed here; a string is rejected as not being a
        // structure.
        text.SetString("{}");
        BindingResult status;
        PropertyToStruct(status, &record, text, "<value>", record_, &registry_, 0);
        EXPECT_EQ(status.GetError(),
                  "Couldn't assign value to '<value>' of type TestRecord because the input not a structure.");
    }
    {
        BindingProperty input;
        input["count"].SetSigned(1);
        BindingResult status;
        // The input is a proper structure, so the failure can come only from the null record. The
        // message therefore cannot name a type, unlike the one above.
        PropertyToStructFields(status, &record, input, "<value>", nullptr, &registry_, 0);
        EXPECT_EQ(status.GetError(), "Couldn't assign value to '<value>' because the input is an unregistered "
                                     "structure or not a structure at all.");
    }
    {
        BindingResult status;
        PropertyToStructFields(status, &record, BindingProperty(), "<value>", record_, &registry_, 0);
        EXPECT_EQ(status.GetError(),
                  "Couldn't assign value to '<value>' of type TestRecord because the input not a structure.")
            << "the fields walker itself does not ask for a value";
    }
    {
        BindingResult out;
        // The result already holds a value before the call, so this also checks that a failure
        // shows through when a result is reused.
        out.GetValue().SetSigned(3);
        NativeStructToProperty(out, &record, nullptr, &registry_);
        EXPECT_EQ(out.GetError(), "Couldn't convert native value because it's an unregistered structure.");
    }
}

TEST_F(StructConversionTest, MembersOfUnregisteredTypesFailToConvert)
{
    // Registered before Tier and Series exist: the members keep their codes with no record.
    BindingTypeRegistry registry;
    // A field looks up the record of its type while it is being registered. With neither type
    // known yet, both fields are stored without one.
    const BindingTypeRecord* orphan = registry.RegisterType<Orphan>("TestOrphan")
                                          .Field<Tier>("tier", offsetof(Orphan, tier))
                                          .Field<Series>("series", offsetof(Orphan, series))
                                          .GetRecord();
    // Registering the types now does not repair the fields already stored, as the two null checks
    // show. Moving these calls above the Orphan registration would defeat the test.
    Testing::RegisterTier(registry);
    Testing::RegisterSeries(registry);
    ASSERT_EQ(orphan->fields[0].type.record, nullptr);
    ASSERT_EQ(orphan->fields[1].type.record, nullptr);

    Orphan value;
    {
        BindingProperty input;
        // Only series is given. The equally unusable tier field is missing from the input, so it
        // is skipped and cannot cause the error.
        input["series"]["wins"].SetSigned(1);
        BindingResult status;
        PropertyToStruct(status, &value, input, "<value>", orphan, &registry, 0);
        EXPECT_EQ(status.GetError(), "Couldn't assign value to 'series' because the input is an unregistered "
                                     "structure or not a structure at all.");
    }
    {
        BindingProperty input;
        input["tier"].SetString("GOLD");
        BindingResult status;
        PropertyToStruct(status, &value, input, "<value>", orphan, &registry, 0);
        EXPECT_EQ(status.GetError(),
                  "Couldn't assign value to 'tier' of enum type because the enum type is unregistered.");
    }
    {
        // In this direction the message names neither field nor type, so it cannot tell which
        // member failed.
        BindingResult out;
        NativeStructToProperty(out, &value, orphan, &registry);
        EXPECT_EQ(out.GetError(), "Couldn't convert native value because it's an unregistered structure.");
    }
}

TEST(StructConversionFlags, RequiredFieldFailsWhenMissingOrEmpty)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* type = registry.RegisterType<Flagged>("TestFlagged")
                                        .Field<int32_t>("id", offsetof(Flagged, id), "", kBindingFieldRequired)
                                        .Field<std::string>("name", offsetof(Flagged, name))
                                        .GetRecord();
    // Runs the same check for both ways of lacking a value; an empty member does not satisfy the
    // requirement.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "present but empty" : "missing");
        BindingProperty input;
        input["name"].SetString("n");
        if (present) {
            input["id"];
        }
        Flagged value;
        BindingResult status;
        PropertyToStruct(status, &value, input, "<value>", type, &registry, 0);
        // The message names the enclosing value as its target and mentions 'id' only as the field
        // that is lacking.
        EXPECT_EQ(status.GetError(), "Couldn't assign value to '<value>' of type TestFlagged because the input "
                                     "structure doesn't have required field 'id'.");
    }
    BindingProperty input;
    // Now name is the missing one. It has no required flag, so the conversion succeeds.
    input["id"].SetSigned(7);
    Flagged value;
    BindingResult status;
    PropertyToStruct(status, &value, input, "<value>", type, &registry, 0);
    EXPECT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(value.id, 7);
}

TEST(StructConversionFlags, OmitZeroLeavesOutZeroValuesOfEveryKind)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* type = Testing::RegisterZeroes(registry);

    const Zeroes defaults;
    BindingResult zeroes;
    NativeStructToProperty(zeroes, &defaults, type, &registry);
    ASSERT_TRUE(zeroes.IsOk()) << zeroes.GetError();
    EXPECT_EQ(zeroes.GetValue().Size(), 1u) << "only the nested struct (two members) is not zero";
    EXPECT_TRUE(zeroes.GetValue().HasMember("series"));

    Zeroes set;
    set.flag = true;
    set.number = -1;
    set.count = 1;
    set.ratio = 0.5f;
    set.text = "t";
    set.value.SetStructure();
    set.value["k"];
    set.tier = Tier::Iron;
    set.list = {""};
    BindingResult full;
    NativeStructToProperty(full, &set, type, &registry);
    ASSERT_TRUE(full.IsOk()) << full.GetError();
    EXPECT_EQ(full.GetValue().Size(), 9u);

    Zeroes emptyStructure;
    emptyStructure.value.SetStructure();
    BindingResult structure;
    NativeStructToProperty(structure, &emptyStructure, type, &registry);
    EXPECT_FALSE(structure.GetValue().HasMember("value")) << "a structure of size 0 is zero";
}

TEST(StructConversionDuplicateNames, OneMemberOutAndBothFieldsIn)
{
    BindingTypeRegistry registry;
    // The registry accepts the same name twice and keeps both fields, told apart by their offsets.
    const BindingTypeRecord* type = registry.RegisterType<Testing::Twice>("TestTwice")
                                        .Field<int64_t>("shown", offsetof(Testing::Twice, shown))
                                        .Field<int64_t>("shown", offsetof(Testing::Twice, shownAgain))
                                        .GetRecord();
    Testing::Twice native;
    native.shown = 1;
    native.shownAgain = 2;
    BindingResult out;
    NativeStructToProperty(out, &native, type, &registry);
    ASSERT_TRUE(out.IsOk()) << out.GetError();
    EXPECT_EQ(out.GetValue().Size(), 1u);
    // The fields are written in registration order, first 1 and then 2, to the same member, so one
    // member holding 2 remains.
    EXPECT_EQ(out.GetValue().Find("shown").GetSigned(), 2) << "the second field overwrites the first";

    BindingProperty input;
    input["shown"].SetSigned(5);
    Testing::Twice back;
    BindingResult status;
    PropertyToStruct(status, &back, input, "<value>", type, &registry, 0);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(back.shown, 5);
    // Each field looks up its own name in the input, so the single 5 is read twice and lands in
    // both members.
    EXPECT_EQ(back.shownAgain, 5);
}

TEST(StructConversionFieldOrder, MembersComeOutInKeyOrderWhateverTheRegistrationOrder)
{
    using Testing::Scrambled;
    BindingTypeRegistry registry;
    const BindingTypeRecord* type =
        registry.RegisterType<Scrambled>("TestScrambled")
            .Field<int64_t>("zeta", offsetof(Scrambled, zeta))
            .Field<int64_t>("alpha", offsetof(Scrambled, alpha))
            .Field<int64_t>("mid", offsetof(Scrambled, mid))
            .Field<int64_t>("alpha", offsetof(Scrambled, alphaAgain))
            // A name is a key up to its first NUL, as any text of a value.
            .AddField(std::string_view("beta\0tail", 9), "", offsetof(Scrambled, cut), StaticTypeId<int64_t>(),
                      {BindingTypeCode::Int64}, nullptr, 0, std::make_unique<BindingConverter<int64_t>>(), false)
            .GetRecord();
    const Scrambled native{1, 2, 3, 4, 5};
    BindingResult out;
    NativeStructToProperty(out, &native, type, &registry);
    ASSERT_TRUE(out.IsOk()) << out.GetError();

    std::vector<std::string> keys;
    for (const BindingMember& member : Members(out.GetValue())) {
        keys.push_back(member.GetKey());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "beta", "mid", "zeta"}));
    BindingProperty expected;
    expected["zeta"].SetSigned(1);
    expected["mid"].SetSigned(3);
    expected["alpha"].SetSigned(4);  // the later field of the name
    expected["beta"].SetSigned(5);
    EXPECT_EQ(out.GetValue(), expected);

    Scrambled back;
    BindingResult status;
    PropertyToStruct(status, &back, out.GetValue(), "<value>", type, &registry, 0);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(back.zeta, 1);
    EXPECT_EQ(back.alpha, 4);
    EXPECT_EQ(back.mid, 3);
    EXPECT_EQ(back.alphaAgain, 4);
    EXPECT_EQ(back.cut, 5);
}

// A member converter of the registry's own kind (only FromProperty and ToProperty), as other code
// may attach through AddField: records the context it receives and fails on request.
class ProbeConverter final : public BindingConverter<> {
public:
    // Keeps a reference and not a copy, so the vector must outlive the converter and whatever owns
    // it.
    explicit ProbeConverter(std::vector<uintptr_t>& contexts) : contexts_(contexts) {}

    // target points at the field itself and is written as an int64_t, so this converter may be
    // attached only to fields of that type. The context is noted before the value is read.
    void FromProperty(BindingResult&, void* target, const BindingProperty& input, const char*,
                      const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t context) const override
    {
        contexts_.push_back(context);
        *static_cast<int64_t*>(target) = input.GetInt64();
    }
    void ToProperty(BindingResult& out, const void* value, const BindingTypeRecord*,
                    const BindingTypeRegistry*) const override
    {
        // The result may arrive with earlier content, so it is emptied before the value or the
        // error is written.
        out.Clear();
        const int64_t number = *static_cast<const int64_t*>(value);
        if (number < 0) {
            out.SetError("probe refuses negatives");
            return;
        }
        // Wraps the number in a structure, so 5 becomes {probe: 5}. A plain number would not show
        // that this converter ran instead of the built-in one.
        out.GetValue()["probe"].SetSigned(number);
    }

private:
    std::vector<uintptr_t>& contexts_;
};

class ProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // AddField attaches the converter by hand, where Field would pick one from the member's
        // type. Probed is registered before Holder so that the vector field finds its element's
        // record.
        registry_.RegisterType<Probed>("TestProbed")
            .AddField("value", "", offsetof(Probed, value), StaticTypeId<int64_t>(), {BindingTypeCode::Int64}, nullptr,
                      0, std::make_unique<ProbeConverter>(contexts_), false);
        // Offset 0 is right because list is the only member of Holder.
        holder_ = registry_.RegisterType<Holder>("TestHolder").Field<std::vector<Probed>>("list", 0).GetRecord();
    }

    // Declared before registry_ and so destroyed after it, since the converter given to the
    // registry refers to this vector.
    std::vector<uintptr_t> contexts_;
    BindingTypeRegistry registry_;
    const BindingTypeRecord* holder_ = nullptr;
};

TEST_F(ProbeTest, ContextReachesConvertersInsideVectorsOfStructs)
{
    BindingProperty input;
    input["list"].Append()["value"].SetSigned(1);
    input["list"].Append();  // empty: skipped
    input["list"].Append()["value"].SetSigned(3);
    Holder holder;
    BindingResult status;
    // The context is non-zero so that a converter called with a default of 0 instead would be
    // noticed.
    PropertyToStruct(status, &holder, input, "<value>", holder_, &registry_, 0xC0FFEE);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    // Two entries for three elements: the empty one never reaches the converter.
    EXPECT_EQ(contexts_, (std::vector<uintptr_t>{0xC0FFEE, 0xC0FFEE}));
    ASSERT_EQ(holder.list.size(), 3u);
    EXPECT_EQ(holder.list[0].value, 1);
    // The empty element still takes its place in the vector with its default value. Dropping it
    // would shift the 3 to index 1.
    EXPECT_EQ(holder.list[1].value, 0);
    EXPECT_EQ(holder.list[2].value, 3);
}

TEST_F(ProbeTest, ConvertersWithOnlyToPropertyNestAndCarryTheirFailureUp)
{
    Holder holder;
    holder.list = {{4}, {5}};
    BindingResult out;
    NativeStructToProperty(out, &holder, holder_, &registry_);
    ASSERT_TRUE(out.IsOk()) << out.GetError();
    // The path follows the nesting: the list member, its second element, that struct's value
    // field, and the structure the probe wrote around the 5.
    EXPECT_EQ(out.GetValue().Find("list").At(1).Find("value").Find("probe").GetSigned(), 5);

    // Only the middle element is refused. Its error must reach the outermost result although a
    // valid element follows it.
    holder.list = {{4}, {-1}, {6}};
    NativeStructToProperty(out, &holder, holder_, &registry_);
    ASSERT_FALSE(out.IsOk());
    EXPECT_EQ(out.GetError(), "probe refuses negatives");
    // out still held the successful list from the first call. Only the error may remain, with
    // neither the old elements nor the 4 converted before the failure.
    EXPECT_EQ(out.GetValue().Size(), 1u);
}

}  // namespace
}  // namespace Vorn

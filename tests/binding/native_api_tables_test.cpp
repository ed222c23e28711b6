/*
 * Checks the tables from which a host learns a registry's functions, types and events. The fixture
 * fills a registry, Build turns it into linked arrays kept by set_, and the tests read those
 * arrays back and compare kinds, offsets, names and order with what was registered. Texts in the
 * tables point into the registry's records, so the registry has to outlive them. A test that needs
 * other content changes the registry before it calls Build. Later tests pass hand-made lists, make
 * an allocation fail during a rebuild, or start from a registry that was only reset.
 */
#include "binding/native_api_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "binding/binding_function_builder.h"
#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"
#include "binding/native_test_support.h"
#include "binding/registry_test_support.h"

namespace Vorn {
namespace {

using Testing::Record;
using Testing::Series;

// Walks an array the way a host may: by count, checking that the links lead through the same
// elements in the same order and end with null.
template <typename Entry>
std::vector<const Entry*> WalkBoth(const Entry* first, uint32_t count)
{
    // Stepping with first + index needs the entries to lie next to each other in one array.
    std::vector<const Entry*> byCount;
    for (uint32_t index = 0; index < count; ++index) {
        byCount.push_back(first + index);
    }
    std::vector<const Entry*> byLinks;
    // With a count of zero the walk starts at null, so first is not followed. The size limit ends
    // a walk whose links form a ring: with a count of 2 it stops after 3 entries, and the
    // comparison fails instead of the test hanging.
    for (const Entry* entry = count != 0 ? first : nullptr; entry != nullptr && byLinks.size() <= count;
         entry = entry->next.Get()) {
        byLinks.push_back(entry);
    }
    EXPECT_EQ(byLinks, byCount) << "the links and the count disagree";
    return byCount;
}

// The map holds pointers into the tables, not copies of the entries, so these stay usable after
// the map is gone but not after the tables are.
template <typename Entry>
std::map<std::string, const Entry*> ByName(const Entry* first, uint32_t count)
{
    std::map<std::string, const Entry*> entries;
    for (const Entry* entry : WalkBoth(first, count)) {
        // A repeated name overwrites the earlier entry and leaves the map smaller than the count,
        // which the check below reports.
        entries[entry->name.Get()] = entry;
    }
    EXPECT_EQ(entries.size(), count) << "names repeat";
    return entries;
}

// Reads by count alone, so the array needs no terminating null and may itself be null when the
// count is zero.
std::vector<std::string> Tags(const char* const* tags, uint32_t count)
{
    std::vector<std::string> texts;
    for (uint32_t index = 0; index < count; ++index) {
        texts.emplace_back(tags[index]);
    }
    return texts;
}

// A small registry: an enum registered out of name order, two structs, a struct without fields,
// one function and two events.
class NativeApiTablesTest : public testing::Test {
protected:
    NativeApiTablesTest()
    {
        // Has to come first: TestSeries and TestTier are looked up by name further down.
        Testing::RegisterRecordTypes(registry_);
        registry_.RegisterType(8, "TestBare", Testing::kOtherIdentity, false)
            .SetDescription("no fields")
            .SetNameSpace("Test")
            .AddTags({"a", "b"});
        const BindingTypeRef stringOverride{BindingTypeCode::String};
        // The field is an Int32 in the native struct but carries a String override, so a test can
        // tell which of the two the table reports.
        registry_.RegisterType(4, "TestOverridden", Testing::kPointIdentity, false)
            .AddField("shown", "as text", 0, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, &stringOverride, 0,
                      nullptr, false);

        const BindingTypeRecord* series = registry_.FindTypeByName("TestSeries");
        const BindingTypeRecord* tier = registry_.FindTypeByName("TestTier");
        BindingFunctionRecord* function = registry_.AddFunction("GetSeries", 0);
        BindingFunctionBuilder builder(function, 0, false);
        // The second parameter gets a String override here and an Enum type from SetParameterType
        // below; the two differ so that the winner is visible in the table.
        builder.AddParameter("id", "the id").AddParameter("tier", "", &stringOverride).AddTags({"Plugins", "x"});
        BindingFunctionBuilder::SetParameterType(function, 0, {BindingTypeCode::UInt64}, false);
        // The last argument makes the parameter optional: the table is expected to show 0 for id
        // and 1 for tier.
        BindingFunctionBuilder::SetParameterType(function, 1, {BindingTypeCode::Enum, BindingTypeCode::None, tier},
                                                 true);
        // The return type and the async result type differ on purpose of the checks: a struct
        // reads as kind 17, a vector of structs as kind 15 with element kind 17. Both refer to the
        // same record, so the kind is what tells them apart.
        function->returnType = {BindingTypeCode::Struct, BindingTypeCode::None, series};
        function->asyncResultType = {BindingTypeCode::Vector, BindingTypeCode::Struct, series};
        function->async = true;
        function->threadSafe = true;
        function->nameSpace = "Leagues";
        function->description = "Gets series";
        function->help = "help text";

        registry_.FindOrCreateEvent("OnSeries", series).SetDescription("changed").AddTag("events");
        // An event with a null payload record is valid and is listed like the others.
        registry_.AddEvent("OnNothing", nullptr);
    }

    // The result refers to tables inside set_, so a later successful build into set_ changes what
    // an earlier reference shows.
    const NativeApiTables& Build() { return BuildNativeApiHelp(set_, registry_); }

    BindingTypeRegistry registry_;
    NativeApiTableSet set_;
};

TEST_F(NativeApiTablesTest, EveryArrayIsWalkableByCountAndByLinks)
{
    const NativeApiTables& tables = Build();
    EXPECT_EQ(tables.functionCount.Get(), 1u);
    // TestRecord, TestSeries and TestTier come from RegisterRecordTypes; TestBare and
    // TestOverridden are added by the fixture.
    EXPECT_EQ(tables.typeCount.Get(), 5u);
    EXPECT_EQ(tables.eventCount.Get(), 2u);
    WalkBoth(tables.functions.Get(), tables.functionCount.Get());
    for (const NativeTypeInfo* type : WalkBoth(tables.types.Get(), tables.typeCount.Get())) {
        // Fields and enumerators share one count, which belongs to whichever array is not null.
        // TestTier has a count of 5 and null fields, so using its count without this check would
        // walk from a null pointer.
        WalkBoth(type->fields.Get(), type->fields.Get() != nullptr ? type->count.Get() : 0);
        WalkBoth(type->enumValues.Get(), type->enumValues.Get() != nullptr ? type->count.Get() : 0);
    }
    WalkBoth(tables.events.Get(), tables.eventCount.Get());
    EXPECT_EQ(&set_.GetTables(), &tables);
}

TEST_F(NativeApiTablesTest, StructsReportTheirNativeSizeAndMemberOffsets)
{
    const NativeApiTables& tables = Build();
    auto types = ByName(tables.types.Get(), tables.typeCount.Get());
    const NativeTypeInfo* record = types.at("TestRecord");
    EXPECT_EQ(record->size.Get(), sizeof(Record));
    EXPECT_EQ(record->enumValues.Get(), nullptr);
    // Stops the test here on a mismatch, because the loop below indexes all 14 entries directly.
    ASSERT_EQ(record->count.Get(), 14u);
    const NativeFieldInfo* fields = record->fields.Get();
    // Offsets come from offsetof, so they follow the compiler's padding. A vector has kind 15 and
    // describes its elements in elementKind: history is 15 with 17 and names TestSeries, the
    // struct it contains, while tags is 15 with 12 and has no record to name.
    const struct {
        const char* name;
        size_t offset;
        uint32_t kind;
        uint32_t elementKind;
        const char* typeName;
    } expected[] = {
        {"active", offsetof(Record, active), 1, 0, ""},
        {"count", offsetof(Record, count), 6, 0, ""},
        {"small", offsetof(Record, small), 7, 0, ""},
        {"big", offsetof(Record, big), 8, 0, ""},
        {"huge", offsetof(Record, huge), 9, 0, ""},
        {"ratio", offsetof(Record, ratio), 10, 0, ""},
        {"title", offsetof(Record, title), 12, 0, ""},
        {"extra", offsetof(Record, extra), 13, 0, ""},
        {"tier", offsetof(Record, tier), 16, 0, "TestTier"},
        {"series", offsetof(Record, series), 17, 0, "TestSeries"},
        {"history", offsetof(Record, history), 15, 17, "TestSeries"},
        {"tiers", offsetof(Record, tiers), 15, 16, "TestTier"},
        {"tags", offsetof(Record, tags), 15, 12, ""},
        {"items", offsetof(Record, items), 15, 13, ""},
    };
    // Compares by position, so the order of the fields is checked along with their content.
    for (size_t index = 0; index < std::size(expected); ++index) {
        const NativeFieldInfo& field = fields[index];
        EXPECT_STREQ(field.name.Get(), expected[index].name);
        EXPECT_EQ(field.offset.Get(), expected[index].offset) << expected[index].name;
        EXPECT_EQ(field.kind.Get(), expected[index].kind) << expected[index].name;
        EXPECT_EQ(field.elementKind.Get(), expected[index].elementKind) << expected[index].name;
        EXPECT_STREQ(field.typeName.Get(), expected[index].typeName) << expected[index].name;
        EXPECT_STREQ(field.description.Get(), "");
        EXPECT_EQ(field.flags, 0);
    }
    EXPECT_EQ(types.at("TestSeries")->size.Get(), sizeof(Series));
}

TEST_F(NativeApiTablesTest, AFieldReportsItsOverrideType)
{
    const NativeApiTables& tables = Build();
    // The map is a temporary, but the pointer is copied out before it goes, and it leads into the
    // tables rather than into the map.
    const NativeTypeInfo* type = ByName(tables.types.Get(), tables.typeCount.Get()).at("TestOverridden");
    ASSERT_EQ(type->count.Get(), 1u);
    EXPECT_EQ(type->fields.Get()->kind.Get(), 12u);
    EXPECT_STREQ(type->fields.Get()->description.Get(), "as text");
}

TEST_F(NativeApiTablesTest, EnumeratorsAreSortedByName)
{
    const NativeApiTables& tables = Build();
    const NativeTypeInfo* tier = ByName(tables.types.Get(), tables.typeCount.Get()).at("TestTier");
    EXPECT_EQ(tier->fields.Get(), nullptr);
    EXPECT_EQ(tier->size.Get(), sizeof(Testing::Tier));
    const std::vector<const NativeEnumValueInfo*> values = WalkBoth(tier->enumValues.Get(), tier->count.Get());
    std::vector<std::pair<std::string, int32_t>> seen;
    for (const NativeEnumValueInfo* value : values) {
        seen.emplace_back(value->name.Get(), value->value.Get());
    }
    // The values run 3, 1, -2, 4, 0, so this order can only come from sorting by name; the -2 also
    // shows that negative values keep their sign.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"GOLD", 3}, {"IRON", 1}, {"NEGATIVE", -2}, {"PLATINUM", 4}, {"Unranked", 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(NativeApiTablesTest, AStructWithoutFieldsListsNoEnumerators)
{
    const NativeApiTables& tables = Build();
    const NativeTypeInfo* bare = ByName(tables.types.Get(), tables.typeCount.Get()).at("TestBare");
    EXPECT_EQ(bare->size.Get(), 8u);
    EXPECT_EQ(bare->fields.Get(), nullptr);
    // A null fields pointer alone does not mean an empty type, since enums have one too; here the
    // count is zero as well.
    EXPECT_EQ(bare->count.Get(), 0u);
    EXPECT_STREQ(bare->description.Get(), "no fields");
    EXPECT_STREQ(bare->nameSpace.Get(), "Test");
    EXPECT_EQ(Tags(bare->tags.Get(), bare->tagCount.Get()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(NativeApiTablesTest, FunctionsCarryArgumentsReturnTypesAndTags)
{
    const NativeApiTables& tables = Build();
    const NativeFunctionInfo* function = tables.functions.Get();
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->name.Get(), "GetSeries");
    EXPECT_STREQ(function->nameSpace.Get(), "Leagues");
    EXPECT_EQ(function->reserved.Get(), nullptr);
    EXPECT_EQ(function->hostContext.Get(), nullptr);
    EXPECT_STREQ(function->description.Get(), "Gets series");
    EXPECT_STREQ(function->help.Get(), "help text");
    EXPECT_EQ(function->threadSafe, 1);
    // The async result type is what the host is told; the async name is the return type's record.
    EXPECT_EQ(function->returnKind.Get(), 15u);
    // Only the async result has an element kind; the plain return type would give 0 here.
    EXPECT_EQ(function->returnElementKind.Get(), 17u);
    EXPECT_STREQ(function->returnTypeName.Get(), "TestSeries");
    EXPECT_STREQ(function->asyncTypeName.Get(), "TestSeries");
    EXPECT_EQ(Tags(function->tags.Get(), function->tagCount.Get()), (std::vector<std::string>{"Plugins", "x"}));

    const std::vector<const NativeArgumentInfo*> arguments =
        WalkBoth(function->arguments.Get(), function->argumentCount.Get());
    // Both arguments are indexed below, so a wrong count has to end the test first.
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_STREQ(arguments[0]->name.Get(), "id");
    EXPECT_STREQ(arguments[0]->description.Get(), "the id");
    EXPECT_EQ(arguments[0]->kind.Get(), 9u);
    EXPECT_STREQ(arguments[0]->typeName.Get(), "");
    EXPECT_EQ(arguments[0]->optional, 0);
    EXPECT_STREQ(arguments[1]->name.Get(), "tier");
    EXPECT_EQ(arguments[1]->kind.Get(), 12u) << "the override type stands over the signature's";
    EXPECT_STREQ(arguments[1]->typeName.Get(), "");
    EXPECT_EQ(arguments[1]->optional, 1);
    // The lookup returns the very entry in the table, not a copy of it.
    EXPECT_EQ(set_.FindFunction("GetSeries"), function);
    // One letter short of a registered name: a lookup that accepted a prefix would find GetSeries.
    EXPECT_EQ(set_.FindFunction("GetSerie"), nullptr);
}

TEST_F(NativeApiTablesTest, ASynchronousFunctionReportsItsReturnTypeAndNoAsyncName)
{
    BindingFunctionRecord* function = registry_.FindFunction("GetSeries");
    function->async = false;
    // Both the flag and the type are cleared before Build, so the tables are made from a function
    // that is synchronous throughout. The return kind then falls back from the vector's 15 to the
    // struct's 17.
    function->asyncResultType = {};
    const NativeApiTables& tables = Build();
    EXPECT_EQ(tables.functions.Get()->returnKind.Get(), 17u);
    EXPECT_EQ(tables.functions.Get()->returnElementKind.Get(), 0u);
    EXPECT_STREQ(tables.functions.Get()->returnTypeName.Get(), "TestSeries");
    EXPECT_STREQ(tables.functions.Get()->asyncTypeName.Get(), "");
}

TEST_F(NativeApiTablesTest, EventsNameTheirPayloadTypeOrNothing)
{
    const NativeApiTables& tables = Build();
    auto events = ByName(tables.events.Get(), tables.eventCount.Get());
    const NativeEventInfo* series = events.at("OnSeries");
    EXPECT_STREQ(series->payloadTypeName.Get(), "TestSeries");
    EXPECT_STREQ(series->description.Get(), "changed");
    EXPECT_EQ(Tags(series->tags.Get(), series->tagCount.Get()), (std::vector<std::string>{"events"}));
    const NativeEventInfo* nothing = events.at("OnNothing");
    // A host can read the payload name without testing for null, even for an event that has no
    // payload.
    ASSERT_NE(nothing->payloadTypeName.Get(), nullptr);
    EXPECT_STREQ(nothing->payloadTypeName.Get(), "");
    EXPECT_EQ(nothing->tagCount.Get(), 0u);
}

TEST_F(NativeApiTablesTest, TextsPointIntoTheRegistrysRecords)
{
    const NativeApiTables& tables = Build();
    const BindingTypeRecord* series = registry_.FindTypeByName("TestSeries");
    const NativeTypeInfo* info = ByName(tables.types.Get(), tables.typeCount.Get()).at("TestSeries");
    // Compares addresses, not characters: an equal text stored elsewhere would fail. Changing or
    // removing a record can therefore leave the tables pointing at stale text.
    EXPECT_EQ(info->name.Get(), series->name.c_str());
    EXPECT_EQ(info->fields.Get()->name.Get(), series->fields[0].name.c_str());
}

TEST_F(NativeApiTablesTest, ArraysFollowTheOrderOfTheListsGiven)
{
    const BindingTypeRecord* tier = registry_.FindTypeByName("TestTier");
    const BindingTypeRecord* series = registry_.FindTypeByName("TestSeries");
    const BindingTypeRecord* bare = registry_.FindTypeByName("TestBare");
    // The null is skipped, so four pointers give three entries, and the links must close over the
    // gap. The order given is neither alphabetical nor that of registration, which shows that the
    // build does not sort the list.
    const std::vector<const BindingTypeRecord*> types = {series, nullptr, bare, tier};
    const NativeApiTables& tables = BuildNativeApiHelp(set_, {}, types, {});
    const std::vector<const NativeTypeInfo*> entries = WalkBoth(tables.types.Get(), tables.typeCount.Get());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[0]->name.Get(), "TestSeries");
    EXPECT_STREQ(entries[1]->name.Get(), "TestBare");
    EXPECT_STREQ(entries[2]->name.Get(), "TestTier");
    // An empty list yields a null array with a count of zero.
    EXPECT_EQ(tables.functions.Get(), nullptr);
    EXPECT_EQ(tables.functionCount.Get(), 0u);
    EXPECT_EQ(tables.events.Get(), nullptr);
}

TEST_F(NativeApiTablesTest, AFailedRebuildKeepsTheEarlierTables)
{
    const NativeApiTables& tables = Build();
    const NativeTypeInfo* firstTypes = tables.types.Get();
    const uint32_t typeCount = tables.typeCount.Get();
    // The snapshots are taken before the failing allocator is installed, so only the build itself
    // runs under it.
    const std::vector<const BindingFunctionRecord*> functions = registry_.SnapshotFunctions();
    const std::vector<const BindingTypeRecord*> types = registry_.SnapshotTypes();
    const std::vector<const BindingEventRecord*> events = registry_.SnapshotEvents();
    // The outcome is kept in a flag and asserted after the inner block, once the previous hooks
    // are back, because reporting a failed assertion may allocate.
    bool threw = false;
    {
        // Counting starts at 0, so two allocations succeed and the third fails, which interrupts
        // the build partway.
        Testing::FailingAllocation failing(2);
        try {
            BuildNativeApiHelp(set_, functions, types, events);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    ASSERT_TRUE(threw);
    // The same address as before shows that the old arrays were left in place, not rebuilt with
    // equal content; the walk below reads them to show they are still intact.
    EXPECT_EQ(set_.GetTables().types.Get(), firstTypes);
    EXPECT_EQ(set_.GetTables().typeCount.Get(), typeCount);
    WalkBoth(set_.GetTables().types.Get(), set_.GetTables().typeCount.Get());
}

TEST(NativeApiTablesBuiltinsTest, AResetRegistryHandsOverItsBuiltInTypesAndEvents)
{
    BindingTypeRegistry registry;
    registry.Reset();
    NativeApiTableSet set;
    const NativeApiTables& tables = BuildNativeApiHelp(set, registry);
    // Compared with the registry's own snapshot, so adding a built-in type does not break this
    // check.
    EXPECT_EQ(tables.typeCount.Get(), registry.SnapshotTypes().size());
    EXPECT_GT(tables.typeCount.Get(), 0u);
    auto events = ByName(tables.events.Get(), tables.eventCount.Get());
    EXPECT_EQ(events.count("OnCallback"), 1u);
    auto types = ByName(tables.types.Get(), tables.typeCount.Get());
    ASSERT_EQ(types.count("BindingAsyncState"), 1u);
    EXPECT_EQ(types.at("BindingAsyncState")->fields.Get(), nullptr);
    // Null fields with a count of 6 mean that the count refers to enumerators.
    EXPECT_EQ(types.at("BindingAsyncState")->count.Get(), 6u);
}

TEST(NativeTypeKindTest, PassesTheCodesOneToNineteenAndZeroesTheRest)
{
    EXPECT_EQ(ToNativeTypeKind(BindingTypeCode::None), 0u);
    for (uint32_t code = 1; code <= 19; ++code) {
        EXPECT_EQ(ToNativeTypeKind(static_cast<BindingTypeCode>(code)), code);
    }
    // 20 is the first code past the accepted range and the next one is the largest 32-bit value,
    // so both ends of the rejected range are covered.
    EXPECT_EQ(ToNativeTypeKind(static_cast<BindingTypeCode>(20)), 0u);
    EXPECT_EQ(ToNativeTypeKind(static_cast<BindingTypeCode>(0xFFFFFFFFu)), 0u);
}

}  // namespace
}  // namespace Vorn

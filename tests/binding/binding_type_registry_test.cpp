/*
 * Checks the registry that owns type, function and event records and finds them again by name, and
 * types also by id. Registering a type or event returns a builder: a live one for a new name, an
 * inert one on the existing record for a name already taken, so the first definition stands. The
 * id index works the other way round, and the latest type with an id takes it over. Reset marks
 * the registry as built and adds the built-in types, and Clear acts on a built registry alone, so
 * the lifecycle tests depend on the order of these calls.
 */
#include "binding/binding_type_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "binding/binding_help_format.h"
#include "binding/registry_test_support.h"

namespace Vorn {
namespace {

using Testing::kColorIdentity;
using Testing::kOtherIdentity;
using Testing::kPointIdentity;
using Testing::MakeCountingConverter;

// Works for type, function and event records alike, since each has a name. The set makes
// comparisons independent of snapshot order, but it also hides duplicates, so tests that care
// check the size separately. The names are copied and stay usable after the records are gone.
template <typename Record>
std::set<std::string> NamesOf(const std::vector<const Record*>& records)
{
    std::set<std::string> names;
    for (const Record* record : records) {
        names.insert(record->name);
    }
    return names;
}

TEST(BindingTypeRegistryTypes, RegisterTypeCreatesARecordFoundByIdAndByName)
{
    BindingTypeRegistry registry;
    BindingTypeBuilder builder = registry.RegisterType(24, "Point", kPointIdentity, false);
    ASSERT_NE(builder.GetRecord(), nullptr);
    EXPECT_FALSE(builder.Existed());
    EXPECT_EQ(builder.GetRegistry(), &registry);

    const BindingTypeRecord* record = builder.GetRecord();
    EXPECT_EQ(record->nativeSize, 24u);
    EXPECT_FALSE(record->isEnum);
    EXPECT_EQ(record->name, "Point");
    EXPECT_EQ(record->typeId, kPointIdentity.GetId());
    EXPECT_EQ(record->identity.GetId(), kPointIdentity.GetId());
    EXPECT_EQ(record->registry, &registry);
    EXPECT_TRUE(record->nameSpace.empty());
    EXPECT_TRUE(record->description.empty());
    EXPECT_TRUE(record->tags.empty());
    EXPECT_TRUE(record->fields.empty());
    EXPECT_TRUE(record->enumerators.empty());

    EXPECT_EQ(registry.FindType(kPointIdentity.GetId()), record);
    EXPECT_EQ(registry.FindTypeByName("Point"), record);
    // The view covers the first five characters of "PointX" and is not terminated there. A lookup
    // that treated it as a C string would search for "PointX" and find nothing.
    EXPECT_EQ(registry.FindTypeByName(std::string_view("PointX", 5)), record) << "lookup by a view of the name";
}

TEST(BindingTypeRegistryTypes, LookupsOfUnknownTypesGiveNull)
{
    BindingTypeRegistry registry;
    registry.RegisterType(4, "Color", kColorIdentity, true);
    EXPECT_EQ(registry.FindType(kPointIdentity.GetId()), nullptr);
    EXPECT_EQ(registry.FindTypeByName("color"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(registry.FindTypeByName(""), nullptr);
    // An unknown id and a null registry both give a null record, so callers need a single check
    // for either case.
    EXPECT_EQ(GetTypeRecord(kPointIdentity, &registry), nullptr);
    EXPECT_EQ(GetTypeRecord(kColorIdentity, nullptr), nullptr);
}

TEST(BindingTypeRegistryTypes, TheRecordKeepsItsOwnCopyOfAnIdentityBuiltOnTheSpot)
{
    BindingTypeRegistry registry;
    {
        // This identity is gone before the record is read below. A record that kept a pointer or
        // reference to it would be left dangling.
        const StaticTypeInfo onTheSpot(0x02F0EC2D);
        registry.RegisterType(24, "VectorOfPoint", onTheSpot, false);
    }
    const BindingTypeRecord* record = registry.FindTypeByName("VectorOfPoint");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->identity.GetName(), "#02F0EC2D");
    EXPECT_EQ(record->identity.GetId(), 0x02F0EC2Du);
}

TEST(BindingTypeRegistryTypes, IdentitiesBuiltOnTheSpotFindTheSameRecordAsTheAccessor)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* record = registry.RegisterType<int64_t>("Int64Alias").GetRecord();
    // Identities are matched by the value of their id, not by address or by name, so one made from
    // the bare number leads to the same record as those from the accessors.
    EXPECT_EQ(GetTypeRecord(StaticTypeInfo(StaticTypeId<int64_t>().GetId()), &registry), record);
    EXPECT_EQ(GetTypeRecord(StaticTypeId<int64_t>(), &registry), record);
    EXPECT_EQ(GetTypeRecord(StaticTypeIdNamed<int64_t>(), &registry), record);
}

TEST(BindingTypeRegistryTypes, RegisterTypeOfTTakesItsSizeIdentityAndEnumFlag)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* number = registry.RegisterType<uint64_t>("Number").GetRecord();
    EXPECT_EQ(number->nativeSize, sizeof(uint64_t));
    EXPECT_EQ(number->typeId, StaticTypeId<uint64_t>().GetId());
    EXPECT_FALSE(number->isEnum);

    // The template works out size and enum flag from the type itself. An integer gave a plain type
    // above, and an enum must set the flag without the caller saying so.
    const BindingTypeRecord* format = registry.RegisterType<BindingHelpFormat>("Format").GetRecord();
    EXPECT_EQ(format->nativeSize, sizeof(BindingHelpFormat));
    EXPECT_TRUE(format->isEnum);
}

TEST(BindingTypeRegistryTypes, FirstDefinitionStands)
{
    int firstConverters = 0;
    int secondConverters = 0;
    BindingTypeRegistry registry;
    BindingTypeBuilder first = registry.RegisterType(16, "A", kPointIdentity, false);
    first.SetDescription("first")
        .SetNameSpace("ns")
        .AddTag("t1")
        .AddField("x", "", 0, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr, 0,
                  MakeCountingConverter(firstConverters), false)
        .AddField("y", "", 4, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr, 0,
                  MakeCountingConverter(firstConverters), false);

    // Size, identity and enum flag all differ from the first call while the name is the same. None
    // of them may reach the record, and the checks below go through each in turn.
    BindingTypeBuilder second = registry.RegisterType(99, "A", kOtherIdentity, true);
    EXPECT_TRUE(second.Existed());
    EXPECT_TRUE(second.IsInert());
    EXPECT_EQ(second.GetRecord(), first.GetRecord()) << "the inert builder stands on the existing record";
    second.SetDescription("second")
        .SetNameSpace("other")
        .AddTag("t2")
        .AddTags({"t3", ""})
        .AddField("z", "", 8, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr, 0,
                  MakeCountingConverter(secondConverters), false)
        .AddEnumValue("E", 1);
    // The inert builder still receives ownership of the converter, so it has to free it when it
    // refuses the field.
    EXPECT_EQ(secondConverters, 1) << "the dropped field's converter is freed at once";

    const BindingTypeRecord* record = registry.FindTypeByName("A");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nativeSize, 16u);
    EXPECT_FALSE(record->isEnum);
    EXPECT_EQ(record->typeId, kPointIdentity.GetId());
    EXPECT_EQ(record->description, "first");
    EXPECT_EQ(record->nameSpace, "ns");
    EXPECT_EQ(record->tags, std::vector<std::string>{"t1"});
    ASSERT_EQ(record->fields.size(), 2u);
    EXPECT_EQ(record->fields[0].name, "x");
    EXPECT_EQ(record->fields[1].name, "y");
    EXPECT_TRUE(record->enumerators.empty());
    EXPECT_EQ(registry.FindType(kOtherIdentity.GetId()), nullptr) << "an inert registration indexes nothing";
    EXPECT_EQ(registry.SnapshotTypes().size(), 1u);
}

TEST(BindingTypeRegistryTypes, FirstEnumDefinitionStands)
{
    BindingTypeRegistry registry;
    registry.RegisterType(4, "Color", kColorIdentity, true).AddEnumValue("Red", 1).AddEnumValue("Blue", 2);
    // A live builder would overwrite "Red" with 7. This one is inert because the name "Color" is
    // taken, so "Red" stays 1 and "Green" is not added.
    registry.RegisterType(4, "Color", kColorIdentity, true).AddEnumValue("Green", 3).AddEnumValue("Red", 7);

    const BindingTypeRecord* record = registry.FindTypeByName("Color");
    ASSERT_EQ(record->enumerators.size(), 2u);
    EXPECT_EQ(record->FindEnumerator("Red")->value, 1);
    EXPECT_EQ(record->FindEnumerator("Green"), nullptr);
}

TEST(BindingTypeRegistryTypes, ALaterNameWithTheSameIdentityTakesOverTheId)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* earlier = registry.RegisterType(8, "Early", kPointIdentity, false).GetRecord();
    // A new name with a known identity is not a repeated registration: it creates a second record.
    // The id can lead to one record, and the later one gets it.
    const BindingTypeRecord* later = registry.RegisterType(8, "Late", kPointIdentity, false).GetRecord();
    ASSERT_NE(earlier, later);
    EXPECT_EQ(GetTypeRecord(kPointIdentity, &registry), later);
    EXPECT_EQ(registry.FindTypeByName("Early"), earlier) << "the earlier type is still found by name";
    EXPECT_EQ(NamesOf(registry.SnapshotTypes()), (std::set<std::string>{"Early", "Late"}));
}

TEST(BindingTypeRegistryTypes, TheVoidIdentityIsNeverIndexed)
{
    BindingTypeRegistry registry;
    // Registered first so that the void registrations below have an existing id entry which they
    // could disturb.
    const BindingTypeRecord* indexed = registry.RegisterType(4, "Indexed", kPointIdentity, false).GetRecord();
    const BindingTypeRecord* voidType = registry.RegisterType(0, "Nothing", StaticTypeId<void>(), false).GetRecord();
    // The same id as void, but built from the number. The exception must depend on the id, not on
    // which object carries it.
    registry.RegisterType(0, "AlsoNothing", StaticTypeInfo(0x1BE7EF8E), false);

    ASSERT_NE(voidType, nullptr);
    EXPECT_EQ(voidType->typeId, 0x1BE7EF8Eu);
    EXPECT_EQ(registry.FindType(0x1BE7EF8E), nullptr);
    EXPECT_EQ(GetTypeRecord(StaticTypeId<void>(), &registry), nullptr);
    // An id that is not indexed resolves to an unset reference, so void never appears as a struct
    // type even though a record with that identity exists under its name.
    EXPECT_FALSE(ResolveTypeReference(StaticTypeId<void>(), &registry).IsSet());
    EXPECT_EQ(registry.FindTypeByName("Nothing"), voidType);
    EXPECT_NE(registry.FindTypeByName("AlsoNothing"), nullptr);
    EXPECT_EQ(registry.FindType(kPointIdentity.GetId()), indexed) << "other ids are untouched";
}

TEST(BindingTypeRegistryTypes, ResolveTypeReferenceByKind)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* point = registry.RegisterType(8, "Point", kPointIdentity, false).GetRecord();
    const BindingTypeRecord* color = registry.RegisterType(4, "Color", kColorIdentity, true).GetRecord();

    // The record's enum flag picks the code: Struct for Point and Enum for Color. The reference
    // also carries the record, so a user of it needs no second lookup.
    EXPECT_EQ(ResolveTypeReference(kPointIdentity, &registry),
              (BindingTypeRef{BindingTypeCode::Struct, BindingTypeCode::None, point}));
    EXPECT_EQ(ResolveTypeReference(kColorIdentity, &registry),
              (BindingTypeRef{BindingTypeCode::Enum, BindingTypeCode::None, color}));
    // A failed resolution leaves both the code and the record empty, so testing either one is
    // enough.
    const BindingTypeRef unknown = ResolveTypeReference(kOtherIdentity, &registry);
    EXPECT_EQ(unknown.code, BindingTypeCode::None);
    EXPECT_EQ(unknown.record, nullptr);
    EXPECT_FALSE(ResolveTypeReference(kPointIdentity, nullptr).IsSet());
}

TEST(BindingTypeRegistryEnums, GetEnumValueNameGivesTheFirstNameInByteOrder)
{
    BindingTypeRegistry registry;
    // Values 1 and 2 each have two names, added so that the expected one comes second. A search in
    // the order of registration would return "B" and "a" instead of "A" and "Z".
    registry.RegisterType(4, "Color", kColorIdentity, true)
        .AddEnumValue("B", 1)
        .AddEnumValue("A", 1)
        .AddEnumValue("a", 2)
        .AddEnumValue("Z", 2)
        .AddEnumValue("Negative", -5);
    registry.RegisterType(8, "Point", kPointIdentity, false);

    struct Case {
        uint32_t typeId;
        int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {kColorIdentity.GetId(), 1, "A"},
        {kColorIdentity.GetId(), 2, "Z"},  // upper case sorts before lower case
        {kColorIdentity.GetId(), -5, "Negative"},
        {kColorIdentity.GetId(), 3, nullptr},
        {kPointIdentity.GetId(), 1, nullptr},  // a struct has no enumerators
        {kOtherIdentity.GetId(), 1, nullptr},  // not registered
        {StaticTypeId<void>().GetId(), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.typeId << " value " << std::dec << c.value);
        // Null stands for no match, whether the value is unknown, the type has no enumerators or
        // the id is not indexed.
        const char* name = registry.GetEnumValueName(c.typeId, c.value);
        if (c.expected == nullptr) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.expected);
        }
    }
}

TEST(BindingTypeRegistryEvents, FirstEventDefinitionStands)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* point = registry.RegisterType(8, "Point", kPointIdentity, false).GetRecord();
    const BindingTypeRecord* color = registry.RegisterType(4, "Color", kColorIdentity, true).GetRecord();

    BindingEventBuilder first = registry.FindOrCreateEvent("OnPoint", point);
    EXPECT_FALSE(first.Existed());
    first.SetDescription("Fired for points.").SetNameSpace("ns").AddTag("t1").AddTag("");

    // The payload type passed here differs from the first one and must be ignored, just like the
    // setters called on the inert builder afterwards.
    BindingEventBuilder second = registry.FindOrCreateEvent("OnPoint", color);
    EXPECT_TRUE(second.Existed());
    EXPECT_EQ(second.GetRecord(), first.GetRecord());
    second.SetDescription("other").SetNameSpace("other").AddTag("t2").AddTags({"t3"});

    const BindingEventRecord* record = registry.FindEvent("OnPoint");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "OnPoint");
    EXPECT_EQ(record->payloadType, point);
    EXPECT_EQ(record->description, "Fired for points.");
    EXPECT_EQ(record->nameSpace, "ns");
    EXPECT_EQ(record->tags, std::vector<std::string>{"t1"}) << "AddTag skips an empty text";

    // AddEvent returns the record directly and not a builder, so a caller cannot tell from the
    // result whether the event was new.
    EXPECT_EQ(registry.AddEvent("OnPoint", color), record) << "AddEvent leaves an existing event as it is";
    EXPECT_EQ(record->payloadType, point);
    EXPECT_EQ(registry.SnapshotEvents().size(), 1u);
}

TEST(BindingTypeRegistryEvents, AddTagsOfAnEventKeepsEmptyTexts)
{
    BindingTypeRegistry registry;
    // The empty text in the middle shows that a list is stored unchanged, while AddTag drops an
    // empty text.
    const std::vector<std::string> tags{"a", "", "b"};
    registry.FindOrCreateEvent("OnTags", nullptr).AddTags(tags);
    EXPECT_EQ(registry.FindEvent("OnTags")->tags, tags);
}

TEST(BindingTypeRegistryEvents, AddFindAndRemoveEvents)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* point = registry.RegisterType(8, "Point", kPointIdentity, false).GetRecord();
    BindingEventRecord* added = registry.AddEvent("OnAdded", point);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->payloadType, point);
    EXPECT_EQ(registry.FindEvent("OnAdded"), added);
    EXPECT_EQ(registry.FindEvent("OnMissing"), nullptr);

    // The return value tells whether there was something to remove, so an unknown name, or a
    // second removal of the same one, gives false and is no error.
    EXPECT_FALSE(registry.RemoveEvent("OnMissing"));
    EXPECT_TRUE(registry.RemoveEvent("OnAdded"));
    EXPECT_EQ(registry.FindEvent("OnAdded"), nullptr);
    EXPECT_FALSE(registry.RemoveEvent("OnAdded"));
    // If the removal had left the name behind, this call would return an inert builder on a stale
    // entry.
    EXPECT_FALSE(registry.FindOrCreateEvent("OnAdded", nullptr).Existed()) << "a removed name can be registered again";
}

TEST(BindingTypeRegistrySnapshots, ListTheIndexedRecords)
{
    BindingTypeRegistry registry;
    registry.RegisterType(8, "Point", kPointIdentity, false);
    registry.RegisterType(4, "Color", kColorIdentity, true);
    // Void has no entry by id, yet it must be listed, so the snapshot has to follow the types
    // known by name.
    registry.RegisterType(0, "Nothing", StaticTypeId<void>(), false);
    registry.AddFunction("F", 0);
    registry.AddFunction("G", 1);
    registry.AddFunction("G", 2);                 // displaces the first G
    registry.AddFunction("Standalone", 0, true);  // never indexed
    registry.FindOrCreateEvent("OnX", nullptr);
    registry.FindOrCreateEvent("OnY", nullptr);

    EXPECT_EQ(NamesOf(registry.SnapshotTypes()), (std::set<std::string>{"Point", "Color", "Nothing"}));
    const auto functions = registry.SnapshotFunctions();
    // Four functions were added, but the displaced G and the standalone one are not in the index,
    // which leaves F and the later G. The count is checked here because the set of names would
    // hide a second G.
    EXPECT_EQ(functions.size(), 2u);
    EXPECT_EQ(NamesOf(functions), (std::set<std::string>{"F", "G"}));
    for (const BindingFunctionRecord* function : functions) {
        if (function->name == "G") {
            EXPECT_EQ(function->parameters.size(), 2u) << "the later G is indexed";
        }
    }
    EXPECT_EQ(NamesOf(registry.SnapshotEvents()), (std::set<std::string>{"OnX", "OnY"}));
}

TEST(BindingTypeRegistrySnapshots, AreCopiesThatLaterRegistrationsLeaveAlone)
{
    BindingTypeRegistry registry;
    registry.RegisterType(8, "Point", kPointIdentity, false);
    // The snapshot is a separate list of pointers. It does not grow with the registry, and the
    // records it points to still belong to the registry.
    const auto before = registry.SnapshotTypes();
    registry.RegisterType(4, "Color", kColorIdentity, true);
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(registry.SnapshotTypes().size(), 2u);
}

TEST(BindingTypeRegistryLifecycle, ANewRegistryIsEmptyAndNotBuilt)
{
    BindingTypeRegistry registry;
    EXPECT_FALSE(registry.IsBuilt());
    EXPECT_EQ(registry.GetGeneration(), 0u);
    EXPECT_TRUE(registry.SnapshotTypes().empty());
    EXPECT_TRUE(registry.SnapshotFunctions().empty());
    EXPECT_TRUE(registry.SnapshotEvents().empty());
}

TEST(BindingTypeRegistryLifecycle, ClearOnARegistryThatWasNeverBuiltDoesNothing)
{
    BindingTypeRegistry registry;
    registry.RegisterType(8, "Point", kPointIdentity, false);
    registry.AddFunction("F", 0);
    registry.FindOrCreateEvent("OnX", nullptr);
    // Taken after the add, so an equal value later shows that Clear did not touch the function
    // index at all.
    const uint32_t generation = registry.GetGeneration();

    registry.Clear();
    EXPECT_NE(registry.FindTypeByName("Point"), nullptr);
    EXPECT_NE(registry.FindFunction("F"), nullptr);
    EXPECT_NE(registry.FindEvent("OnX"), nullptr);
    EXPECT_EQ(registry.GetGeneration(), generation);
}

TEST(BindingTypeRegistryLifecycle, ClearAfterResetRemovesEverythingAndClearsTheBuiltFlag)
{
    BindingTypeRegistry registry;
    // Reset comes before the registrations because it clears a built registry and sets the flag
    // without which Clear does nothing.
    registry.Reset();
    ASSERT_TRUE(registry.IsBuilt());
    registry.RegisterType(8, "Point", kPointIdentity, false);
    registry.AddFunction("F", 0);
    registry.AddFunction("G", 0);
    // Removed by Clear as well, but it was never indexed and so adds no step to the generation.
    registry.AddFunction("Standalone", 0, true);
    registry.FindOrCreateEvent("OnX", nullptr);
    const uint32_t generation = registry.GetGeneration();

    registry.Clear();
    EXPECT_FALSE(registry.IsBuilt());
    EXPECT_TRUE(registry.SnapshotTypes().empty());
    EXPECT_TRUE(registry.SnapshotFunctions().empty());
    EXPECT_TRUE(registry.SnapshotEvents().empty());
    EXPECT_EQ(registry.FindType(kPointIdentity.GetId()), nullptr) << "the id index is emptied too";
    // F and G account for the two steps; the type, the event and the standalone function do not
    // count. The counter goes on rising and does not return to zero, so someone who compares
    // generations notices the change.
    EXPECT_EQ(registry.GetGeneration(), generation + 2) << "one step per indexed function";

    registry.Clear();  // not built any more: nothing to do
    EXPECT_EQ(registry.GetGeneration(), generation + 2);
}

TEST(BindingTypeRegistryLifecycle, ResetStartsAgainFromTheBuiltInTypes)
{
    BindingTypeRegistry registry;
    registry.Reset();
    // Names are kept instead of the record pointers, because the next Reset frees these records
    // and creates new ones.
    const auto builtins = NamesOf(registry.SnapshotTypes());
    ASSERT_FALSE(builtins.empty());

    registry.RegisterType(8, "Point", kPointIdentity, false);
    registry.AddFunction("F", 0);
    // The registry is built this time, so Reset does clear it first, and Point and F must
    // disappear while the built-in types return.
    registry.Reset();
    EXPECT_TRUE(registry.IsBuilt());
    EXPECT_EQ(NamesOf(registry.SnapshotTypes()), builtins);
    EXPECT_EQ(registry.FindFunction("F"), nullptr);
    // A fresh record shows that the old name entry is really gone and not just left out of the
    // snapshot.
    EXPECT_FALSE(registry.RegisterType(8, "Point", kPointIdentity, false).Existed());
}

TEST(BindingTypeRegistryLifecycle, ABuiltInNameRegisteredBeforeResetKeepsTheFirstDefinition)
{
    BindingTypeRegistry registry;
    // Takes the name of a built-in type before the built-in types are added. Reset then meets a
    // taken name and gets an inert builder, so the enumerators it adds are dropped and the list
    // stays empty.
    const BindingTypeRecord* mine = registry.RegisterType(4, "BindingHelpFormat", kColorIdentity, true).GetRecord();
    registry.Reset();  // Clear does nothing on a registry that was never built
    EXPECT_EQ(registry.FindTypeByName("BindingHelpFormat"), mine);
    EXPECT_TRUE(mine->enumerators.empty());
}

}  // namespace
}  // namespace Vorn

/*
 * Checks what a BindingTypeRegistry holds after Reset: two enums, the help and event structs, and
 * one event. Expected contents stand in literal tables, and the tests look records up by name and
 * by static identity, then compare them with those tables. Links between records are compared by
 * address, so a record with equal contents but a different object does not pass. Other tests cover
 * how built-ins meet definitions that already exist, how a second Reset rebuilds the registry, and
 * whether the counted memory balances once it is destroyed.
 */
#include "binding/builtin_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "binding/api_help_document.h"
#include "binding/binding_async_state.h"
#include "binding/binding_builtin_events.h"
#include "binding/binding_help_format.h"
#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "binding/help_types.h"
#include "core/memory_counters.h"

namespace Vorn {
namespace {

// One expected enumerator. Rows are matched by name, so their order in the list carries no
// meaning.
struct ExpectedEnumerator {
    const char* name;
    int32_t value;
    const char* description;
};

// Compares one registered enum with its expected rows. It must return void because the ASSERT
// macros leave by a plain return. Such a return ends only this helper, so the calling test still
// goes on to its next enum.
void ExpectEnum(const BindingTypeRegistry& registry, const StaticTypeInfo& identity, const char* name,
                const char* description, const std::vector<std::string>& tags,
                const std::vector<ExpectedEnumerator>& enumerators)
{
    // Adds the enum's name to failure messages, since the same lines serve several enums.
    SCOPED_TRACE(name);
    const BindingTypeRecord* record = registry.FindTypeByName(name);
    ASSERT_NE(record, nullptr);
    // The static identity and the name must lead to the same record object, not merely to two
    // alike.
    EXPECT_EQ(GetTypeRecord(identity, &registry), record);
    EXPECT_TRUE(record->isEnum);
    // Enumerator values are held as int32_t, which matches the four bytes expected here.
    EXPECT_EQ(record->nativeSize, 4u);
    EXPECT_EQ(record->description, description);
    EXPECT_EQ(record->tags, tags);
    EXPECT_TRUE(record->fields.empty());
    // The count closes the gap that lookup by name leaves open. With two expected rows, a renamed
    // enumerator is not found below, while an additional third one is caught only here.
    ASSERT_EQ(record->enumerators.size(), enumerators.size());
    for (const ExpectedEnumerator& expected : enumerators) {
        const BindingEnumerator* enumerator = record->FindEnumerator(expected.name);
        ASSERT_NE(enumerator, nullptr) << expected.name;
        EXPECT_EQ(enumerator->value, expected.value) << expected.name;
        EXPECT_EQ(enumerator->description, expected.description) << expected.name;
    }
}

// Values are written as plain numbers instead of being taken from the C++ enums, so renumbering an
// enumerator makes this test fail.
TEST(BuiltinTypesTest, ResetRegistersTheBuiltInEnums)
{
    BindingTypeRegistry registry;
    registry.Reset();
    ExpectEnum(registry, StaticTypeId<BindingHelpFormat>(), "BindingHelpFormat",
               "Help format for binding functions and types.", {"$builtin", "help"},
               {{"Full", 1, "Native help format"}, {"Epytext", 2, "Python epytext format"}});
    ExpectEnum(registry, StaticTypeId<BindingAsyncState>(), "BindingAsyncState",
               "Possible states of an asynchronous operation.", {"$builtin", "async"},
               {{"None", 0, "Invalid state"},
                {"Running", 1, "The operation is in flight"},
                {"Cancelling", 2, "A request to cancel the operation has been made"},
                {"Cancelled", 3, "The operation was cancelled"},
                {"Succeeded", 4, "The operation completed successfully"},
                {"Failed", 5, "The operation encountered an error"}});
}

TEST(BuiltinTypesTest, RegisteringTheBuiltInsAgainKeepsTheFirstDefinition)
{
    BindingTypeRegistry registry;
    registry.Reset();
    const auto before = registry.SnapshotTypes();
    // Called directly because a second Reset would clear the built registry first and so never
    // meet the existing definitions.
    RegisterBuiltins(registry);
    EXPECT_EQ(registry.SnapshotTypes().size(), before.size());
    // If the second registration appended to the record, this would be 4 instead of 2, even with
    // the number of types unchanged.
    EXPECT_EQ(registry.FindTypeByName("BindingHelpFormat")->enumerators.size(), 2u);
    EXPECT_EQ(registry.FindTypeByName("BindingHelpFormat")->tags.size(), 2u) << "no tag added twice";
}

// One expected struct member. A vector of structs such as "arguments" has code Vector, elementCode
// Struct and the element's record name. A vector of strings such as "tags" has Vector, String and
// no record name.
struct ExpectedField {
    const char* name;
    BindingTypeCode code;
    // None unless code is Vector.
    BindingTypeCode elementCode;
    const char* recordName;  // the resolved record of an enum, struct or their vector; null for none
    // Taken with offsetof from the real struct, so the expectation follows the layout of the
    // current build.
    size_t offset;
    const char* description;
};

// One expected struct with its members in registration order, which the test compares by index.
struct ExpectedStruct {
    const char* name;
    // A reference, not a copy: the object it is bound to must live as long as the static table
    // that holds this row.
    const StaticTypeInfo& identity;
    size_t size;
    const char* description;
    // Compared as a whole vector, so the order of the tags counts too.
    std::vector<std::string> tags;
    std::vector<ExpectedField> fields;
};

constexpr auto kString = BindingTypeCode::String;
constexpr auto kBool = BindingTypeCode::Bool;
constexpr auto kVector = BindingTypeCode::Vector;
constexpr auto kStruct = BindingTypeCode::Struct;
constexpr auto kNone = BindingTypeCode::None;

// Holds the expected rows for the built-in structs, shared by the member test and the exact-list
// test. A new built-in struct needs a row here, or the exact-list test fails on the additional
// name. The order of the structs is free, but the order of members within a struct is not.
const std::vector<ExpectedStruct>& ExpectedStructs()
{
    using Identifier = BindingFullTypeIdentifier;
    using Argument = BindingFullArgumentHelp;
    using Function = BindingFullFunctionHelp;
    using EnumValue = BindingFullEnumValueHelp;
    using FieldHelp = BindingFullFieldHelp;
    using TypeHelp = BindingFullTypeHelp;
    using EventHelp = BindingFullEventHelp;
    using Api = BindingFullApiHelp;
    // The table copies these lists into its rows, so they can be ordinary locals although the
    // table is static.
    const std::vector<std::string> help{"$builtin", "help"};
    const std::vector<std::string> builtin{"$builtin"};
    const std::vector<std::string> async{"$builtin", "async"};
    // Built on the first call and kept until the program ends, which keeps the returned reference
    // valid for callers.
    static const std::vector<ExpectedStruct> structs{
        {"BindingFullTypeIdentifier",
         StaticTypeId<Identifier>(),
         sizeof(Identifier),
         "Describes the type of a value.",
         help,
         {{"type", kString, kNone, nullptr, offsetof(Identifier, type), ""},
          {"elementType", kString, kNone, nullptr, offsetof(Identifier, elementType), ""}}},
        {"BindingFullArgumentHelp",
         StaticTypeId<Argument>(),
         sizeof(Argument),
         "Describes a function parameter.",
         help,
         {{"name", kString, kNone, nullptr, offsetof(Argument, name), ""},
          {"description", kString, kNone, nullptr, offsetof(Argument, description), ""},
          {"type", kStruct, kNone, "BindingFullTypeIdentifier", offsetof(Argument, type), ""},
          {"optional", kBool, kNone, nullptr, offsetof(Argument, optional), ""}}},
        {"BindingFullFunctionHelp",
         StaticTypeId<Function>(),
         sizeof(Function),
         "Describes a function.",
         help,
         {{"name", kString, kNone, nullptr, offsetof(Function, name), ""},
          {"nameSpace", kString, kNone, nullptr, offsetof(Function, nameSpace), ""},
          {"arguments", kVector, kStruct, "BindingFullArgumentHelp", offsetof(Function, arguments), ""},
          {"returns", kStruct, kNone, "BindingFullTypeIdentifier", offsetof(Function, returns), ""},
          {"description", kString, kNone, nullptr, offsetof(Function, description), ""},
          {"help", kString, kNone, nullptr, offsetof(Function, help), ""},
          {"threadSafe", kBool, kNone, nullptr, offsetof(Function, threadSafe), ""},
          {"async", kString, kNone, nullptr, offsetof(Function, async), ""},
          {"tags", kVector, kString, nullptr, offsetof(Function, tags), ""}}},
        {"BindingFullEnumValueHelp",
         StaticTypeId<EnumValue>(),
         sizeof(EnumValue),
         "Describes an enumerator.",
         help,
         {{"name", kString, kNone, nullptr, offsetof(EnumValue, name), ""},
          {"description", kString, kNone, nullptr, offsetof(EnumValue, description), ""},
          {"value", BindingTypeCode::Int32, kNone, nullptr, offsetof(EnumValue, value), ""}}},
        {"BindingFullFieldHelp",
         StaticTypeId<FieldHelp>(),
         sizeof(FieldHelp),
         "Describes a member of a struct.",
         help,
         {{"name", kString, kNone, nullptr, offsetof(FieldHelp, name), ""},
          {"description", kString, kNone, nullptr, offsetof(FieldHelp, description), ""},
          {"offset", BindingTypeCode::UInt32, kNone, nullptr, offsetof(FieldHelp, offset), ""},
          {"type", kStruct, kNone, "BindingFullTypeIdentifier", offsetof(FieldHelp, type), ""},
          {"optional", kBool, kNone, nullptr, offsetof(FieldHelp, optional), ""}}},
        {"BindingFullTypeHelp",
         StaticTypeId<TypeHelp>(),
         sizeof(TypeHelp),
         "Describes a struct or enum type.",
         help,
         {{"name", kString, kNone, nullptr, offsetof(TypeHelp, name), ""},
          {"nameSpace", kString, kNone, nullptr, offsetof(TypeHelp, nameSpace), ""},
          {"size", BindingTypeCode::UInt32, kNone, nullptr, offsetof(TypeHelp, size), ""},
          {"description", kString, kNone, nullptr, offsetof(TypeHelp, description), ""},
          {"tags", kVector, kString, nullptr, offsetof(TypeHelp, tags), ""},
          {"fields", kVector, kStruct, "BindingFullFieldHelp", offsetof(TypeHelp, fields), ""},
          {"values", kVector, kStruct, "BindingFullEnumValueHelp", offsetof(TypeHelp, values), ""}}},
        {"BindingFullEventHelp",
         StaticTypeId<EventHelp>(),
         sizeof(EventHelp),
         "Describes an event.",
         help,
         {{"name", kString, kNone, nullptr, offsetof(EventHelp, name), ""},
          {"nameSpace", kString, kNone, nullptr, offsetof(EventHelp, nameSpace), ""},
          {"type", kStruct, kNone, "BindingFullTypeIdentifier", offsetof(EventHelp, type), ""},
          {"description", kString, kNone, nullptr, offsetof(EventHelp, description), ""},
          {"tags", kVector, kString, nullptr, offsetof(EventHelp, tags), ""}}},
        {"BindingFullApiHelp",
         StaticTypeId<Api>(),
         sizeof(Api),
         "Describes the exposed native API.",
         help,
         {{"functions", kVector, kStruct, "BindingFullFunctionHelp", offsetof(Api, functions), ""},
          {"types", kVector, kStruct, "BindingFullTypeHelp", offsetof(Api, types), ""},
          {"events", kVector, kStruct, "BindingFullEventHelp", offsetof(Api, events), ""}}},
        {"BindingGenericEvent",
         StaticTypeId<BindingGenericEvent>(),
         sizeof(BindingGenericEvent),
         "Represents generic data for an event.",
         builtin,
         {{"data", BindingTypeCode::Object, kNone, nullptr, offsetof(BindingGenericEvent, data), "Event data"}}},
        {"BindingCallbackEvent",
         StaticTypeId<BindingCallbackEvent>(),
         sizeof(BindingCallbackEvent),
         "Represents the parameters of a call to a provided callback.",
         builtin,
         {{"id", BindingTypeCode::UInt32, kNone, nullptr, offsetof(BindingCallbackEvent, id),
           "ID of the callback being invoked"},
          {"parameters", kVector, BindingTypeCode::Object, nullptr, offsetof(BindingCallbackEvent, parameters),
           "Callback parameters"}}},
        {"BindingGenericAsyncEvent",
         StaticTypeId<BindingGenericAsyncEvent>(),
         sizeof(BindingGenericAsyncEvent),
         "Represents generic data for an asynchronous event.",
         async,
         {{"asyncToken", BindingTypeCode::UInt32, kNone, nullptr, offsetof(BindingGenericAsyncEvent, asyncToken),
           "Asynchronous operation token"},
          {"data", BindingTypeCode::Object, kNone, nullptr, offsetof(BindingGenericAsyncEvent, data), "Event data"}}},
        {"BindingAsyncFailureEvent",
         StaticTypeId<BindingAsyncFailureEvent>(),
         sizeof(BindingAsyncFailureEvent),
         "Represents a failed asynchronous operation.",
         async,
         {{"asyncToken", BindingTypeCode::UInt32, kNone, nullptr, offsetof(BindingAsyncFailureEvent, asyncToken),
           "Asynchronous operation token"},
          {"error", kString, kNone, nullptr, offsetof(BindingAsyncFailureEvent, error), "Error message"}}},
        {"BindingAsyncCancelEvent",
         StaticTypeId<BindingAsyncCancelEvent>(),
         sizeof(BindingAsyncCancelEvent),
         "Represents a cancelled asynchronous operation.",
         async,
         {{"asyncToken", BindingTypeCode::UInt32, kNone, nullptr, offsetof(BindingAsyncCancelEvent, asyncToken),
           "Asynchronous operation token"}}},
    };
    return structs;
}

// The member records resolve only when each struct comes after the types its members use.
TEST(BuiltinTypesTest, ResetRegistersEveryBuiltInStructWithItsMembersInOrder)
{
    BindingTypeRegistry registry;
    registry.Reset();
    for (const ExpectedStruct& expected : ExpectedStructs()) {
        SCOPED_TRACE(expected.name);
        const BindingTypeRecord* record = registry.FindTypeByName(expected.name);
        // This ASSERT sits in the test body, so a missing struct ends the whole test and later
        // rows go unchecked.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(GetTypeRecord(expected.identity, &registry), record);
        EXPECT_FALSE(record->isEnum);
        EXPECT_EQ(record->nativeSize, expected.size);
        EXPECT_EQ(record->description, expected.description);
        EXPECT_EQ(record->tags, expected.tags);
        EXPECT_TRUE(record->enumerators.empty());
        // Must stop on a mismatch, because the loop uses the expected count to index the
        // registered fields.
        ASSERT_EQ(record->fields.size(), expected.fields.size());
        for (size_t i = 0; i < expected.fields.size(); ++i) {
            const ExpectedField& want = expected.fields[i];
            const BindingFieldRecord& field = record->fields[i];
            // Nests inside the struct's trace, so a failure names both the struct and the member.
            SCOPED_TRACE(want.name);
            EXPECT_EQ(field.name, want.name);
            EXPECT_EQ(field.type.code, want.code);
            EXPECT_EQ(field.type.elementCode, want.elementCode);
            // No record is expected for plain values, or for vectors of strings or objects. For a
            // vector of structs the record is that of the element: "arguments" points to
            // BindingFullArgumentHelp.
            if (want.recordName == nullptr) {
                EXPECT_EQ(field.type.record, nullptr);
            } else {
                // Without this check, an unresolved member and a failed name lookup would both be
                // null and compare equal below.
                ASSERT_NE(field.type.record, nullptr);
                EXPECT_EQ(field.type.record, registry.FindTypeByName(want.recordName));
            }
            EXPECT_FALSE(field.overrideType.IsSet());
            EXPECT_EQ(field.offset, want.offset);
            EXPECT_EQ(field.description, want.description);
            EXPECT_EQ(field.flags, 0u);
            // This is the registry's own flag on the member. It is unrelated to the bool member
            // named "optional" that some of the help structs declare.
            EXPECT_FALSE(field.optional);
            EXPECT_NE(field.converter, nullptr);
            // Each field points back to the very record that contains it.
            EXPECT_EQ(field.owner, record);
        }
    }
}

TEST(BuiltinTypesTest, ResetRegistersExactlyTheBuiltInsAndTheCallbackEvent)
{
    BindingTypeRegistry registry;
    registry.Reset();
    std::vector<std::string> names;
    for (const BindingTypeRecord* record : registry.SnapshotTypes()) {
        names.push_back(record->name);
    }
    // The enums are not in the struct table, so they are added by hand: 2 enums and 13 structs
    // give 15 names.
    std::vector<std::string> expected{"BindingHelpFormat", "BindingAsyncState"};
    for (const ExpectedStruct& type : ExpectedStructs()) {
        expected.push_back(type.name);
    }
    // Sorting both lists takes registration order out of the comparison. Missing, surplus and
    // duplicate names still show up as a difference.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(registry.SnapshotFunctions().empty());

    const auto events = registry.SnapshotEvents();
    // Guards the access to the first element below.
    ASSERT_EQ(events.size(), 1u);
    const BindingEventRecord* onCallback = events[0];
    EXPECT_EQ(onCallback->name, "OnCallback");
    EXPECT_EQ(onCallback->payloadType, registry.FindTypeByName("BindingCallbackEvent"));
    EXPECT_EQ(onCallback->description, "Fired when a callback is invoked.");
    EXPECT_EQ(onCallback->tags, std::vector<std::string>{"$builtin"});
    EXPECT_EQ(onCallback->nameSpace, "");
}

// Clear runs only on a built registry, so what is registered before the first Reset stays and
// the built-ins of those names are dropped.
TEST(BuiltinTypesTest, KeepsADefinitionMadeBeforeTheFirstReset)
{
    BindingTypeRegistry registry;
    // Takes the name of a built-in struct but gives it another size and identity, so the checks
    // can tell which definition won. The pointer may be used after Reset only because this first
    // Reset does not clear.
    const BindingTypeRecord* mine =
        registry.RegisterType(12, "BindingCallbackEvent", StaticTypeInfo(0x73000001), false).GetRecord();
    BindingEventRecord* event = registry.AddEvent("OnCallback", nullptr);
    event->description = "mine";
    registry.Reset();

    EXPECT_EQ(registry.FindTypeByName("BindingCallbackEvent"), mine);
    EXPECT_TRUE(mine->fields.empty());
    EXPECT_EQ(mine->nativeSize, 12u);
    // The built-in was dropped together with its identity: the name is taken by the record
    // registered under 0x73000001, so looking up the built-in identity finds nothing.
    EXPECT_EQ(GetTypeRecord(StaticTypeId<BindingCallbackEvent>(), &registry), nullptr);
    EXPECT_EQ(registry.FindEvent("OnCallback"), event);
    // The payload stays null although a type named BindingCallbackEvent exists. The earlier event
    // is kept whole, with no built-in payload, description or tags merged in.
    EXPECT_EQ(event->payloadType, nullptr);
    EXPECT_EQ(event->description, "mine");
    EXPECT_TRUE(event->tags.empty());
    EXPECT_NE(registry.FindTypeByName("BindingAsyncCancelEvent"), nullptr) << "the other built-ins still come";
}

TEST(BuiltinTypesTest, ASecondResetGivesTheSameRegistry)
{
    BindingTypeRegistry registry;
    registry.Reset();
    BindingProperty first;
    // Captures the contents as a help document, because the second Reset destroys the records and
    // pointers to them could not be compared afterwards.
    BuildApiHelp(first, registry, BindingHelpFormat::Full);

    // Adds one type, one function and one event, so that each kind of record has something for the
    // second Reset to remove. The type and the function may share the name "Extra".
    registry.RegisterType(4, "Extra", StaticTypeInfo(0x73000002), true).AddEnumValue("One", 1);
    registry.AddFunction("Extra", 0);
    registry.AddEvent("OnExtra", nullptr);
    registry.Reset();

    EXPECT_EQ(registry.FindTypeByName("Extra"), nullptr);
    EXPECT_EQ(registry.FindFunction("Extra"), nullptr);
    EXPECT_EQ(registry.FindEvent("OnExtra"), nullptr);
    EXPECT_TRUE(registry.IsBuilt());
    BindingProperty second;
    BuildApiHelp(second, registry, BindingHelpFormat::Full);
    // Equal documents show that the rebuilt registry describes the same API, even though its
    // records are new objects.
    EXPECT_TRUE(first == second);
    EXPECT_EQ(registry.FindEvent("OnCallback")->payloadType, registry.FindTypeByName("BindingCallbackEvent"))
        << "the event stands on the new record, not the destroyed one";
}

TEST(BuiltinTypesTest, ResettingAndDestroyingFreesEverything)
{
    // Only differences between two readings are compared, so earlier allocations do not matter.
    // Whatever is allocated between the readings must also be freed there; a lazily created static
    // that used counted memory would upset the balance.
    const MemoryCounterValues before = ReadMemoryCounters();
    {
        auto registry = std::make_unique<BindingTypeRegistry>();
        registry->Reset();
        // The second call runs on a built registry, so the clearing path is measured as well as
        // the destructor.
        registry->Reset();
    }
    const MemoryCounterValues after = ReadMemoryCounters();
    // Keeps the equalities below from passing emptily: if nothing had been counted, they would
    // compare 0 with 0.
    EXPECT_GT(after.allocations, before.allocations);
    EXPECT_EQ(after.allocations - before.allocations, after.frees - before.frees);
    // Matching call counts alone would miss a block whose size is recorded differently when it is
    // freed.
    EXPECT_EQ(after.bytesAllocated - before.bytesAllocated, after.bytesFreed - before.bytesFreed);
}

}  // namespace
}  // namespace Vorn

/*
 * Checks the complete help document, which has the members functions, types and events, in its two
 * formats. In Full, each record becomes a native help struct that is converted through its
 * registered help type, and the results form sorted collections. In Epytext, each member maps
 * names to finished texts. The Full conversion depends on the help types in the registry, which
 * Reset adds, so several tests control whether and when Reset runs. The last test covers the
 * append functions that add a single record.
 */
#include "binding/api_help_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/api_description.h"
#include "binding/api_help.h"
#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "binding/help_types.h"
#include "help_test_support.h"
#include "support/member_keys.h"

namespace Vorn {
namespace {

using Testing::HelpRegistry;
using Testing::KeysOf;

// Keeps the elements' order. One without a text name, such as an empty element, gives a
// placeholder instead of being skipped, so the result has as many entries as the collection.
std::vector<std::string> NamesOf(const BindingProperty& collection)
{
    std::vector<std::string> names;
    for (const BindingProperty& element : collection.Elements()) {
        const std::string* name = element.Find("name").GetString();
        names.push_back(name != nullptr ? *name : "<no name>");
    }
    return names;
}

// The placeholder keeps a missing or non-text value from passing as an empty string, which many of
// the checks expect.
std::string TextOf(const BindingProperty& value)
{
    const std::string* text = value.GetString();
    return text != nullptr ? *text : "<not a string>";
}

// Kept in byte order because it is compared with the sorted output entry by entry. A new built-in
// type has to be inserted at its sorted place.
const std::vector<std::string> kBuiltinTypeNames = {
    "BindingAsyncCancelEvent",  "BindingAsyncFailureEvent", "BindingAsyncState",        "BindingCallbackEvent",
    "BindingFullApiHelp",       "BindingFullArgumentHelp",  "BindingFullEnumValueHelp", "BindingFullEventHelp",
    "BindingFullFieldHelp",     "BindingFullFunctionHelp",  "BindingFullTypeHelp",      "BindingFullTypeIdentifier",
    "BindingGenericAsyncEvent", "BindingGenericEvent",      "BindingHelpFormat",
};

TEST(BuildApiHelpFullTest, ListsTheBuiltInsOfARegistryWithoutFunctions)
{
    BindingTypeRegistry registry;
    // Registers the built-in types and the OnCallback event; a registry that was never reset has
    // none of them.
    registry.Reset();
    BindingProperty out;
    BuildApiHelp(out, registry, BindingHelpFormat::Full);

    EXPECT_EQ(KeysOf(out), (std::vector<std::string>{"events", "functions", "types"}));
    EXPECT_TRUE(out.Find("functions").IsEmpty()) << "an empty list leaves an empty value, not a collection";
    ASSERT_EQ(out.Find("types").GetKind(), BindingPropertyKind::Collection);
    EXPECT_EQ(NamesOf(out.Find("types")), kBuiltinTypeNames);

    const BindingProperty& events = out.Find("events");
    ASSERT_EQ(events.Size(), 1u);
    const BindingProperty& onCallback = events.At(0);
    EXPECT_EQ(KeysOf(onCallback), (std::vector<std::string>{"description", "name", "nameSpace", "tags", "type"}));
    EXPECT_EQ(TextOf(onCallback.Find("name")), "OnCallback");
    EXPECT_EQ(TextOf(onCallback.Find("description")), "Fired when a callback is invoked.");
    EXPECT_EQ(TextOf(onCallback.Find("type").Find("type")), "BindingCallbackEvent");
    EXPECT_EQ(TextOf(onCallback.Find("type").Find("elementType")), "");
    ASSERT_EQ(onCallback.Find("tags").Size(), 1u);
    EXPECT_EQ(TextOf(onCallback.Find("tags").At(0)), "$builtin");
}

// Follows one function from its record to the converted structure, whose members mirror the fields
// of the help struct. The member names are listed in key order, whatever the order of the fields.
TEST(BuildApiHelpFullTest, ConvertsAFunctionThroughItsHelpType)
{
    HelpRegistry help;
    BindingProperty out;
    BuildApiHelp(out, help.registry, BindingHelpFormat::Full);

    const BindingProperty& functions = out.Find("functions");
    EXPECT_EQ(NamesOf(functions), (std::vector<std::string>{"GetPosition", "Ping"}));
    // The list is sorted by name, so index 0 is GetPosition and index 1 is Ping.
    const BindingProperty& function = functions.At(0);
    EXPECT_EQ(KeysOf(function), (std::vector<std::string>{"arguments", "async", "description", "help", "name",
                                                          "nameSpace", "returns", "tags", "threadSafe"}));
    EXPECT_EQ(TextOf(function.Find("async")), "Position");
    EXPECT_EQ(function.Find("threadSafe").GetKind(), BindingPropertyKind::Bool);
    EXPECT_TRUE(function.Find("threadSafe").GetBool());
    EXPECT_EQ(TextOf(function.Find("returns").Find("type")), "Position");

    const BindingProperty& arguments = function.Find("arguments");
    EXPECT_EQ(NamesOf(arguments), (std::vector<std::string>{"summonerId", "lane", "verbose"}));
    const BindingProperty& lane = arguments.At(1);
    EXPECT_EQ(KeysOf(lane), (std::vector<std::string>{"description", "name", "optional", "type"}));
    EXPECT_TRUE(lane.Find("optional").GetBool());
    EXPECT_EQ(TextOf(lane.Find("type").Find("type")), "Lane");

    // A bare function still has every member, with empty texts and collections.
    const BindingProperty& ping = functions.At(1);
    // An empty list inside a converted record is a collection of size 0, unlike an empty top-level
    // list, which stays an empty value.
    EXPECT_EQ(ping.Find("arguments").GetKind(), BindingPropertyKind::Collection);
    EXPECT_EQ(ping.Find("arguments").Size(), 0u);
    EXPECT_EQ(TextOf(ping.Find("returns").Find("type")), "");
    EXPECT_EQ(TextOf(ping.Find("returns").Find("elementType")), "");
}

// The numeric kind matters to readers of the document: sizes and offsets can't be negative, but
// enum values can, such as Bottom with -1.
TEST(BuildApiHelpFullTest, WritesSizesAndOffsetsUnsignedAndEnumValuesSigned)
{
    HelpRegistry help;
    BindingProperty out;
    BuildApiHelp(out, help.registry, BindingHelpFormat::Full);
    // Both pointers refer to elements inside out, so out must not be changed while they are in
    // use.
    const BindingProperty* lane = nullptr;
    const BindingProperty* position = nullptr;
    for (const BindingProperty& type : out.Find("types").Elements()) {
        const std::string name = TextOf(type.Find("name"));
        if (name == "Lane") lane = &type;
        if (name == "Position") position = &type;
    }
    // Fatal checks, since the pointers stay null if a name isn't found and are dereferenced below.
    ASSERT_NE(lane, nullptr);
    ASSERT_NE(position, nullptr);

    EXPECT_EQ(lane->Find("size").GetKind(), BindingPropertyKind::Unsigned);
    EXPECT_EQ(lane->Find("size").GetUnsigned(), 4u);
    EXPECT_EQ(lane->Find("fields").Size(), 0u);
    const BindingProperty& values = lane->Find("values");
    EXPECT_EQ(NamesOf(values), (std::vector<std::string>{"Bottom", "Mid", "Middle", "Top"}));
    EXPECT_EQ(values.At(0).Find("value").GetKind(), BindingPropertyKind::Signed);
    EXPECT_EQ(values.At(0).Find("value").GetSigned(), -1);

    const BindingProperty& fields = position->Find("fields");
    EXPECT_EQ(NamesOf(fields), (std::vector<std::string>{"x", "label", "lanes"}));
    EXPECT_EQ(fields.At(2).Find("offset").GetKind(), BindingPropertyKind::Unsigned);
    EXPECT_EQ(fields.At(2).Find("offset").GetUnsigned(), offsetof(Testing::Position, lanes));
    // The element type's name survives the conversion, so a reader can tell a vector of Lane from
    // other vectors.
    EXPECT_EQ(TextOf(fields.At(2).Find("type").Find("elementType")), "Lane");
    EXPECT_EQ(position->Find("values").Size(), 0u);
}

// The structure read back through the same help type gives the native record it came from.
TEST(BuildApiHelpFullTest, ReadsBackIntoTheNativeHelpRecord)
{
    HelpRegistry help;
    BindingProperty out;
    BuildApiHelp(out, help.registry, BindingHelpFormat::Full);
    // Built directly from the record, so the comparison covers the conversion in both directions
    // and not the builder.
    const BindingFullFunctionHelp expected = BuildFunctionHelp(*help.getPosition);

    BindingFullFunctionHelp read;
    BindingResult status;
    FromBindingProperty(status, read, out.Find("functions").At(0), "<value>", &help.registry);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(read.name, expected.name);
    EXPECT_EQ(read.description, expected.description);
    EXPECT_EQ(read.help, expected.help);
    EXPECT_EQ(read.async, expected.async);
    EXPECT_EQ(read.threadSafe, expected.threadSafe);
    EXPECT_EQ(read.tags, expected.tags);
    EXPECT_EQ(read.returns.type, expected.returns.type);
    // Checked first because the loop reads both lists at the same index.
    ASSERT_EQ(read.arguments.size(), expected.arguments.size());
    for (size_t i = 0; i < read.arguments.size(); ++i) {
        EXPECT_EQ(read.arguments[i].name, expected.arguments[i].name);
        EXPECT_EQ(read.arguments[i].description, expected.arguments[i].description);
        EXPECT_EQ(read.arguments[i].type.type, expected.arguments[i].type.type);
        EXPECT_EQ(read.arguments[i].optional, expected.arguments[i].optional);
    }
}

// Full needs the registered help types to convert its structs. Without them each record still
// takes its place in the list, as an empty value, so the counts remain right while the contents
// are missing.
TEST(BuildApiHelpFullTest, LeavesAnEmptyElementWhenTheHelpTypeIsNotRegistered)
{
    BindingTypeRegistry registry;  // never reset: no help types
    registry.RegisterType(4, "Solo", StaticTypeInfo(0x72000301), true).AddEnumValue("One", 1);
    registry.AddFunction("Run", 0);
    registry.AddEvent("OnSolo", nullptr);
    BindingProperty out;
    BuildApiHelp(out, registry, BindingHelpFormat::Full);
    // One function, one type and one event were added, so each list has exactly one element.
    for (const char* member : {"functions", "types", "events"}) {
        SCOPED_TRACE(member);
        const BindingProperty& list = out.Find(member);
        ASSERT_EQ(list.GetKind(), BindingPropertyKind::Collection);
        ASSERT_EQ(list.Size(), 1u);
        EXPECT_TRUE(list.At(0).IsEmpty());
    }
}

TEST(BuildApiHelpFullTest, LeavesAnEmptyElementWhenTheHelpRecordDoesNotConvert)
{
    // The name of the type identifier is taken before the built-ins come, so the help structs'
    // identifier members have no record and every help that holds one fails to convert.
    BindingTypeRegistry registry;
    // An enum under this name, registered before Reset, keeps the built-in struct from getting it.
    registry.RegisterType(4, "BindingFullTypeIdentifier", StaticTypeInfo(0x72000302), true);
    registry.Reset();
    registry.AddFunction("Run", 0);
    BindingProperty out;
    BuildApiHelp(out, registry, BindingHelpFormat::Full);

    ASSERT_EQ(out.Find("functions").Size(), 1u);
    // Even a function without parameters holds an identifier, for its return type, so its
    // conversion fails.
    EXPECT_TRUE(out.Find("functions").At(0).IsEmpty());
    ASSERT_EQ(out.Find("events").Size(), 1u);
    EXPECT_TRUE(out.Find("events").At(0).IsEmpty());
    // Enum helps hold no member help, so they still convert; struct helps with fields do not.
    for (const BindingProperty& type : out.Find("types").Elements()) {
        // An element is either empty because its conversion failed or has no fields, and so no
        // identifier to convert.
        EXPECT_TRUE(type.IsEmpty() || type.Find("fields").Size() == 0u);
    }
    // The count is unchanged because failed elements stay in the list and the enum fills the place
    // of the struct whose name it took.
    EXPECT_EQ(NamesOf(out.Find("types")).size(), kBuiltinTypeNames.size());
}

// The comparison uses byte values: B is 0x42, _ is 0x5F, a is 0x61, b is 0x62, and the accented
// name starts with 0xC3. Bytes have to count as unsigned, or 0xC3 would be negative and sort
// first. Neither letter case nor language plays a part.
TEST(BuildApiHelpTest, SortsEachListByTheBytesOfTheNamesAndSkipsNullEntries)
{
    HelpRegistry help;
    std::vector<const BindingFunctionRecord*> functions;
    for (const char* name : {"b", "\xC3\xA9t\xC3\xA9", "B", "_x", "a"}) {
        functions.push_back(help.registry.AddFunction(name, 0, true));
    }
    // Placed in the middle so that both the sort and the output have to cope with a null, not just
    // the end of the list.
    functions.insert(functions.begin() + 2, nullptr);
    const std::vector<const BindingTypeRecord*> types{help.position, nullptr, help.lane};
    const std::vector<const BindingEventRecord*> events{help.onQuiet, help.onPosition};

    BindingProperty full;
    BuildApiHelp(full, functions, types, events, BindingHelpFormat::Full, help.registry);
    EXPECT_EQ(NamesOf(full.Find("functions")), (std::vector<std::string>{"B", "_x", "a", "b", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(NamesOf(full.Find("types")), (std::vector<std::string>{"Lane", "Position"}));
    EXPECT_EQ(NamesOf(full.Find("events")), (std::vector<std::string>{"OnPosition", "OnQuiet"}));

    BindingProperty epytext;
    BuildApiHelp(epytext, functions, types, events, BindingHelpFormat::Epytext, help.registry);
    EXPECT_EQ(KeysOf(epytext.Find("functions")), (std::vector<std::string>{"B", "_x", "a", "b", "\xC3\xA9t\xC3\xA9"}));
}

// Here the members are structures keyed by name instead of collections, so a name can occur only
// once in each of them.
TEST(BuildApiHelpEpytextTest, MapsEachNameToItsText)
{
    HelpRegistry help;
    BindingProperty out;
    BuildApiHelp(out, help.registry, BindingHelpFormat::Epytext);

    const BindingProperty& functions = out.Find("functions");
    ASSERT_EQ(functions.GetKind(), BindingPropertyKind::Structure);
    EXPECT_EQ(KeysOf(functions), (std::vector<std::string>{"GetPosition", "Ping"}));
    EXPECT_EQ(functions.Find("Ping").GetKind(), BindingPropertyKind::String) << "an empty text is still a text";
    EXPECT_EQ(TextOf(functions.Find("Ping")), "");
    std::string getPosition;
    // The expected text comes from the function's own writer, so this checks which text is stored
    // under the name and not how it is worded.
    WriteFunctionHelpEpytext(getPosition, *help.getPosition);
    EXPECT_EQ(TextOf(functions.Find("GetPosition")), getPosition);

    const BindingProperty& types = out.Find("types");
    std::vector<std::string> expectedTypes = kBuiltinTypeNames;
    // Appending at the end keeps the list sorted only because both names come after those that
    // start with "Binding".
    expectedTypes.push_back("Lane");
    expectedTypes.push_back("Position");
    EXPECT_EQ(KeysOf(types), expectedTypes);
    // Spelled out in full to fix the layout: description, empty line, two lines for the field,
    // then the tags, with CRLF line ends.
    EXPECT_EQ(TextOf(types.Find("BindingAsyncCancelEvent")),
              "Represents a cancelled asynchronous operation.\r\n\r\n"
              "@ivar asyncToken: Asynchronous operation token\r\n"
              "@type asyncToken: uint32\r\n"
              "@tags: $builtin,async\r\n");
    // Eight characters stop just before the {player} part of the description, so this tells the
    // two writers apart without depending on how braces are written.
    EXPECT_EQ(TextOf(types.Find("Lane")).substr(0, 8), "Where a ") << "an enum gets the enum text";
    EXPECT_EQ(TextOf(types.Find("Position")).substr(0, 6), "@ivar ") << "a struct gets the struct text";

    const BindingProperty& events = out.Find("events");
    EXPECT_EQ(KeysOf(events), (std::vector<std::string>{"OnCallback", "OnPosition", "OnQuiet"}));
    // With nothing to describe, the event's text still has its line ends, so it isn't empty like
    // the text of Ping.
    EXPECT_EQ(TextOf(events.Find("OnQuiet")), "\r\n\r\n");
}

// A value that names no known format still yields the three members, each left empty.
TEST(BuildApiHelpTest, AddsNothingForAnotherFormat)
{
    HelpRegistry help;
    BindingProperty out;
    // Starts with a string so that the test also shows the earlier value being replaced by the
    // structure.
    out.SetString("replaced");
    BuildApiHelp(out, help.registry, static_cast<BindingHelpFormat>(3));
    EXPECT_EQ(KeysOf(out), (std::vector<std::string>{"events", "functions", "types"}));
    for (const BindingMember& member : Members(out)) {
        EXPECT_TRUE(member.GetValue().IsEmpty()) << member.GetKey();
    }
}

// The formats treat a repeated record differently: Full adds a second element, while Epytext
// writes to the same key again.
TEST(AppendHelpTest, AddsOneRecordToAMember)
{
    HelpRegistry help;
    BindingProperty list;
    AppendTypeHelp(list, *help.lane, BindingHelpFormat::Full, help.registry);
    AppendTypeHelp(list, *help.lane, BindingHelpFormat::Full, help.registry);
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"Lane", "Lane"})) << "Full appends";

    BindingProperty texts;
    AppendEventHelp(texts, *help.onPosition, BindingHelpFormat::Epytext, help.registry);
    AppendEventHelp(texts, *help.onPosition, BindingHelpFormat::Epytext, help.registry);
    EXPECT_EQ(KeysOf(texts), std::vector<std::string>{"OnPosition"}) << "Epytext sets the member of the name";

    BindingProperty untouched;
    // With an unknown format, the target isn't even turned into a collection or structure.
    AppendFunctionHelp(untouched, *help.ping, static_cast<BindingHelpFormat>(0), help.registry);
    EXPECT_TRUE(untouched.IsEmpty());
}

}  // namespace
}  // namespace Vorn

/*
 * Checks the native help records built from function, type and event records, before they are
 * turned into binding values or text. Most tests construct a HelpRegistry of their own, and some
 * change one of its records before calling the builder, which describes the record as it then
 * stands. Type references come out as a pair of names, one for the type and one for its element,
 * and ExpectIdentifier compares that pair wherever a help record holds one.
 */
#include "binding/api_description.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "help_test_support.h"

namespace Vorn {
namespace {

using Testing::HelpRegistry;
using Testing::Position;

// Uses non-fatal checks, so a mismatch reports both halves of the pair. Callers in loops add a
// trace, because the failure is located in this helper and not at the case.
void ExpectIdentifier(const BindingFullTypeIdentifier& actual, const char* type, const char* elementType)
{
    EXPECT_EQ(actual.type, type);
    EXPECT_EQ(actual.elementType, elementType);
}

TEST(BuildTypeIdentifierTest, IdentifiesEveryKindOfReference)
{
    BindingTypeRegistry registry;
    // The two types need different static ids as well as different names to get separate records.
    const BindingTypeRecord* standing =
        registry.RegisterType(8, "LeagueStanding", StaticTypeInfo(0x72000201), false).GetRecord();
    const BindingTypeRecord* tier =
        registry.RegisterType(4, "LeagueTier", StaticTypeInfo(0x72000202), true).GetRecord();
    struct Case {
        BindingTypeRef type;
        const char* expectedType;
        const char* expectedElement;
    };
    // For a struct or enum the record names the type itself; for a vector or map it names the
    // element. So {Vector, Struct, standing} gives "vector" and "LeagueStanding", while {Struct,
    // None, standing} gives "LeagueStanding" and an empty element. A code outside the known kinds
    // gives two empty names.
    const Case cases[] = {
        {{BindingTypeCode::None}, "", ""},
        {{BindingTypeCode::Bool}, "bool", ""},
        {{BindingTypeCode::UInt32}, "uint32", ""},
        {{BindingTypeCode::Float}, "float", ""},
        {{BindingTypeCode::String}, "string", ""},
        {{BindingTypeCode::Object}, "object", ""},
        {{BindingTypeCode::Blob}, "blob", ""},
        {{BindingTypeCode::Callback}, "callback", ""},
        {{BindingTypeCode::Enum, BindingTypeCode::None, tier}, "LeagueTier", ""},
        {{BindingTypeCode::Struct, BindingTypeCode::None, standing}, "LeagueStanding", ""},
        {{BindingTypeCode::Vector, BindingTypeCode::Struct, standing}, "vector", "LeagueStanding"},
        {{BindingTypeCode::Vector, BindingTypeCode::String}, "vector", "string"},
        {{BindingTypeCode::Map, BindingTypeCode::Enum, tier}, "map", "LeagueTier"},
        // Without a record, the kind's own name.
        {{BindingTypeCode::Enum}, "enum", ""},
        {{BindingTypeCode::Struct}, "struct", ""},
        {{BindingTypeCode::Vector, BindingTypeCode::Struct}, "vector", "struct"},
        {{BindingTypeCode::Vector}, "vector", ""},
        {{static_cast<BindingTypeCode>(42)}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.type.code));
        ExpectIdentifier(BuildTypeIdentifier(c.type), c.expectedType, c.expectedElement);
    }
}

// The arguments keep their position order because a caller may pass them by position: summonerId
// comes before lane, although sorting by name would swap them.
TEST(BuildFunctionHelpTest, DescribesParametersInPositionOrderWithTheirSignatureTypes)
{
    HelpRegistry help;
    const BindingFullFunctionHelp function = BuildFunctionHelp(*help.getPosition);
    EXPECT_EQ(function.name, "GetPosition");
    EXPECT_EQ(function.nameSpace, "");
    EXPECT_EQ(function.description, "-Finds a position.") << "the Full help keeps texts as they are";
    EXPECT_EQ(function.help, "Uses {cache}.");
    EXPECT_TRUE(function.threadSafe);
    // For an asynchronous function this is the name of the return type's record, the same name
    // that returns gives.
    EXPECT_EQ(function.async, "Position");
    EXPECT_EQ(function.tags, (std::vector<std::string>{"Plugins", "Plugin yev-leagues"}));
    ExpectIdentifier(function.returns, "Position", "");

    // Fatal, because the loop below indexes the arguments by the fixed count of three.
    ASSERT_EQ(function.arguments.size(), 3u);
    // These four arrays run in parallel: the same index in each describes one argument.
    const char* const names[] = {"summonerId", "lane", "verbose"};
    const char* const descriptions[] = {"The player", "Lane {filter}", ""};
    const char* const types[] = {"uint64", "Lane", "bool"};
    const bool optional[] = {false, true, false};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(function.arguments[i].name, names[i]);
        EXPECT_EQ(function.arguments[i].description, descriptions[i]);
        ExpectIdentifier(function.arguments[i].type, types[i], "");
        EXPECT_EQ(function.arguments[i].optional, optional[i]);
    }
}

// A parameter can carry a second type set for its route. The help still shows the type from the
// signature, so the override to string leaves "uint64" in place.
TEST(BuildFunctionHelpTest, ReportsTheSignatureTypeOverARouteOverride)
{
    HelpRegistry help;
    help.getPosition->parameters[0].overrideType = {BindingTypeCode::String};
    ExpectIdentifier(BuildFunctionHelp(*help.getPosition).arguments[0].type, "uint64", "");
}

TEST(BuildFunctionHelpTest, LeavesReturnsAndAsyncEmptyWithoutAReturnType)
{
    HelpRegistry help;
    const BindingFullFunctionHelp bare = BuildFunctionHelp(*help.ping);
    ExpectIdentifier(bare.returns, "", "");
    EXPECT_EQ(bare.async, "");
    EXPECT_TRUE(bare.arguments.empty());

    // An asynchronous function whose return type carries no record has no name to give.
    help.ping->async = true;
    // Struct without a record: returns falls back to the kind's name, "struct", but async stays
    // empty, since it takes a name only from a record.
    help.ping->returnType = {BindingTypeCode::Struct};
    const BindingFullFunctionHelp async = BuildFunctionHelp(*help.ping);
    EXPECT_EQ(async.async, "");
    ExpectIdentifier(async.returns, "struct", "");
}

// The return type is still there with its record; turning off the flag alone must empty the async
// name.
TEST(BuildFunctionHelpTest, NamesNoAsyncTypeForASynchronousFunction)
{
    HelpRegistry help;
    help.getPosition->async = false;
    EXPECT_EQ(BuildFunctionHelp(*help.getPosition).async, "");
}

// The order x, label, lanes tells registration order from name order, which would put x last.
TEST(BuildTypeHelpTest, DescribesAStructsFieldsInRegistrationOrder)
{
    HelpRegistry help;
    const BindingFullTypeHelp type = BuildStructTypeHelp(*help.position);
    EXPECT_EQ(type.name, "Position");
    // Size and offsets are compared with the compiler's own values, because padding and the size
    // of std::string differ between platforms.
    EXPECT_EQ(type.size, sizeof(Position));
    EXPECT_EQ(type.description, "");
    EXPECT_TRUE(type.tags.empty());
    EXPECT_TRUE(type.values.empty());
    ASSERT_EQ(type.fields.size(), 3u);
    EXPECT_EQ(type.fields[0].name, "x");
    EXPECT_EQ(type.fields[0].description, "Column");
    EXPECT_EQ(type.fields[0].offset, offsetof(Position, x));
    ExpectIdentifier(type.fields[0].type, "int32", "");
    EXPECT_EQ(type.fields[1].name, "label");
    EXPECT_EQ(type.fields[1].offset, offsetof(Position, label));
    ExpectIdentifier(type.fields[1].type, "string", "");
    EXPECT_EQ(type.fields[2].name, "lanes");
    EXPECT_EQ(type.fields[2].description, "{raw}");
    EXPECT_EQ(type.fields[2].offset, offsetof(Position, lanes));
    // The field is a vector of an enum, so the enum's name appears as the element type.
    ExpectIdentifier(type.fields[2].type, "vector", "Lane");
    for (const BindingFullFieldHelp& field : type.fields) {
        EXPECT_FALSE(field.optional);
    }
}

// Sorted by name and not by value: Top with 1 comes after Middle with 2. Mid and Middle share the
// value 2, and both are listed, so equal values must not be merged.
TEST(BuildTypeHelpTest, DescribesAnEnumsValuesInNameOrder)
{
    HelpRegistry help;
    const BindingFullTypeHelp type = BuildEnumTypeHelp(*help.lane);
    EXPECT_EQ(type.name, "Lane");
    EXPECT_EQ(type.size, 4u);
    EXPECT_EQ(type.description, "Where a {player} plays.");
    EXPECT_EQ(type.tags, (std::vector<std::string>{"game", "map"}));
    EXPECT_TRUE(type.fields.empty());
    struct Expected {
        const char* name;
        int32_t value;
        const char* description;
    };
    const Expected expected[] = {
        {"Bottom", -1, "-low {lane}"}, {"Mid", 2, ""}, {"Middle", 2, "Same as mid"}, {"Top", 1, "Upper lane"}};
    // Stops here on a wrong count, before the loop could index past the end of the values.
    ASSERT_EQ(type.values.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(type.values[i].name, expected[i].name);
        EXPECT_EQ(type.values[i].value, expected[i].value);
        EXPECT_EQ(type.values[i].description, expected[i].description);
    }
}

// An event holds only its payload's record, so the builder has to tell from the record whether it
// names a struct or an enum. Both kinds are checked, the enum through an event added here.
TEST(BuildEventHelpTest, NamesThePayloadAsAStructOrEnumReference)
{
    HelpRegistry help;
    const BindingFullEventHelp event = BuildEventHelp(*help.onPosition);
    EXPECT_EQ(event.name, "OnPosition");
    EXPECT_EQ(event.description, "Sent when {it} moves.");
    EXPECT_EQ(event.tags, std::vector<std::string>{"game"});
    ExpectIdentifier(event.type, "Position", "");

    const BindingEventRecord* onLane = help.registry.FindOrCreateEvent("OnLane", help.lane).GetRecord();
    ExpectIdentifier(BuildEventHelp(*onLane).type, "Lane", "");
}

// Without a payload record, the event is described as a struct reference with no record, which
// gives the kind's name "struct".
TEST(BuildEventHelpTest, FallsBackToTheKindNameWithoutAPayloadRecord)
{
    HelpRegistry help;
    const BindingFullEventHelp event = BuildEventHelp(*help.onQuiet);
    EXPECT_EQ(event.name, "OnQuiet");
    ExpectIdentifier(event.type, "struct", "");
}

}  // namespace
}  // namespace Vorn

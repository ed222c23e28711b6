/*
 * Compares the epytext help output as whole strings, so line order, blank lines and CRLF endings
 * are all part of what is expected. Type names and escaping are tested first on plain tables,
 * since the writers' output contains both. The record tests then take functions, structs, enums
 * and events from a shared fixture and pass them to a writer through one helper. Escaping depends
 * on where a text stands: descriptions of functions, parameters, enums and events are escaped,
 * while those of struct fields and enum values go out raw.
 */
#include "binding/api_help.h"

#include <gtest/gtest.h>

#include <string>

#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "help_test_support.h"

namespace Vorn {
namespace {

using Testing::HelpRegistry;

// For scalars the code alone decides the text, while Struct and Enum put the name from the record
// inside L{}. Vector and Map wrap the name of their element, so {Map, Enum, tier} gives
// dict[L{LeagueTier}], with no mention of a key type. The codes 20 and 0xFFFFFFFF give an empty
// string.
TEST(HelpTypeNameTest, NamesEveryCode)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* standing =
        registry.RegisterType(8, "LeagueStanding", StaticTypeInfo(0x72000101), false).GetRecord();
    const BindingTypeRecord* tier =
        registry.RegisterType(4, "LeagueTier", StaticTypeInfo(0x72000102), true).GetRecord();
    struct Case {
        // The braces in the table fill this in the order code, element code, record, which is why
        // a plain enum or struct row needs None in the middle.
        BindingTypeRef type;
        const char* expected;
    };
    const Case cases[] = {
        {{BindingTypeCode::None}, ""},
        {{BindingTypeCode::Bool}, "bool"},
        {{BindingTypeCode::Int8}, "int8"},
        {{BindingTypeCode::UInt16}, "uint16"},
        {{BindingTypeCode::Int32}, "int32"},
        {{BindingTypeCode::UInt64}, "uint64"},
        {{BindingTypeCode::Double}, "double"},
        {{BindingTypeCode::String}, "string"},
        {{BindingTypeCode::Object}, "object"},
        {{BindingTypeCode::Blob}, "bytearray"},
        {{BindingTypeCode::Enum, BindingTypeCode::None, tier}, "L{LeagueTier}"},
        {{BindingTypeCode::Struct, BindingTypeCode::None, standing}, "L{LeagueStanding}"},
        {{BindingTypeCode::Callback}, "callback"},
        {{BindingTypeCode::Vector, BindingTypeCode::Struct, standing}, "list[L{LeagueStanding}]"},
        {{BindingTypeCode::Vector, BindingTypeCode::String}, "list[string]"},
        {{BindingTypeCode::Map, BindingTypeCode::Enum, tier}, "dict[L{LeagueTier}]"},
        {{BindingTypeCode::Map, BindingTypeCode::Object}, "dict[object]"},
        // A reference without a record names nothing rather than reading a null record.
        {{BindingTypeCode::Struct}, "L{}"},
        {{BindingTypeCode::Vector, BindingTypeCode::Enum}, "list[L{}]"},
        {{BindingTypeCode::Vector}, "list[]"},
        {{static_cast<BindingTypeCode>(20)}, ""},
        {{static_cast<BindingTypeCode>(0xFFFFFFFF)}, ""},
    };
    for (const Case& c : cases) {
        // The code is cast to an integer so that a failure can print it, even for a value without
        // an enumerator.
        EXPECT_EQ(GetHelpTypeName(c.type), c.expected) << static_cast<uint32_t>(c.type.code);
    }
}

// A hyphen is escaped only as the first character, a brace wherever it stands: in -{x the hyphen
// becomes E{-}, the brace E{lb}, and x is kept. Existing escapes are not recognised, so E{lb}
// turns into EE{lb}lbE{rb} and escaping a text twice changes it twice.
TEST(EscapeEpytextTest, EscapesALeadingHyphenAndEveryBrace)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"-{x", "E{-}E{lb}x"},
        {"-", "E{-}"},
        {"a-b", "a-b"},
        {"--", "E{-}-"},
        {"{a} and {b}", "E{lb}aE{rb} and E{lb}bE{rb}"},
        {"}{", "E{rb}E{lb}"},
        {" -x", " -x"},
        {"E{lb}", "EE{lb}lbE{rb}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeEpytext(c.text), c.expected) << c.text;
    }
}

TEST(EscapeEpytextTest, AppendsAfterExistingText)
{
    std::string out = "-kept ";
    // Leading means first in the appended text, not in the output: this hyphen is escaped although
    // out already holds six characters, and the old one at index 0 stays as it is.
    AppendEscapedEpytext(out, "-{}");
    EXPECT_EQ(out, "-kept E{-}E{lb}E{rb}");
}

TEST(EscapeEpytextTest, KeepsEmbeddedNulCharacters)
{
    // The length is passed because a string built from the bare literal would stop at the NUL. The
    // result has 7 characters: a, the NUL and the five of E{lb}.
    const std::string text("a\0{", 3);
    EXPECT_EQ(EscapeEpytext(text), std::string("a\0E{lb}", 7));
}

// GoogleTest builds a new fixture object for each test, so a record that one test adds does not
// reach the next.
class EpytextTest : public ::testing::Test {
protected:
    // Record is deduced from the writer as well as from the argument, so a writer paired with
    // another record type does not compile.
    template <typename Record>
    static std::string Write(void (*write)(std::string&, const Record&), const Record& record)
    {
        std::string out;
        write(out, record);
        return out;
    }

    HelpRegistry help;
};

TEST_F(EpytextTest, WritesAFunctionWithParametersTagsAndFlags)
{
    // The verbose parameter gets a type line but no param line, and the async line repeats the
    // return type instead of a plain true.
    EXPECT_EQ(Write(&WriteFunctionHelpEpytext, *help.getPosition),
              "E{-}Finds a position.\r\n\r\n"
              "Uses E{lb}cacheE{rb}.\r\n\r\n"
              "@param summonerId: The player\r\n"
              "@type summonerId: uint64\r\n"
              "@param lane: (optional) Lane E{lb}filterE{rb}\r\n"
              "@type lane: L{Lane}\r\n"
              "@type verbose: bool\r\n"
              "@rtype: L{Position}\r\n"
              "@tags: Plugins,Plugin yev-leagues\r\n"
              "@threadsafe: true\r\n"
              "@async: L{Position}\r\n");
}

TEST_F(EpytextTest, WritesNothingForABareFunction)
{
    EXPECT_EQ(Write(&WriteFunctionHelpEpytext, *help.ping), "");
}

TEST_F(EpytextTest, WritesTheAsyncLineEvenWithoutAReturnType)
{
    BindingFunctionRecord* function = help.registry.AddFunction("Later", 0);
    function->async = true;
    // Tags are joined with commas and an empty one keeps its place, giving a,,b. Without a return
    // type the rtype line is dropped, but the async line stays and ends in an empty type name.
    function->tags = {"a", "", "b"};
    EXPECT_EQ(Write(&WriteFunctionHelpEpytext, *function), "@tags: a,,b\r\n@async: \r\n");
}

TEST_F(EpytextTest, WritesAParameterTypeLineAlways)
{
    // This record has no owner and is in no registry; the writer gets by with the fields set here.
    BindingParameterRecord parameter;
    parameter.name = "ids";
    parameter.type = {BindingTypeCode::Vector, BindingTypeCode::UInt64};
    EXPECT_EQ(Write(&WriteParameterHelpEpytext, parameter), "@type ids: list[uint64]\r\n");
    parameter.optional = true;
    EXPECT_EQ(Write(&WriteParameterHelpEpytext, parameter), "@type ids: list[uint64]\r\n")
        << "the optional mark goes with the description";
    parameter.description = "{all}";
    EXPECT_EQ(Write(&WriteParameterHelpEpytext, parameter),
              "@param ids: (optional) E{lb}allE{rb}\r\n@type ids: list[uint64]\r\n");
}

TEST_F(EpytextTest, WritesAStructWithUnescapedFieldDescriptions)
{
    // Unlike a parameter, a field gets its ivar line even without a description, as label shows
    // with the space left after its colon.
    EXPECT_EQ(Write(&WriteStructHelpEpytext, *help.position),
              "@ivar x: Column\r\n"
              "@type x: int32\r\n"
              "@ivar label: \r\n"
              "@type label: string\r\n"
              "@ivar lanes: {raw}\r\n"
              "@type lanes: list[L{Lane}]\r\n");
}

TEST_F(EpytextTest, WritesAnEnumByValueWithSharedValuesBothListed)
{
    // Values are ordered as signed numbers, so -1 comes before 1. Mid has no description, and its
    // line ends right after the closing parenthesis.
    EXPECT_EQ(Write(&WriteEnumHelpEpytext, *help.lane),
              "Where a E{lb}playerE{rb} plays.\r\n\r\n"
              "@cvar Bottom: (-1) -low {lane}\r\n"
              "@cvar Top: (1) Upper lane\r\n"
              "@cvar Mid: (2)\r\n"
              "@cvar Middle: (2) Same as mid\r\n"
              "@tags: game,map\r\n"
              "@size: 4\r\n");
}

TEST_F(EpytextTest, WritesABuiltInEnum)
{
    // The lookup result is dereferenced at once, so the type must already be in the registry that
    // the fixture holds.
    EXPECT_EQ(Write(&WriteEnumHelpEpytext, *help.registry.FindTypeByName("BindingHelpFormat")),
              "Help format for binding functions and types.\r\n\r\n"
              "@cvar Full: (1) Native help format\r\n"
              "@cvar Epytext: (2) Python epytext format\r\n"
              "@tags: $builtin,help\r\n"
              "@size: 4\r\n");
}

TEST_F(EpytextTest, WritesAnEventParagraphEvenWhenEmpty)
{
    EXPECT_EQ(Write(&WriteEventHelpEpytext, *help.onPosition), "Sent when E{lb}itE{rb} moves.\r\n\r\n@tags: game\r\n");
    // The two line breaks that close the description are written even when it is empty, while the
    // tags line is left out when there are no tags.
    EXPECT_EQ(Write(&WriteEventHelpEpytext, *help.onQuiet), "\r\n\r\n");
    EXPECT_EQ(Write(&WriteEventHelpEpytext, *help.registry.FindEvent("OnCallback")),
              "Fired when a callback is invoked.\r\n\r\n@tags: $builtin\r\n");
}

TEST_F(EpytextTest, AppendsToTheOutput)
{
    // The Write helper starts from an empty string and could not tell appending from replacing, so
    // this test passes in a text of its own.
    std::string out = "before|";
    WriteEventHelpEpytext(out, *help.onQuiet);
    EXPECT_EQ(out, "before|\r\n\r\n");
}

}  // namespace
}  // namespace Vorn

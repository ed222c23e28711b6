/*
 * Tests FormatNamed, which turns a pattern with named placeholders into a positional pattern for
 * Format and collects the arguments into a field map under their names. The table tests go through
 * ExpectNamedCases, which compares the positional text exactly and the fields by way of Describe.
 * Later tests use the MakeFailure functions, where the same arguments end up both in the finished
 * message and in the fields. The two stages differ in their expected text: a doubled percent stays
 * doubled after FormatNamed and becomes single after Format.
 */
#include "binding/format_named.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Vorn {
namespace {

// Fields as "key" -> readable value, so expectations read as one table.
std::map<std::string, std::string> Describe(const FailureFieldMap& fields)
{
    std::map<std::string, std::string> described;
    for (const auto& [key, field] : fields) {
        // The prefix keeps the kind visible: a Signed 3 reads int:3 and an Unsigned 3 reads
        // uint:3, so a change of kind fails even when the number is equal. Text gets no prefix.
        switch (field.kind) {
            case FailureFieldKind::Bool:
                described[key] = field.boolValue ? "bool:true" : "bool:false";
                break;
            case FailureFieldKind::Signed:
                described[key] = "int:" + std::to_string(field.signedValue);
                break;
            case FailureFieldKind::Unsigned:
                described[key] = "uint:" + std::to_string(field.unsignedValue);
                break;
            case FailureFieldKind::Double:
                // NaN gets a fixed word, because its printed form can differ between C libraries.
                // Other doubles go through Format, so 0.5 reads double:0.5 and not 0.500000 as
                // std::to_string would write it.
                described[key] =
                    std::isnan(field.doubleValue) ? "double:nan" : "double:" + Format("%1", field.doubleValue);
                break;
            case FailureFieldKind::Text:
                described[key] = field.text;
                break;
        }
    }
    return described;
}

// Makes arguments that are all of the Text kind; cases that need another kind write out the
// FailureField themselves.
std::vector<FailureField> Texts(std::initializer_list<const char*> texts)
{
    std::vector<FailureField> fields;
    for (const char* text : texts) fields.push_back(FailureField::Text(text));
    return fields;
}

// Here positional is the pattern that FormatNamed writes, not the finished message, and fields
// holds values in the form that Describe gives.
struct NamedCase {
    const char* pattern;
    std::vector<FailureField> arguments;
    std::string positional;
    std::map<std::string, std::string> fields;
};

void ExpectNamedCases(const std::vector<NamedCase>& cases)
{
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Both outputs are new for each case, so nothing left over from an earlier pattern can
        // hide a missing write.
        std::string output;
        FailureFieldMap fields;
        FormatNamed(c.pattern, c.arguments.data(), c.arguments.size(), output, fields);
        EXPECT_EQ(output, c.positional);
        EXPECT_EQ(Describe(fields), c.fields);
    }
}

TEST(FormatNamedTest, TurnsNamedPlaceholdersIntoPositionalOnes)
{
    // Numbers follow the order of the placeholders. One without an argument vanishes from both
    // outputs, so {a} and {b} with a single text leaves "%1 and ". Doubled braces become literal
    // ones and use no argument, while an empty name uses a number but stores no field. What
    // follows a colon is passed on as a format: {url:s} in second place becomes %2$s, and {n:-8s}
    // becomes %1$-8s.
    ExpectNamedCases({
        {"Error response for {method} {url}: {error}",
         Texts({"GET", "/x", "gone"}),
         "Error response for %1 %2: %3",
         {{"method", "GET"}, {"url", "/x"}, {"error", "gone"}}},
        {"{a} and {b}", Texts({"x"}), "%1 and ", {{"a", "x"}}},
        {"{a}{b}", Texts({}), "", {}},
        {"{{word}}", Texts({"x"}), "{word}", {}},
        {"close } and }} alone", Texts({}), "close } and } alone", {}},
        {"100%% of {a}", Texts({"x"}), "100%% of %1", {{"a", "x"}}},
        {"empty name {}", Texts({"x"}), "empty name %1", {}},
        {"{method} {url:s}", Texts({"GET", "/x"}), "%1 %2$s", {{"method", "GET"}, {"url", "/x"}}},
        {"{n:-8s}|", Texts({"x"}), "%1$-8s|", {{"n", "x"}}},
    });
}

// A name ending in ! stores its argument without printing it and also removes the blanks in front
// of it. The hidden argument still uses up its number, so "a \t{first!} {second}" becomes "a %2".
TEST(FormatNamedTest, ReadsOptionsAndEscapesInsideBraces)
{
    // A backslash keeps the next character as part of the name, so \} does not close the
    // placeholder and \? does not start a replacement text. A bare { inside a name is dropped,
    // which turns {a{b} into the key ab. A placeholder that is never closed disappears along with
    // the rest of the pattern, but a backslash at the end of plain text is kept.
    ExpectNamedCases({
        {"{a\\}b} {c\\?d}", Texts({"1", "2"}), "%1 %2", {{"a}b", "1"}, {"c?d", "2"}}},
        {"{a{b}", Texts({"1"}), "%1", {{"ab", "1"}}},
        {"x {a", Texts({"1"}), "x ", {}},
        {"x {a} y\\", Texts({"1"}), "x %1 y\\", {{"a", "1"}}},
        {"x {a\\", Texts({"1"}), "x ", {}},
        {"error: {detail!}", Texts({"deep"}), "error:", {{"detail", "deep"}}},
        {"a \t{first!} {second}", Texts({"1", "2"}), "a %2", {{"first", "1"}, {"second", "2"}}},
    });
}

TEST(FormatNamedTest, TypedKeysGetTheSuffixOfTheArgumentsKind)
{
    // A leading # adds a suffix chosen by the kind: _int for Signed and Unsigned, _bool, _float or
    // _str. A name that already ends in a recognised suffix stays as it is, even if the kind
    // disagrees, so a Text under size_long keeps that key. The match is case-sensitive, which
    // turns count_INT into count_INT_int, and _id is not recognised, so user_id becomes
    // user_id_str.
    ExpectNamedCases({
        {"{#count}", {FailureField::Signed(3)}, "%1", {{"count_int", "int:3"}}},
        {"{#count}", {FailureField::Unsigned(3)}, "%1", {{"count_int", "uint:3"}}},
        {"{#ok}", {FailureField::Bool(true)}, "%1", {{"ok_bool", "bool:true"}}},
        {"{#ratio}", {FailureField::Double(0.5)}, "%1", {{"ratio_float", "double:0.5"}}},
        {"{#name}", Texts({"x"}), "%1", {{"name_str", "x"}}},
        {"{#count_int}", {FailureField::Signed(3)}, "%1", {{"count_int", "int:3"}}},
        {"{#retry_time}", {FailureField::Signed(3)}, "%1", {{"retry_time", "int:3"}}},
        {"{#peer_ip} {#size_long}", Texts({"a", "b"}), "%1 %2", {{"peer_ip", "a"}, {"size_long", "b"}}},
        {"{#user_id}", Texts({"x"}), "%1", {{"user_id_str", "x"}}},
        {"{#count_INT}", {FailureField::Signed(1)}, "%1", {{"count_INT_int", "int:1"}}},
        {"{count}", {FailureField::Signed(3)}, "%1", {{"count", "int:3"}}},
    });
}

// The text after ? is written when the argument is empty, false or zero, and then no field is
// stored. NaN does not equal zero, so it counts as a value and keeps its placeholder and field.
TEST(FormatNamedTest, ReplacementTextStandsInForEmptyArguments)
{
    // A percent sign in the replacement is doubled, because the output is still a pattern for
    // Format. A replaced argument keeps its number, so in {a?none}{b} the second placeholder is
    // %2.
    ExpectNamedCases({
        {"[{a?none}]", Texts({""}), "[none]", {}},
        {"[{a?none}]", Texts({"x"}), "[%1]", {{"a", "x"}}},
        {"[{a?no}]", {FailureField::Bool(false)}, "[no]", {}},
        {"[{a?zero}]", {FailureField::Signed(0)}, "[zero]", {}},
        {"[{a?zero}]", {FailureField::Unsigned(0)}, "[zero]", {}},
        {"[{a?zero}]", {FailureField::Double(0.0)}, "[zero]", {}},
        {"[{a?zero}]", {FailureField::Double(std::numeric_limits<double>::quiet_NaN())}, "[%1]", {{"a", "double:nan"}}},
        {"[{a?100%}]", Texts({""}), "[100%%]", {}},
        {"{a?none}{b}", Texts({"", "y"}), "none%2", {{"b", "y"}}},
    });
}

// Percent specifications and named placeholders share one argument count, but the former store no
// field. After %d the next name is number 2; after %2$s it is number 3, because counting goes on
// from the explicit number.
TEST(FormatNamedTest, PercentSpecificationsAreUnnamedPlaceholders)
{
    // A specification with no argument left is removed, so {a} %s with one text gives "%1 ". A
    // single percent at the end of the pattern is kept, even with an argument to spare.
    ExpectNamedCases({
        {"%d items in {list}", Texts({"7", "bag"}), "%d items in %2", {{"list", "bag"}}},
        {"%2$s then {next}", Texts({"a", "b", "c"}), "%2$s then %3", {{"next", "c"}}},
        {"%1 {a}", Texts({"x", "y"}), "%1 %2", {{"a", "y"}}},
        {"{a} %s", Texts({"x"}), "%1 ", {{"a", "x"}}},
        {"{a} %", Texts({"x", "y"}), "%1 %", {{"a", "x"}}},
    });
}

// A digit right after a bare %1 would be read as part of the number, so %1 followed by 5 would
// mean argument 15. The placeholder is then written in full, as %1$s for a text or %1$d for a
// Signed. A dollar sign after it needs the same care.
TEST(FormatNamedTest, BarePlaceholderBeforeADigitKeepsItsNumber)
{
    // In the third case the digit comes from the replacement text of the next placeholder, so
    // looking at the pattern alone would not reveal it.
    ExpectNamedCases({
        {"{a}5 items", Texts({"x"}), "%1$s5 items", {{"a", "x"}}},
        {"{a}$", Texts({"x"}), "%1$s$", {{"a", "x"}}},
        {"{a}{b?2}", Texts({"x", ""}), "%1$s2", {{"a", "x"}}},
        {"{#n}0", {FailureField::Signed(1)}, "%1$d0", {{"n_int", "int:1"}}},
    });
    // Goes through Format as well: the result has to be 50 left, and not a reference to an
    // argument 10.
    EXPECT_EQ(MakeFailure1("{count}0 left", "5").GetMessage(), std::string("50 left"));
}

TEST(FormatNamedTest, LeavesTheArgumentsUntouched)
{
    const std::vector<FailureField> arguments = Texts({"GET", "/x", "gone"});
    std::string output;
    FailureFieldMap fields;
    FormatNamed("{method} {url} {error}", arguments.data(), arguments.size(), output, fields);
    // The texts are stored in the fields and needed again by Format below; moving them out would
    // leave gaps in the final message.
    EXPECT_EQ(arguments[0].text, "GET");
    EXPECT_EQ(arguments[2].text, "gone");
    EXPECT_EQ(Format(output.c_str(), arguments[0].text, arguments[1].text, arguments[2].text), "GET /x gone");
}

TEST(FormatNamedTest, BuildersFillMessageAndFieldsFromTheSameTexts)
{
    struct BuilderCase {
        const char* name;
        Failure failure;
        std::string message;
        std::map<std::string, std::string> fields;
        int32_t code;
    };
    // The cases are added as temporaries, so each Failure can be moved into the vector. A braced
    // list for the whole vector would have to copy them.
    std::vector<BuilderCase> cases;
    cases.push_back({"MakeFailure1",
                     MakeFailure1("Couldn't convert LCDS call parameters: {error}", "bad value"),
                     "Couldn't convert LCDS call parameters: bad value",
                     {{"error", "bad value"}},
                     0});
    // The payload has braces and quotes of its own, which must reach the message unchanged, since
    // it is an argument and not part of the pattern.
    cases.push_back({"MakeFailure2",
                     MakeFailure2("Failed to deserialize response payload \"{payload}\" to a {type}", "{\"a\":1}",
                                  "Vorn::Resource"),
                     "Failed to deserialize response payload \"{\"a\":1}\" to a Vorn::Resource",
                     {{"payload", "{\"a\":1}"}, {"type", "Vorn::Resource"}},
                     0});
    cases.push_back({"MakeFailure2B",
                     MakeFailure2B("Couldn't convert LCDS DTO {name} to C++ from {json}", "TeamDTO", "[]"),
                     "Couldn't convert LCDS DTO TeamDTO to C++ from []",
                     {{"name", "TeamDTO"}, {"json", "[]"}},
                     0});
    cases.push_back({"MakeFailure3",
                     MakeFailure3("Error reading streamed response for {method} {url}: {error}", "GET", "/a", "eof"),
                     "Error reading streamed response for GET /a: eof",
                     {{"method", "GET"}, {"url", "/a"}, {"error", "eof"}},
                     0});
    cases.push_back({"MakeFailure3B",
                     MakeFailure3B("Error converting response for {method} {url}: {error}", "POST", "/b", "bad"),
                     "Error converting response for POST /b: bad",
                     {{"method", "POST"}, {"url", "/b"}, {"error", "bad"}},
                     0});
    cases.push_back(
        {"MakeFailure4",
         MakeFailure4("Expected '{expected}' as LCDS response for {destination}.{method}, but got '{actual}'",
                      "com.x.TeamDTO", "summonerTeamService", "findTeamById", "com.x.Other"),
         "Expected 'com.x.TeamDTO' as LCDS response for summonerTeamService.findTeamById, but got 'com.x.Other'",
         {{"expected", "com.x.TeamDTO"},
          {"destination", "summonerTeamService"},
          {"method", "findTeamById"},
          {"actual", "com.x.Other"}},
         0});
    // The code is stored as errorCode_int beside the named arguments, so three arguments give four
    // fields.
    cases.push_back({"MakeFailureWithCode3 404",
                     MakeFailureWithCode3(404, "Error response for {method} {url}: {error}", "GET", "/x", "gone"),
                     "Error response for GET /x: gone",
                     {{"errorCode_int", "int:404"}, {"method", "GET"}, {"url", "/x"}, {"error", "gone"}},
                     404});
    cases.push_back(
        {"MakeFailureWithCode3 400",
         MakeFailureWithCode3(400, "Request not sent: Error converting parameters for {method} {url}: {error}", "PUT",
                              "/c", "no"),
         "Request not sent: Error converting parameters for PUT /c: no",
         {{"errorCode_int", "int:400"}, {"method", "PUT"}, {"url", "/c"}, {"error", "no"}},
         400});
    cases.push_back({"doubled percent", MakeFailure1("{a} is 100%% done", "x"), "x is 100% done", {{"a", "x"}}, 0});
    // Inserted arguments are not scanned again, so %1, {url} and %s stay literal text; a second
    // pass over the result would replace them.
    cases.push_back({"arguments that look like templates",
                     MakeFailure3("{method} {url}: {error}", "%1", "{url}", "50% %s"),
                     "%1 {url}: 50% %s",
                     {{"method", "%1"}, {"url", "{url}"}, {"error", "50% %s"}},
                     0});

    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The next line compares a C string with a std::string, which is undefined for a null
        // pointer, so a null has to end the test first.
        ASSERT_NE(GetFailureMessage(c.failure), nullptr);
        EXPECT_EQ(GetFailureMessage(c.failure), c.message);
        EXPECT_EQ(Describe(c.failure.GetFields()), c.fields);
        EXPECT_EQ(c.failure.GetCode(), c.code);
    }
}

TEST(FormatNamedTest, BuiltFailuresRenderAsJsonWithTheirFields)
{
    EXPECT_EQ(FailureToString(MakeFailure1("Couldn't convert LCDS call parameters: {error}", "bad")),
              R"({"message":"Couldn't convert LCDS call parameters: bad","error":"bad"})");
    // After message the fields come in key order and not in the order of the pattern; error sorts
    // before errorCode_int because it is a prefix of it.
    EXPECT_EQ(
        FailureToString(MakeFailureWithCode3(404, "Error response for {method} {url}: {error}", "GET", "/x", "gone")),
        R"({"message":"Error response for GET /x: gone","error":"gone","errorCode_int":404,)"
        R"("method":"GET","url":"/x"})");
}

TEST(FormatNamedTest, FieldsKeepFullTextsWhileTheMessageIsCut)
{
    // With 6000 characters of payload the whole message no longer fits the format buffer.
    const std::string payload(6000, 'p');
    const Failure failure =
        MakeFailure2("Failed to deserialize response payload \"{payload}\" to a {type}", payload, "Vorn::Resource");
    ASSERT_NE(failure.FindField("payload"), nullptr);
    EXPECT_EQ(failure.FindField("payload")->text, payload);
    // Fields are stored apart from the message, so the cut does not reach them.
    EXPECT_EQ(failure.FindField("type")->text, "Vorn::Resource");
    const std::string message = GetFailureMessage(failure);
    // The length is one less than the buffer size, which leaves room for the terminating NUL.
    EXPECT_EQ(message.size(), kFormatBufferSize - 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the beginning survives and the end is cut.
    EXPECT_EQ(message.rfind("Failed to deserialize response payload \"ppp", 0), 0u);
}

TEST(FormatNamedTest, BuildersIgnoreMissingAndExtraArguments)
{
    // The second placeholder has no argument and leaves nothing behind, but the text before it
    // stays, including the final blank.
    const Failure missing = MakeFailure1("{first} and {second}", "one");
    EXPECT_STREQ(GetFailureMessage(missing), "one and ");
    EXPECT_EQ(Describe(missing.GetFields()), (std::map<std::string, std::string>{{"first", "one"}}));

    // Arguments beyond the last placeholder have no name to be stored under, so they reach neither
    // the message nor the fields.
    const Failure extra = MakeFailure3("only {method}", "GET", "/unused", "unused");
    EXPECT_STREQ(GetFailureMessage(extra), "only GET");
    EXPECT_EQ(Describe(extra.GetFields()), (std::map<std::string, std::string>{{"method", "GET"}}));

    // A null pattern counts as an empty one: the message is an empty string and not null, and the
    // argument is dropped.
    const Failure none = MakeFailure1(nullptr, "x");
    EXPECT_STREQ(GetFailureMessage(none), "");
    EXPECT_TRUE(none.GetFields().empty());
}

}  // namespace
}  // namespace Vorn

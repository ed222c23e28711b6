/*
 * Checks ParseYaml by turning its result into one line of text and comparing that with a literal.
 * A test hands document and expectation pairs to ExpectCases, which sends them through Read, and
 * Read runs ParseYaml on a fresh BindingResult and returns either the Dump of the value or the
 * error message. Because Dump marks the kind of a number, the literals pin down how a scalar was
 * typed as well as its value. A seeded generator adds random documents in two spellings that have
 * to read alike. Tests of budgets, leftover state and text length call ParseYaml directly, since
 * they need the result object itself.
 */
#include "serialization/yaml_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "support/comma_decimal_locale.h"

namespace Vorn {
namespace {

// A compact, kind-tagged text of a value: ~ empty, true/false, s-1 signed, u5 unsigned, f1.5
// float, "x" string, [..] collection, {"key":..} structure.
std::string Dump(const BindingProperty& value)
{
    // The prefix letter keeps apart values that would otherwise print alike: unsigned 5 is u5, a
    // float 5 is f5 and the text 5 is "5".
    switch (value.GetKind()) {
        case BindingPropertyKind::Empty:
            return "~";
        case BindingPropertyKind::Bool:
            return value.GetBool() ? "true" : "false";
        case BindingPropertyKind::Signed:
            return "s" + std::to_string(value.GetSigned());
        case BindingPropertyKind::Unsigned:
            return "u" + std::to_string(value.GetUnsigned());
        case BindingPropertyKind::Float: {
            char buffer[64];
            // to_chars without a format gives the shortest text that reads back to the same
            // double, in fixed or scientific form, whichever is shorter. So 1e20 prints as 1e+20,
            // yet 2 to the 64th prints all 20 digits, because its exponent form needs 22
            // characters. The 64 bytes are ample for that, and the process locale has no
            // influence.
            const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value.GetDouble());
            return "f" + std::string(buffer, result.ptr);
        }
        case BindingPropertyKind::String:
            // The text goes in unescaped, so quotes and line breaks inside a string show up raw in
            // expectations.
            return "\"" + *value.GetString() + "\"";
        case BindingPropertyKind::Collection: {
            std::string out = "[";
            for (const BindingProperty& element : value.Elements()) {
                // The opening bracket already counts as one character, so a size above 1 means an
                // element has been written and a comma is due.
                out += (out.size() > 1 ? "," : "") + Dump(element);
            }
            return out + "]";
        }
        case BindingPropertyKind::Structure: {
            std::string out = "{";
            for (const BindingMember& member : Members(value)) {
                // Members appear in the order in which Members yields them, with no sorting here,
                // so expectations also fix the member order.
                out += (out.size() > 1 ? ",\"" : "\"") + member.GetKey() + "\":" + Dump(member.GetValue());
            }
            return out + "}";
        }
        default:
            return "?";
    }
}

// The dump of the document's value, or "error: " and the message.
std::string Read(const std::string& text)
{
    // A new result for each call keeps one case from affecting the next. Success and failure
    // cannot be confused in the returned text: a string value is dumped with a leading quote, so
    // no dump begins with "error: ".
    BindingResult result;
    ParseYaml(result, text);
    return result.IsOk() ? Dump(result.GetValue()) : "error: " + result.GetError();
}

// One table row: a YAML document and the exact text Read must return for it, whether a dump or an
// error.
struct Case {
    std::string text;
    std::string expected;
};

void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // EXPECT_EQ lets the remaining rows run after a mismatch. The document is added to the
        // message because a failure is reported at this line, whichever row or test caused it.
        EXPECT_EQ(Read(c.text), c.expected) << "document: " << c.text;
    }
}

// Nested flow sequences `depth` deep around `inner`.
std::string Nested(size_t depth, const std::string& inner)
{
    // Nested(2, "1") gives [[1]]. Dump writes collections with the same brackets, so the helper
    // serves for input and, around an already dumped inner text, for expected output too.
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// A text with no content, even one with a bare document start, is a success with an empty value
// and not an error. The last row shows that an explicit end marker after the value does not count
// as a second document.
TEST(YamlReaderTest, EmptyTextsGiveAnEmptyValue)
{
    ExpectCases({
        {"", "~"},
        {"# only a comment\n", "~"},
        {"   \n\n", "~"},
        {"---\n", "~"},
        {"--- 1\n...\n", "u1"},
    });
}

// An untagged plain scalar becomes null, a number or a bool only if its whole text fits; otherwise
// it stays a string. The kind of a number follows its value and not its spelling, so 5.0 and 1e3
// come out unsigned. A leading zero does not mean octal here: 017 is 17, whereas the same text
// tagged !!int is 15.
TEST(YamlReaderTest, TypesUntaggedPlainScalarsByTheirText)
{
    ExpectCases({
        // null words; anything else stays text
        {"~", "~"},
        {"null", "~"},
        {"Null", "~"},
        {"NULL", "~"},
        {"a:", "{\"a\":~}"},
        {"nul", "\"nul\""},
        {"nULL", "\"nULL\""},
        // numbers: integral ones unsigned (minus zero too) or signed, fractions floats
        {"1", "u1"},
        {"-1", "s-1"},
        {"+5", "u5"},
        {"-0", "u0"},
        {"-0.0", "u0"},
        {"5.0", "u5"},
        {"1e3", "u1000"},
        {"0x1A", "u26"},
        {"017", "u17"},
        {"1.5", "f1.5"},
        {"2.5", "f2.5"},
        {".5", "f0.5"},
        {"-2.25", "f-2.25"},
        {"nan", "fnan"},
        // positive infinity stays text
        {"1e999", "\"1e999\""},
        {"inf", "\"inf\""},
        // bool words, case as listed
        {"true", "true"},
        {"True", "true"},
        {"TRUE", "true"},
        {"y", "true"},
        {"Y", "true"},
        {"yes", "true"},
        {"Yes", "true"},
        {"YES", "true"},
        {"on", "true"},
        {"On", "true"},
        {"ON", "true"},
        {"false", "false"},
        {"False", "false"},
        {"FALSE", "false"},
        {"n", "false"},
        {"N", "false"},
        {"no", "false"},
        {"No", "false"},
        {"NO", "false"},
        {"off", "false"},
        {"Off", "false"},
        {"OFF", "false"},
        {"tRUE", "\"tRUE\""},
        {"oN", "\"oN\""},
        // other texts
        {"hello world", "\"hello world\""},
        {"0x", "\"0x\""},
        {"1_000", "\"1_000\""},
        {"-x", "\"-x\""},
        {".nan", "\".nan\""},
    });
}

// Integers must not pass through a double on their way in. 9007199254740993 is 2 to the 53rd plus
// 1, which a double would round to ...992. Only integral values outside the 64-bit ranges fall
// back to a float and may lose digits, as -9223372036854775809 does when it dumps with a final 8.
TEST(YamlReaderTest, ReadsDecimalIntegersExactly)
{
    ExpectCases({
        {"9007199254740993", "u9007199254740993"},
        {"18446744073709551615", "u18446744073709551615"},
        {"+18446744073709551615", "u18446744073709551615"},
        {"-9223372036854775808", "s-9223372036854775808"},
        {"000000000000000000000000042", "u42"},
        // the most digits that always fit, and one more
        {"9999999999999999999", "u9999999999999999999"},
        {"-999999999999999999", "s-999999999999999999"},
        {"99999999999999999999", "f1e+20"},
        // integral values beyond the 64-bit ranges are floats
        {"18446744073709551616", "f18446744073709551616"},
        {"-9223372036854775809", "f-9223372036854775808"},
        {"-9999999999999999999", "f-1e+19"},
        {"2e19", "f2e+19"},
        {"-1e19", "f-1e+19"},
        {"-1e999", "f-inf"},
        // integral values inside them through the double reading
        {"1.8e19", "u18000000000000000000"},
        {"-9.2e18", "s-9200000000000000000"},
    });
    // a positive integer too long for a double stays text
    const std::string huge(400, '9');
    // 400 nines exceed the largest double, about 1.8e308, so the reading would be positive
    // infinity, and that stays text. Negative infinity is treated differently: -1e999 in the table
    // above is a float.
    EXPECT_EQ(Read(huge), "\"" + huge + "\"");
}

// A decimal text must give the double nearest to it, rounded once. 4.9e-324 lands on the smallest
// subnormal, whose shortest text is 5e-324, while 2.4703282292062327e-324 lies just under half of
// that and becomes zero, hence u0. An integral result is still turned into an integer when it
// fits, so 00.5e1 is u5.
TEST(YamlReaderTest, ReadsDecimalFractionsAsStrtodRoundsThem)
{
    ExpectCases({
        {"0.1", "f0.1"},
        {"0.30000000000000004", "f0.30000000000000004"},
        // more digits than a double holds: dividing them by a power of ten would round twice
        {"354.6061507529612596", "f354.60615075296124"},
        {"-2414883.130160880459", "f-2414883.1301608803"},
        {"2.5E-1", "f0.25"},
        {"1e-5", "f1e-05"},
        {"1.", "u1"},
        {"-.5", "f-0.5"},
        {"+.5", "f0.5"},
        {"00.5e1", "u5"},
        {"1.5e+3", "u1500"},
        {"123456789012345678901234567890.0", "f1.2345678901234568e+29"},
        // the ends of the double range: subnormals, underflow to zero, the largest finite value
        {"4.9e-324", "f5e-324"},
        {"2.4703282292062327e-324", "u0"},
        {"1e-400", "u0"},
        {"-1e-400", "u0"},
        {"1.7976931348623157e308", "f1.7976931348623157e+308"},
        {"1.7976931348623159e308", "\"1.7976931348623159e308\""},
        // incomplete forms and words that only start like inf or nan
        {".e1", "\".e1\""},
        {"1e", "\"1e\""},
        {"1e+", "\"1e+\""},
        {"1.5.2", "\"1.5.2\""},
        {"-nan", "f-nan"},
        {"NaN", "fnan"},
        {"-Infinity", "f-inf"},
        {"info", "\"info\""},
        {"nana", "\"nana\""},
        {"name", "\"name\""},
    });
}

// Quotes switch off typing, so '1' and 'yes' stay text and '' is an empty string, not null. A
// block scalar is typed like a plain one, but its final line break is part of the text: |- strips
// it and leaves 5, a number, while | keeps it and the result is a string.
TEST(YamlReaderTest, QuotedAndBlockScalars)
{
    ExpectCases({
        {"'1'", "\"1\""},
        {"\"1\"", "\"1\""},
        {"'yes'", "\"yes\""},
        {"\"~\"", "\"~\""},
        {"''", "\"\""},
        {"\"a\\tb\"", "\"a\tb\""},
        // literal and folded scalars count as unquoted
        {"|-\n  5\n", "u5"},
        {">-\n  yes\n", "true"},
        {"|\n  5\n", "\"5\n\""},
        {">\n  a\n  b\n", "\"a b\n\""},
    });
}

// A tag decides the kind even for quoted text, so !!int '42' is a number. Under !!int a leading 0
// means octal (017 is 8 + 7 = 15) and 0x means hexadecimal. !!float keeps 1 as a float, where the
// untagged text would be unsigned. An unknown bool word yields an empty value, not an error.
TEST(YamlReaderTest, TypesTaggedScalarsByTheirTag)
{
    ExpectCases({
        {"!!str 5", "\"5\""},
        {"!!str yes", "\"yes\""},
        {"!!str", "\"\""},
        {"!!int 017", "u15"},
        {"!!int 0x1F", "u31"},
        {"!!int '42'", "u42"},
        {"!!int ''", "u0"},
        {"!!int -5", "s-5"},
        {"!!int -0x10", "s-16"},
        {"!!int 18446744073709551615", "u18446744073709551615"},
        {"!!int -9223372036854775808", "s-9223372036854775808"},
        {"!!float 1", "f1"},
        {"!!float 2.5", "f2.5"},
        {"!!float -1e308", "f-1e+308"},
        {"!!bool yes", "true"},
        {"!!bool OFF", "false"},
        {"!!bool maybe", "~"},
        {"a: !!bool 1", "{\"a\":~}"},
        // tags on sequences and mappings are ignored
        {"!!map {a: 1}", "{\"a\":u1}"},
        {"!!seq [1]", "[u1]"},
        {"!custom [1]", "[u1]"},
    });
}

// The type named in the message follows the first character: a leading minus selects int64_t,
// anything else uint64_t. That is why ' -1', which begins with a blank, is reported as out of
// range for uint64_t. nan is refused under !!float although the untagged word reads as a float.
TEST(YamlReaderTest, RefusesTaggedScalarsThatDoNotConvert)
{
    ExpectCases({
        {"!!int abc", "error: Value abc for 'yaml' of type uint64_t is in an incorrect format"},
        {"!!int 12 ", "u12"},  // a plain scalar ends before the blank
        {"!!int '12 '", "error: Value 12  for 'yaml' of type uint64_t is in an incorrect format"},
        {"!!int -abc", "error: Value -abc for 'yaml' of type int64_t is in an incorrect format"},
        {"!!int 18446744073709551616", "error: Value 18446744073709551616 for 'yaml' of type uint64_t is out of range"},
        {"!!int -9223372036854775809", "error: Value -9223372036854775809 for 'yaml' of type int64_t is out of range"},
        {"!!int ' -1'", "error: Value  -1 for 'yaml' of type uint64_t is out of range"},
        {"!!float abc", "error: Value abc for 'yaml' of type double is in an incorrect format"},
        {"!!float 1e999", "error: Value 1e999 for 'yaml' of type double is out of range"},
        {"!!float nan", "error: Value nan for 'yaml' of type double is out of range"},
        {"!!null ~", "error: Unsupported YAML tag 'tag:yaml.org,2002:null'."},
        {"!foo x", "error: Unsupported YAML tag '!foo'."},
        {"a: ! x", "error: Unsupported YAML tag '!'."},
    });
}

// Byte-wise order puts B (0x42) before a (0x61), and ab between a and b. The << row keeps the
// aliased mapping as a nested member and does not spread x into derived.
TEST(YamlReaderTest, BuildsStructuresAndCollections)
{
    ExpectCases({
        {"a: 1\nb: [x, 2]\n", "{\"a\":u1,\"b\":[\"x\",u2]}"},
        {"- a\n- - b\n  - c\n- {k: v}\n", "[\"a\",[\"b\",\"c\"],{\"k\":\"v\"}]"},
        {"{}", "{}"},
        {"[]", "[]"},
        {"a: []\nb: {}\n", "{\"a\":[],\"b\":{}}"},
        {"- \n- ~\n", "[~,~]"},
        // members in byte-wise key order
        {"b: 1\nB: 2\na: 3\nab: 4\n", "{\"B\":u2,\"a\":u3,\"ab\":u4,\"b\":u1}"},
        // a merge key is an ordinary member
        {"base: &b {x: 1}\nderived:\n  <<: *b\n  y: 2\n",
         "{\"base\":{\"x\":u1},\"derived\":{\"<<\":{\"x\":u1},\"y\":u2}}"},
    });
}

// A key keeps its source text with no typing: ~ and true, which as values would be null and a
// bool, are the keys "~" and "true". The rows with an empty key guard against using an empty
// string to mean that no key is pending, since 1 would then be taken as the next key.
TEST(YamlReaderTest, KeysAreTextWhateverTheyLookLike)
{
    ExpectCases({
        {"1: x", "{\"1\":\"x\"}"},
        {"true: x", "{\"true\":\"x\"}"},
        {"~: x", "{\"~\":\"x\"}"},
        {"!!str 5: x", "{\"5\":\"x\"}"},
        {"'a b': x", "{\"a b\":\"x\"}"},
        // the empty key is a real key: the next scalar is its value, not a key
        {"'': 1\nb: 2\n", "{\"\":u1,\"b\":u2}"},
        {"? \n: 1\n", "{\"\":u1}"},
        {"{'': [1], x: z}", "{\"\":[u1],\"x\":\"z\"}"},
    });
}

// The last occurrence wins outright. Two mappings under one key are not merged, so {b: 1} followed
// by {c: 2} leaves c alone, and even an empty value replaces the 5 before it.
TEST(YamlReaderTest, RepeatedKeyReplacesTheEarlierValue)
{
    ExpectCases({
        {"a: 1\na: 2\n", "{\"a\":u2}"},
        {"a: {b: 1}\na: 2\n", "{\"a\":u2}"},
        {"a: {b: 1}\na: {c: 2}\n", "{\"a\":{\"c\":u2}}"},
        {"a: [1]\na: [2]\n", "{\"a\":[u2]}"},
        {"a: 5\na: !!bool maybe\n", "{\"a\":~}"},
        {"a: 1\nb: 2\na: [3]\n", "{\"a\":[u3],\"b\":u2}"},
        // keys end at their first NUL, so these two are one key
        {"{\"a\\0b\": 1, \"a\\0c\": 2}", "{\"a\":u2}"},
        {"a: &x {\"k\\0x\": [1, 2], \"k\\0y\": 3}\nb: *x\n", "{\"a\":{\"k\":u3},\"b\":{\"k\":u3}}"},
    });
}

// The tag matters more than the look of a key: a plain 1 is accepted, but !!int 1 is refused.
// Lines and columns in these messages count from 1 and point at the offending node, as in "? [1]",
// where the bracket is in column 3.
TEST(YamlReaderTest, RefusesKeysThatAreNotStringScalars)
{
    ExpectCases({
        {"!!int 1: x", "error: Invalid mapping key. Only string scalar keys are allowed. At line: 1 col: 1"},
        {"a: 1\n!!bool yes: x", "error: Invalid mapping key. Only string scalar keys are allowed. At line: 2 col: 1"},
        {"? [1]\n: x\n", "error: Unexpected start of sequence. At line: 1 col: 3"},
        {"? {a: 1}\n: x\n", "error: Unexpected start of mapping. At line: 1 col: 3"},
        {"{[1]: x}", "error: Unexpected start of sequence. At line: 1 col: 2"},
        {"a:\n  ? - 1\n  : x\n", "error: Unexpected start of sequence. At line: 2 col: 5"},
    });
}

// An alias yields a full copy of the anchored node in its finished state. With {k: 1, k: 2} behind
// the anchor, the copy holds k as 2. An anchor on a value that a repeated key dropped still works:
// in the last row *y gives [1] although k has become 2.
TEST(YamlReaderTest, ExpandsAliasesIntoCopies)
{
    ExpectCases({
        {"a: &x [1, 2]\nb: *x\n", "{\"a\":[u1,u2],\"b\":[u1,u2]}"},
        {"a: &x 5\nb: *x\n", "{\"a\":u5,\"b\":u5}"},
        {"a: &x 'text'\nb: [*x, *x]\n", "{\"a\":\"text\",\"b\":[\"text\",\"text\"]}"},
        {"- &x {k: [1]}\n- *x\n", "[{\"k\":[u1]},{\"k\":[u1]}]"},
        // a sibling at the same depth is not the anchored node
        {"- &x [1]\n- [*x]\n", "[[u1],[[u1]]]"},
        // an anchor on a key gives its text
        {"&k key: 1\nb: *k\n", "{\"b\":\"key\",\"key\":u1}"},
        // an anchor deep inside a sequence that grew afterwards
        {"a: [0, [&x {deep: 1}], 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]\nb: *x\n",
         "{\"a\":[u0,[{\"deep\":u1}],u2,u3,u4,u5,u6,u7,u8,u9,u10,u11,u12,u13,u14,u15,u16,u17,u18],"
         "\"b\":{\"deep\":u1}}"},
        // the copy changes nothing of the original
        {"a: &x {k: 1}\nb: *x\nc: *x\n", "{\"a\":{\"k\":u1},\"b\":{\"k\":u1},\"c\":{\"k\":u1}}"},
        // copies inside an anchored node, copied again, hold what repeated keys left
        {"a: &x {k: 1, k: 2}\nb: &y [*x, {m: *x, m: 3}]\nc: *y\n",
         "{\"a\":{\"k\":u2},\"b\":[{\"k\":u2},{\"m\":u3}],\"c\":[{\"k\":u2},{\"m\":u3}]}"},
        {"a: &x {k: 1, j: 0, k: 2, j: 3, k: 4, m: 5, m: 6}\nb: *x\n",
         "{\"a\":{\"j\":u3,\"k\":u4,\"m\":u6},\"b\":{\"j\":u3,\"k\":u4,\"m\":u6}}"},
        {"a: &x [{k: &y [1], k: 2}, *y]\nb: *x\nc: *y\n",
         "{\"a\":[{\"k\":u2},[u1]],\"b\":[{\"k\":u2},[u1]],\"c\":[u1]}"},
    });
}

TEST(YamlReaderTest, AliasesFindAnchorsAcrossManyElements)
{
    // Each element is anchored and named again later, once the sequence has been reallocated.
    std::string text = "items:\n";
    // Built in the same loop as the input, so the two cannot drift apart when the element count
    // changes.
    std::string expectedItems;
    for (int i = 0; i < 300; ++i) {
        text += "  - &a" + std::to_string(i) + " {id: " + std::to_string(i) + "}\n";
        expectedItems += (i != 0 ? "," : "") + std::string("{\"id\":u") + std::to_string(i) + "}";
    }
    // The first, a middle and the last anchor are named, so both elements stored long before the
    // sequence stopped growing and the newest one are looked up.
    text += "again: [*a0, *a150, *a299]\n";
    // "again" comes first in the expectation, though it is written last, because members are
    // ordered by key.
    EXPECT_EQ(Read(text), "{\"again\":[{\"id\":u0},{\"id\":u150},{\"id\":u299}],\"items\":[" + expectedItems + "]}");
}

// A flow sequence of the numbers first..last.
std::string Numbers(int first, int last)
{
    // Numbers(2, 4) gives "2, 3, 4" without brackets, so a caller can place it among other
    // elements of a sequence. With first above last the text is empty.
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += (i != first ? ", " : "") + std::to_string(i);
    }
    return text;
}

// The dumped counterpart of Numbers: DumpNumbers(2, 4) gives "u2,u3,u4". Both must be called with
// the same bounds for input and expectation to match.
std::string DumpNumbers(int first, int last)
{
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += (i != first ? ",u" : "u") + std::to_string(i);
    }
    return text;
}

// Numbers(2, 40) appends 39 elements after the anchored one. A remembered address into a sequence
// would go stale if that growth moved its elements, so the anchor has to be found again wherever
// its node now lives, including inside a value that a repeated key replaced.
TEST(YamlReaderTest, AliasesFindNodesWhoseSequencesGrew)
{
    ExpectCases({
        // the anchored element's sequence is still open and has grown
        {"[&x [1], " + Numbers(2, 40) + ", *x]", "[[u1]," + DumpNumbers(2, 40) + ",[u1]]"},
        // its sequence has closed, and the sequence around it grew afterwards
        {"[[0, &x [1]], " + Numbers(2, 40) + ", *x]", "[[u0,[u1]]," + DumpNumbers(2, 40) + ",[u1]]"},
        // it grew while open, and the alias comes after it closed
        {"a: [&x [1], " + Numbers(2, 40) + "]\nb: *x\n", "{\"a\":[[u1]," + DumpNumbers(2, 40) + "],\"b\":[u1]}"},
        // a member inside a growing sequence
        {"[{k: &x [1]}, " + Numbers(2, 40) + ", *x]", "[{\"k\":[u1]}," + DumpNumbers(2, 40) + ",[u1]]"},
        // an element kept with the member a repeated key replaced
        {"a: [&x [1], 2]\na: 0\nb: *x\n", "{\"a\":u0,\"b\":[u1]}"},
    });
}

// Random flow documents with anchors, aliases and repeated keys, each also written with every
// alias replaced by the text of the node it names (and no anchors): both must read the same.
class AnchoredDocumentGenerator {
public:
    // Two spellings of the same node. They are built side by side, and expanded contains neither
    // anchors nor aliases.
    struct Document {
        std::string anchored;
        std::string expanded;
    };

    explicit AnchoredDocumentGenerator(uint32_t seed) : random_(seed) {}

    Document Generate()
    {
        // Anchor names belong to one document, so the list starts over. random_ is not reset,
        // which is why successive calls give different documents.
        anchors_.clear();
        // The root is a sequence or a mapping, so there is room for an anchor and a later alias to
        // it.
        return Roll(2) == 0 ? Sequence(0) : Mapping(0);
    }

private:
    Document Node(int depth)
    {
        const uint32_t pick = Roll(100);
        // One roll from 0 to 99 serves two decisions. Below 20 an alias is tried; if there is no
        // anchor yet or the chosen text is too long, the same roll ends up as a scalar, being
        // below 50. From 50 to 74 gives a sequence, from 75 a mapping.
        if (!anchors_.empty() && pick < 20) {
            const auto& [name, expanded] = anchors_[Roll(static_cast<uint32_t>(anchors_.size()))];
            // Expanded texts can contain other expanded texts, so their length could multiply from
            // alias to alias. Leaving out those of 4000 characters or more curbs this. The early
            // return also means an alias is not given an anchor of its own, which YAML forbids.
            if (expanded.size() < 4000) {
                return {"*" + name, expanded};
            }
        }
        // At depth 4 only scalars and aliases remain, which ends the recursion. An alias can still
        // bring in a nested node there.
        Document node = depth >= 4 || pick < 50 ? Scalar() : (pick < 75 ? Sequence(depth) : Mapping(depth));
        if (Roll(100) < 30) {
            // The number of anchors so far makes the name unique within the document, which
            // matters because the reader refuses duplicates. Nodes inside this one are already
            // finished, so they hold the lower numbers.
            const std::string name = "a" + std::to_string(anchors_.size());
            node.anchored = "&" + name + " " + node.anchored;
            anchors_.emplace_back(name, node.expanded);  // named only once complete: no cycles
        }
        return node;
    }

    Document Scalar()
    {
        // The bound passed to Roll must equal the number of entries. No entry contains "error",
        // which the test using this generator relies on, nor a character that would end the
        // enclosing flow collection.
        static const char* const kScalars[] = {"1", "-2", "x", "'q'", "true", "~", "2.5", "\"s t\"", "0x1F", "!!str 5"};
        const std::string text = kScalars[Roll(10)];
        return {text, text};
    }

    Document Sequence(int depth)
    {
        // One sequence in four may have up to 29 elements, enough to grow well past its anchored
        // ones; the rest have at most 3. Zero is possible and gives [].
        const uint32_t count = Roll(4) == 0 ? Roll(30) : Roll(4);
        Document node{"[", "["};
        for (uint32_t i = 0; i < count; ++i) {
            const Document element = Node(depth + 1);
            const char* const separator = i != 0 ? ", " : "";
            node.anchored += separator + element.anchored;
            node.expanded += separator + element.expanded;
        }
        node.anchored += "]";
        node.expanded += "]";
        return node;
    }

    Document Mapping(int depth)
    {
        const uint32_t count = Roll(6);
        Document node{"{", "{"};
        for (uint32_t i = 0; i < count; ++i) {
            // There are four possible keys, k0 to k3, and up to five members, so repeated keys are
            // frequent and certain with five. Both spellings get the same key, so a replacement
            // happens at the same place in each.
            const std::string key = std::string(i != 0 ? ", " : "") + "k" + std::to_string(Roll(4)) + ": ";
            const Document value = Node(depth + 1);
            node.anchored += key + value.anchored;
            node.expanded += key + value.expanded;
        }
        node.anchored += "}";
        node.expanded += "}";
        return node;
    }

    // Gives 0 to bound - 1. The bound must be at least 1, because 0 - 1 wraps to the largest
    // uint32_t; Node therefore checks that anchors_ is not empty before rolling on its size. The
    // standard leaves the distribution's algorithm open, so one seed may give different documents
    // with another standard library.
    uint32_t Roll(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random_); }

    std::mt19937 random_;
    // Name and expanded text of each anchored node finished so far. Aliases are drawn from this
    // list alone, so they cannot be undefined or cyclic.
    std::vector<std::pair<std::string, std::string>> anchors_;
};

TEST(YamlReaderTest, AliasesReadAsTheTextTheyName)
{
    AnchoredDocumentGenerator generator(20261218);
    for (int i = 0; i < 400; ++i) {
        const AnchoredDocumentGenerator::Document document = generator.Generate();
        const std::string expected = Read(document.expanded);
        // Without this check a pair that fails with the same message in both spellings would pass
        // as equal.
        ASSERT_EQ(expected.find("error"), std::string::npos) << document.expanded;
        ASSERT_EQ(Read(document.anchored), expected) << document.anchored;
    }
}

// As a key, an alias stands for the anchored scalar's source text: &x 5 is the number 5 as a value
// but the key "5". The rules for written keys still apply, so sequences, mappings and !!int
// scalars are refused. The blank before the colon keeps the colon out of the alias name, where
// YAML 1.2 would allow it.
TEST(YamlReaderTest, AliasAsKeyTakesTheAnchoredText)
{
    ExpectCases({
        {"a: &x name\n*x : 2\n", "{\"a\":\"name\",\"name\":u2}"},
        {"a: &x 5\n*x : 2\n", "{\"5\":u2,\"a\":u5}"},
        {"&k a: 1\nb: {*k : 2}\n", "{\"a\":u1,\"b\":{\"a\":u2}}"},
        {"a: &x [1]\n*x : 2\n", "error: Invalid mapping key. Only string scalar keys are allowed. At line: 2 col: 1"},
        {"a: &x {b: 1}\n*x : 2\n",
         "error: Invalid mapping key. Only string scalar keys are allowed. At line: 2 col: 1"},
        {"a: &x !!int 5\n*x : 2\n",
         "error: Invalid mapping key. Only string scalar keys are allowed. At line: 2 col: 1"},
        {"*nope : 2\n", "error: Undefined alias encountered: \"nope\". At line: 1 col: 1"},
        {"a: &x {*x : 1}\n", "error: Cannot deserialize cyclic aliases. Alias \"x\". At line: 1 col: 8"},
    });
}

// An anchor is known from the point where it appears, so an alias ahead of it is undefined, and
// one inside its own unfinished node is cyclic. Keys and values share one set of names. YAML
// itself lets a later anchor redefine an earlier one; this reader refuses that.
TEST(YamlReaderTest, RefusesCyclicUndefinedAndDuplicateAnchors)
{
    ExpectCases({
        {"a: &x [1, *x]\n", "error: Cannot deserialize cyclic aliases. Alias \"x\". At line: 1 col: 11"},
        {"&x {a: *x}\n", "error: Cannot deserialize cyclic aliases. Alias \"x\". At line: 1 col: 8"},
        {"&x [[[*x]]]\n", "error: Cannot deserialize cyclic aliases. Alias \"x\". At line: 1 col: 7"},
        {"a: *nope\n", "error: Undefined alias encountered: \"nope\". At line: 1 col: 4"},
        {"a: *x\nb: &x 1\n", "error: Undefined alias encountered: \"x\". At line: 1 col: 4"},
        {"a: &x 1\nb: &x 2\n", "error: Duplicate occurrence of anchor \"x\". At line: 2 col: 4"},
        {"&x a: 1\nb: &x [2]\n", "error: Duplicate occurrence of anchor \"x\". At line: 2 col: 4"},
        {"a: &x 1\n&x b: 2\n", "error: Duplicate occurrence of anchor \"x\". At line: 2 col: 1"},
    });
}

// Replacing a member must not destroy what an anchor inside it names. In the third row a ends as
// 2, yet *x still gives [1]. The last row replaces o twice, so the kept value has to survive the
// second replacement as well.
TEST(YamlReaderTest, AliasesKeepTheValueThatARepeatedKeyReplaced)
{
    ExpectCases({
        {"a: &x 1\na: *x\n", "{\"a\":u1}"},
        {"a: &x [1]\na: [*x]\n", "{\"a\":[[u1]]}"},
        {"a: {b: &x [1]}\na: 2\nc: *x\n", "{\"a\":u2,\"c\":[u1]}"},
        {"a: {b: &x [1]}\na: {b: &y [2]}\nc: [*x, *y]\n", "{\"a\":{\"b\":[u2]},\"c\":[[u1],[u2]]}"},
        // an inner replacement, then the outer one
        {"a: {b: &x 1, b: &y 2}\na: 3\nc: [*x, *y]\n", "{\"a\":u3,\"c\":[u1,u2]}"},
        // a member reached through a replaced one, itself replaced before
        {"o: {m: &x {k: 1}}\no: {m: 2}\no: {m: 3}\nc: *x\n", "{\"c\":{\"k\":u1},\"o\":{\"m\":u3}}"},
    });
}

TEST(YamlReaderTest, StopsAliasExpansionPastItsBudget)
{
    // Each level holds nine copies of the one before plus itself: a has 10 nodes, b 91, c 820, and
    // f already 597871. A text of nine short lines would thus grow about ninefold per line if
    // nothing stopped it.
    const std::string laughs =
        "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n"
        "b: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
        "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b]\n"
        "d: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
        "e: &e [*d, *d, *d, *d, *d, *d, *d, *d, *d]\n"
        "f: &f [*e, *e, *e, *e, *e, *e, *e, *e, *e]\n"
        "g: &g [*f, *f, *f, *f, *f, *f, *f, *f, *f]\n"
        "h: &h [*g, *g, *g, *g, *g, *g, *g, *g, *g]\n"
        "i: &i [*h, *h, *h, *h, *h, *h, *h, *h, *h]\n";
    // Copies through f make 672588 nodes; g's first copy of f (597871 more) passes the budget.
    EXPECT_EQ(Read(laughs), "error: Too many alias expansions. At line: 7 col: 8");
}

TEST(YamlReaderTest, AliasBudgetCountsEveryCopiedNode)
{
    // An anchored sequence of 999 scalars: each copy makes 1000 nodes.
    std::string anchored = "a: &a [";
    for (int i = 0; i < 999; ++i) {
        anchored += i != 0 ? ",0" : "0";
    }
    anchored += "]\n";
    // Writes the anchored line and then a sequence of the given number of aliases to it, so the
    // count of copied nodes is copies times 1000.
    auto document = [&](int copies) {
        std::string text = anchored + "b: [";
        for (int i = 0; i < copies; ++i) {
            text += i != 0 ? ",*a" : "*a";
        }
        return text + "]\n";
    };

    BindingResult result;
    ParseYaml(result, document(1000));  // exactly the budget
    // An assertion that stops the test, since the lookups below mean nothing without a parsed
    // value.
    ASSERT_TRUE(result.IsOk()) << result.GetError();
    EXPECT_EQ(result.GetValue().Find("b").Size(), 1000u);
    // The last copy must be complete too: reaching the budget exactly may not cut it short.
    EXPECT_EQ(result.GetValue().Find("b").At(999).Size(), 999u);

    // The 1001st copy is one node too many; it starts at column 5 + 3 * 1000.
    EXPECT_EQ(Read(document(1001)), "error: Too many alias expansions. At line: 2 col: 3005");
}

TEST(YamlReaderTest, AliasLimitsMeasureTheValueThatRepeatedKeysLeave)
{
    // Each copy is a structure and one scalar: the 999 elements its repeated key dropped do not
    // count, nor does the depth they had.
    std::string dropped = "[";
    for (int i = 0; i < 999; ++i) {
        dropped += i != 0 ? ",0" : "0";
    }
    dropped += "]";
    // A copy counts 2 nodes, so 1000 of them use 2000 of the budget of a million. Counting the
    // dropped list as well would make it 1002 nodes a copy, 1002000 in all, and the document would
    // be refused.
    std::string text = "a: &a {k: " + dropped + ", k: 1}\nb: [";
    for (int i = 0; i < 1000; ++i) {
        text += i != 0 ? ",*a" : "*a";
    }
    // The same point for depth: the root mapping, 510 sequences and the copied structure make
    // exactly 512 levels. With the 300 dropped levels included it would be 812, past the limit.
    text += "]\nc: &d {k: " + Nested(300, "1") + ", k: 1}\ne: " + Nested(510, "*d") + "\n";

    BindingResult result;
    ParseYaml(result, text);
    ASSERT_TRUE(result.IsOk()) << result.GetError();
    const BindingProperty& copies = result.GetValue().Find("b");
    ASSERT_EQ(copies.Size(), 1000u);
    EXPECT_EQ(Dump(copies.At(999)), "{\"k\":u1}");
    EXPECT_EQ(Dump(result.GetValue().Find("e")), Nested(510, "{\"k\":u1}"));
}

TEST(YamlReaderTest, RefusesNestingPastTheLimit)
{
    // 512 open collections are allowed, and the scalar inside them adds no level. The first three
    // brackets are enough to tell a dump from an error.
    EXPECT_EQ(Read(Nested(512, "1")).substr(0, 3), "[[[");
    EXPECT_EQ(Read(Nested(513, "1")), "error: Nesting too deep. At line: 1 col: 513");
    // The mapping takes one level, so the 512th bracket is level 513. Three characters precede the
    // brackets, which puts it in column 515.
    EXPECT_EQ(Read("a: " + Nested(512, "")), "error: Nesting too deep. At line: 1 col: 515");

    std::string blocks;
    for (size_t level = 0; level < 513; ++level) {
        blocks += std::string(level, ' ') + "k:\n";
    }
    EXPECT_EQ(Read(blocks), "error: Nesting too deep. At line: 513 col: 513");
}

TEST(YamlReaderTest, RefusesAliasCopiesThatNestPastTheLimit)
{
    // A 300-deep anchored node copied under the mapping and 211 sequences nests 512 deep; under 212, 513.
    const std::string anchored = "a: &x " + Nested(300, "1") + "\n";
    BindingResult result;
    ParseYaml(result, anchored + "b: " + Nested(211, "*x") + "\n");
    EXPECT_TRUE(result.IsOk()) << result.GetError();
    // The error points at the alias and not into the anchored node: 3 characters and 212 brackets
    // come before it, so it is in column 216.
    EXPECT_EQ(Read(anchored + "b: " + Nested(212, "*x") + "\n"), "error: Nesting too deep. At line: 2 col: 216");
}

// A second document start is enough, even if both documents are empty. This message carries no
// position.
TEST(YamlReaderTest, RefusesMoreThanOneDocument)
{
    ExpectCases({
        {"a: 1\n---\nb: 2\n", "error: Multi-document YAML is not supported."},
        {"---\n---\n", "error: Multi-document YAML is not supported."},
        {"--- 1\n--- 2\n", "error: Multi-document YAML is not supported."},
    });
}

TEST(YamlReaderTest, ReportsParserErrorsWithTheParsersOwnPosition)
{
    ExpectCases({
        {"[1, 2", "error: YAML parser error: did not find expected ',' or ']'. At line: 1 col: 0"},
        {"a: 1\n b: 2", "error: YAML parser error: mapping values are not allowed in this context. At line: 1 col: 2"},
        {"\xff", "error: YAML parser error: invalid leading UTF-8 octet. At line: 0 col: 0"},
    });
}

TEST(YamlReaderTest, FailureLeavesOnlyTheError)
{
    BindingResult result;
    ParseYaml(result, "a: 1\nb: [2, 3]\nc: *missing\n");
    ASSERT_FALSE(result.IsOk());
    // The members a and b, read before the failure, are gone; the value is a structure with the
    // message as its one member. The quotes around missing appear bare because Dump does not
    // escape.
    EXPECT_EQ(Dump(result.GetValue()), "{\"error\":\"Undefined alias encountered: \"missing\". At line: 3 col: 4\"}");
}

TEST(YamlReaderTest, StartsFromAnOkEmptyResult)
{
    BindingResult result;
    // A result may be reused: parsing must clear both an earlier error, even when the text is
    // empty, and earlier members, as the stale key below shows.
    result.SetError("earlier failure");
    ParseYaml(result, "");
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.GetValue().IsEmpty());

    result.GetValue()["stale"].SetUnsigned(1);
    ParseYaml(result, "fresh: 2");
    EXPECT_EQ(Dump(result.GetValue()), "{\"fresh\":u2}");
}

TEST(YamlReaderTest, ReadsAnEmptyViewWithoutData)
{
    BindingResult result;
    // A default string_view has a null data pointer as well as length 0, unlike the empty literal
    // used elsewhere, so this covers reading without any buffer.
    ParseYaml(result, std::string_view());
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.GetValue().IsEmpty());
}

TEST(YamlReaderTest, ReadsTheTextUpToItsGivenLength)
{
    const std::string text = "a: 1\nb: 2";
    BindingResult result;
    // The four characters are "a: 1", with more text and no terminating NUL right behind them.
    // Reading on to the end of the string would add b.
    ParseYaml(result, std::string_view(text.data(), 4));
    EXPECT_EQ(Dump(result.GetValue()), "{\"a\":u1}");
}

using YamlReaderLocaleTest = CommaDecimalLocaleTest;

// Under a decimal comma, strtod would stop at the point in 1.5 and accept 1,5 as a number. Dump
// formats floats with to_chars, which ignores the locale, so a mismatch here comes from the
// reading.
TEST_F(YamlReaderLocaleTest, NumbersIgnoreTheProcessLocale)
{
    // Without such a locale the cases would pass and prove nothing, so the test is reported as
    // skipped.
    if (!IsReady()) {
        GTEST_SKIP() << "no locale with a decimal comma is available";
    }
    ExpectCases({
        {"1.5", "f1.5"},
        {"!!float 2.5", "f2.5"},
        {"1,5", "\"1,5\""},
        {"!!float 1,5", "error: Value 1,5 for 'yaml' of type double is in an incorrect format"},
    });
}

}  // namespace
}  // namespace Vorn

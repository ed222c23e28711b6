/*
 * Checks the exact outcome of reading JSON text: the kind and value of the result, the order of
 * members, the full error message with its offset, the nesting limit and the sharing of texts.
 * Most cases sit in tables that feed parameterized tests. A value case builds its expected
 * property through the same setters other code would use and compares it with what ParseJson
 * returned, while an error case holds the complete message. Separate tests cover inputs with NULs,
 * deep or long documents, and the reference counts in the arena behind a value.
 */
#include "serialization/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/property_arena.h"

namespace Vorn {
namespace {

using Kind = BindingPropertyKind;

// The setter called decides the kind, so these small builders let a table entry state the expected
// kind along with the number: 5 is built here, -5 with Signed.
BindingProperty Unsigned(uint64_t value)
{
    BindingProperty property;
    property.SetUnsigned(value);
    return property;
}

BindingProperty Signed(int64_t value)
{
    BindingProperty property;
    property.SetSigned(value);
    return property;
}

BindingProperty Float(double value)
{
    BindingProperty property;
    property.SetDouble(value);
    return property;
}

// A literal passed here is measured up to its first NUL, so an expected text cannot hold one by
// accident.
BindingProperty Text(std::string_view value)
{
    BindingProperty property;
    property.SetString(value);
    return property;
}

// Repeats `open`, places `inner` once, then repeats `close`: depth 2 with "[", "1" and "]" gives
// [[1]]. Passing an empty `open` or `close` yields just one half, which lets a caller put its own
// content between the two.
std::string Nested(size_t depth, const char* open, const char* inner, const char* close)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// The number of containers on the deepest path.
size_t DepthOf(const BindingProperty& value)
{
    size_t depth = 0;
    const BindingProperty* at = &value;
    while (at->GetKind() == Kind::Collection || at->GetKind() == Kind::Structure) {
        ++depth;
        // Follows only the first element or member, so each container on that path must hold at
        // least one. Callers therefore put a scalar in the innermost container; it ends the loop
        // and is not counted.
        at = at->GetKind() == Kind::Collection ? &at->At(0) : &at->MembersBegin()->GetValue();
    }
    return depth;
}

// One text and the value it must read as. `expected` is a function so that the property is built
// while the test runs, not when the static table is initialized.
struct ValueCase {
    const char* name;
    std::string text;
    std::function<BindingProperty()> expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in its output; otherwise it
// would fall back to dumping the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

// Shared by the scalar and the container tables, so both go through the same comparison.
class JsonReaderValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(JsonReaderValues, ReadsTheValueOfItsKind)
{
    const ValueCase& c = GetParam();
    const BindingResult result = ParseJson(c.text);
    ASSERT_TRUE(result.IsOk()) << result.GetError();
    const BindingProperty expected = c.expected();
    // The kind is compared separately, so that a mismatch is reported as such, with the name of
    // the kind actually read.
    EXPECT_EQ(result.GetValue().GetKind(), expected.GetKind()) << GetPropertyKindName(result.GetValue().GetKind());
    EXPECT_TRUE(result.GetValue() == expected);
}

// For numbers, the spelling picks the kind. Digits alone are unsigned, a leading minus makes them
// signed even for -0, and a fraction or exponent makes a double even for 5.0. Integers that do not
// fit 64 bits become doubles: 18446744073709551615 stays unsigned, and one more is a double.
const ValueCase kScalarCases[] = {
    {"EmptyText", "", [] { return BindingProperty(); }},
    {"WhiteSpaceOnly", " \t\r\n  \n", [] { return BindingProperty(); }},
    {"Null", "null", [] { return BindingProperty(); }},
    {"NullInWhiteSpace", "\n null \t", [] { return BindingProperty(); }},
    {"True", "true",
     [] {
         BindingProperty v;
         v.SetBool(true);
         return v;
     }},
    {"False", " false ",
     [] {
         BindingProperty v;
         v.SetBool(false);
         return v;
     }},
    {"Zero", "0", [] { return Unsigned(0); }},
    {"PositiveIsUnsigned", "5", [] { return Unsigned(5); }},
    {"NegativeIsSigned", "-5", [] { return Signed(-5); }},
    {"NegativeZeroIsSigned", "-0", [] { return Signed(0); }},
    {"FractionIsFloat", "5.0", [] { return Float(5.0); }},
    {"ExponentIsFloat", "5e0", [] { return Float(5.0); }},
    {"NegativeFraction", "-0.25", [] { return Float(-0.25); }},
    {"LargestUint32", "4294967295", [] { return Unsigned(4294967295u); }},
    {"PastUint32", "4294967296", [] { return Unsigned(4294967296u); }},
    {"PastInt32Negative", "-2147483649", [] { return Signed(-2147483649LL); }},
    {"LargestUint64", "18446744073709551615", [] { return Unsigned(std::numeric_limits<uint64_t>::max()); }},
    {"PastUint64IsFloat", "18446744073709551616", [] { return Float(18446744073709551616.0); }},
    {"LowestInt64", "-9223372036854775808", [] { return Signed(std::numeric_limits<int64_t>::min()); }},
    {"PastInt64IsFloat", "-9223372036854775809", [] { return Float(-9223372036854775808.0); }},
    {"LargeExponent", "1e308", [] { return Float(1e308); }},
    {"String", "\"text\"", [] { return Text("text"); }},
    {"EmptyString", "\"\"", [] { return Text(""); }},
    {"Escapes", R"("\"\\\/\b\f\n\r\t")", [] { return Text("\"\\/\b\f\n\r\t"); }},
    {"UnicodeEscape", R"("\u00e9\u20AC")", [] { return Text("\xC3\xA9\xE2\x82\xAC"); }},
    {"SurrogatePair", R"("\ud83d\ude00")", [] { return Text("\xF0\x9F\x98\x80"); }},
    {"EscapedNulEndsTheText", R"("a\u0000b")", [] { return Text("a"); }},
    {"BytesFromDel7FUpAreKept", "\"\x7f\xff\xc3\"", [] { return Text("\x7f\xff\xc3"); }},
};

// The generator turns the case's name into part of the test's name, so names must be unique within
// a table and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scalars, JsonReaderValues, ::testing::ValuesIn(kScalarCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ValueCase kContainerCases[] = {
    {"EmptyArray", "[]",
     [] {
         // With no element to append, the kind has to be set outright. The cases with content get
         // theirs from the first Append or the first key lookup.
         BindingProperty v;
         v.SetCollection();
         return v;
     }},
    {"EmptyObject", "{}",
     [] {
         BindingProperty v;
         v.SetStructure();
         return v;
     }},
    {"ArrayInOrderWithNullElement", "[1, null, \"x\", -2]",
     [] {
         BindingProperty v;
         v.Append().SetUnsigned(1);
         // An appended element that is never set stays empty, which is what null reads as. It
         // still takes up a place in the array.
         v.Append();
         v.Append().SetString("x");
         v.Append().SetSigned(-2);
         return v;
     }},
    {"NullMemberExistsEmpty", R"({"a":null})",
     [] {
         BindingProperty v;
         // The lookup alone creates the member and leaves its value empty, so a null member
         // differs from an absent one.
         v["a"];
         return v;
     }},
    {"RepeatedKeyReplacesWholeValue", R"({"a":1,"a":{"b":2}})",
     [] {
         BindingProperty v;
         // Only the later object is expected; the earlier number 1 leaves no trace.
         v["a"]["b"].SetUnsigned(2);
         return v;
     }},
    {"RepeatedKeyDoesNotMergeArrays", R"({"a":[1,2],"a":[3]})",
     [] {
         BindingProperty v;
         v["a"].Append().SetUnsigned(3);
         return v;
     }},
    {"RepeatedKeyDoesNotMergeObjects", R"({"a":{"x":1},"a":{"y":2}})",
     [] {
         BindingProperty v;
         v["a"]["y"].SetUnsigned(2);
         return v;
     }},
    {"RepeatedKeyWithNullEmptiesTheMember", R"({"a":[1],"a":null})",
     [] {
         BindingProperty v;
         v["a"];
         return v;
     }},
    {"RepeatedKeysAmongOthersKeepTheirLastValues", R"({"b":1,"a":{"x":"t"},"c":2,"b":[2],"a":3,"b":"u"})",
     [] {
         // The text gives b three values and a two, mixed with each other. The last ones count: a
         // is 3 and b is "u", while c, given once, stays 2.
         BindingProperty v;
         v["a"].SetUnsigned(3);
         v["b"].SetString("u");
         v["c"].SetUnsigned(2);
         return v;
     }},
    {"KeyEndsAtEscapedNul", R"({"k\u0000x":1})",
     [] {
         BindingProperty v;
         v["k"].SetUnsigned(1);
         return v;
     }},
    {"Nested", R"({"list":[[],{"z":true}],"name":"n"})",
     [] {
         BindingProperty v;
         BindingProperty& list = v["list"];
         list.Append().SetCollection();
         list.Append()["z"].SetBool(true);
         v["name"].SetString("n");
         return v;
     }},
};

INSTANTIATE_TEST_SUITE_P(Containers, JsonReaderValues, ::testing::ValuesIn(kContainerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReader, KeepsMembersInByteOrderOfTheirKeys)
{
    const BindingResult result = ParseJson("{\"b\":1,\"\xC3\xA9\":2,\"B\":3,\"a\":4,\"ab\":5,\"\":6}");
    ASSERT_TRUE(result.IsOk()) << result.GetError();
    std::vector<std::string> keys;
    for (const BindingMember& member : Members(result.GetValue())) keys.push_back(member.GetKey());
    // The order follows byte values: the empty key, B (0x42), a (0x61), then ab after its own
    // prefix a, then b. The key starting with 0xC3 comes last, which holds only if bytes are
    // compared as unsigned.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xC3\xA9"}));
    EXPECT_EQ(result.GetValue().Find("\xC3\xA9").GetUnsigned(), 2u);
}

TEST(JsonReader, IgnoresEverythingAfterANul)
{
    // The length is passed explicitly because the literal would otherwise end at its NUL: 7 bytes
    // of JSON, the NUL and 8 bytes after it make 16.
    const std::string text("{\"a\":1}\0 garbage", 16);
    const BindingResult result = ParseJson(text);
    ASSERT_TRUE(result.IsOk()) << result.GetError();
    EXPECT_EQ(result.GetValue().Find("a").GetUnsigned(), 1u);
}

TEST(JsonReader, TextOfNulFirstIsEmpty)
{
    // A NUL at the start leaves no text before it, so the array behind it is not read and the
    // result is an empty value, not an error.
    const BindingResult result = ParseJson(std::string("\0[1]", 4));
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.GetValue().IsEmpty());
}

TEST(JsonReader, NullPointerIsEmptyText)
{
    // Unlike the other tests this calls the pointer overload directly, because a std::string
    // cannot stand for a null pointer.
    const BindingResult result = ParseJsonText(nullptr);
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.GetValue().IsEmpty());
}

// A text that must fail and the whole message expected for it, offset included, so a change of
// wording or position fails the test.
struct ErrorCase {
    const char* name;
    std::string text;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonReaderErrors, FailsWithMessageAndOffset)
{
    const ErrorCase& c = GetParam();
    const BindingResult result = ParseJson(c.text);
    ASSERT_FALSE(result.IsOk());
    EXPECT_EQ(result.GetError(), c.message);
    // Nothing of the partly read value is left: only the message.
    EXPECT_EQ(result.GetValue().GetKind(), Kind::Structure);
    // The message takes the place of the value: a failed result holds a structure with a single
    // member.
    EXPECT_EQ(result.GetValue().Size(), 1u);
}

// Offsets count bytes from zero. Missing or unexpected content is reported where the reader
// stands, as at the ']' of [1,] at 3. A bad escape is reported at its backslash, even when the
// faulty digit comes later, and a number that is too big at its first character.
const ErrorCase kErrorCases[] = {
    {"NotAValue", "x", "Error: Invalid value. at offset 0."},
    {"TrailingCommaInArray", "[1,]", "Error: Invalid value. at offset 3."},
    {"TrailingCommaInObject", R"({"a":1,})", "Error: Missing a name for object member. at offset 7."},
    {"SecondRootValue", "{\"a\":1} 2", "Error: The document root must not be followed by other values. at offset 8."},
    {"LeadingZero", "01", "Error: The document root must not be followed by other values. at offset 1."},
    {"NumberKey", "{1:2}", "Error: Missing a name for object member. at offset 1."},
    {"MissingColon", R"({"a" 1})", "Error: Missing a colon after a name of object member. at offset 5."},
    {"MissingCommaInObject", R"({"a":1 "b":2})", "Error: Missing a comma or '}' after an object member. at offset 7."},
    {"MissingCommaInArray", "[1 2]", "Error: Missing a comma or ']' after an array element. at offset 3."},
    {"BadHexDigit", R"("\u12G4")", "Error: Incorrect hex digit after \\u escape in string. at offset 1."},
    {"LoneHighSurrogate", R"("\ud800x")", "Error: The surrogate pair in string is invalid. at offset 1."},
    {"HighSurrogateThenNonLow", R"("\ud800\u0041")", "Error: The surrogate pair in string is invalid. at offset 1."},
    {"BadEscape", R"("ab\x")", "Error: Invalid escape character in string. at offset 3."},
    {"UnterminatedString", "\"abc", "Error: Missing a closing quotation mark in string. at offset 4."},
    {"RawControlCharacter", "\"a\x01z\"", "Error: Invalid encoding in string. at offset 2."},
    {"RawLineFeedInKey", "{\"a\nb\":1}", "Error: Invalid encoding in string. at offset 3."},
    {"NumberTooBig", "1e400", "Error: Number too big to be stored in double. at offset 0."},
    {"MissingFraction", "1.", "Error: Miss fraction part in number. at offset 2."},
    {"MissingExponent", "1e", "Error: Miss exponent in number. at offset 2."},
    {"Comment", "// note\n1", "Error: Invalid value. at offset 0."},
    {"SingleQuotes", "'a'", "Error: Invalid value. at offset 0."},
    {"NaNLiteral", "NaN", "Error: Invalid value. at offset 0."},
    {"InfinityLiteral", "[Infinity]", "Error: Invalid value. at offset 1."},
    {"ByteOrderMark", "\xEF\xBB\xBF{}", "Error: Invalid value. at offset 0."},
    {"UnclosedArray", "[1", "Error: Missing a comma or ']' after an array element. at offset 2."},
    {"UnclosedObject", "{\"a\":1", "Error: Missing a comma or '}' after an object member. at offset 6."},
};

INSTANTIATE_TEST_SUITE_P(Syntax, JsonReaderErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReaderDepth, AcceptsTheDeepestAllowedNesting)
{
    // The limit is written as a plain number, so changing the constant in the reader makes this
    // test fail. The scalar inside adds no level and gives DepthOf an element to follow.
    const BindingResult arrays = ParseJson(Nested(512, "[", "1", "]"));
    ASSERT_TRUE(arrays.IsOk()) << arrays.GetError();
    EXPECT_EQ(DepthOf(arrays.GetValue()), 512u);

    const BindingResult objects = ParseJson(Nested(512, "{\"k\":", "1", "}"));
    ASSERT_TRUE(objects.IsOk()) << objects.GetError();
    EXPECT_EQ(DepthOf(objects.GetValue()), 512u);
}

TEST(JsonReaderDepth, StopsOneLevelPastTheLimit)
{
    const BindingResult arrays = ParseJson(Nested(513, "[", "", "]"));
    ASSERT_FALSE(arrays.IsOk());
    // The 513th bracket is at index 512 and has been consumed when it is refused, hence 513.
    EXPECT_EQ(arrays.GetError(), "Error: Terminate parsing due to Handler error. at offset 513.");

    // {"k": is five bytes: the 513th object starts at 512 * 5.
    const BindingResult objects = ParseJson(Nested(513, "{\"k\":", "1", "}"));
    ASSERT_FALSE(objects.IsOk());
    // That object's brace is at 2560, and the offset is taken after it.
    EXPECT_EQ(objects.GetError(), "Error: Terminate parsing due to Handler error. at offset 2561.");
}

TEST(JsonReaderDepth, RejectsHugeNestingWithoutExhaustingTheStack)
{
    // None of the brackets is closed, yet the error is about depth and not about a missing ']':
    // reading stops at the 513th bracket and never reaches the rest.
    const std::string text(1000000, '[');
    const BindingResult result = ParseJson(text);
    ASSERT_FALSE(result.IsOk());
    EXPECT_EQ(result.GetError(), "Error: Terminate parsing due to Handler error. at offset 513.");
}

TEST(JsonReaderDepth, CountsOnlyOpenContainers)
{
    // Many siblings at the deepest allowed level, closed and reopened.
    std::string text = Nested(511, "[", "", "");
    // Each [1] opens level 512 inside the 511 outer arrays and closes it again. A count that did
    // not go down on closing would pass the limit at the second sibling.
    for (int i = 0; i < 100; ++i) text += i == 0 ? "[1]" : ",[1]";
    text += Nested(511, "", "", "]");
    const BindingResult result = ParseJson(text);
    ASSERT_TRUE(result.IsOk()) << result.GetError();
}

TEST(JsonReader, ReadsLongArraysAndManyMembers)
{
    std::string array = "[";
    std::string object = "{";
    for (int i = 0; i < 5000; ++i) {
        if (i != 0) {
            array += ',';
            object += ',';
        }
        array += std::to_string(i);
        // Keys arrive out of order: descending.
        object += "\"k" + std::to_string(9999 - i) + "\":" + std::to_string(i);
    }
    array += "]";
    object += "}";

    const BindingResult arrayResult = ParseJson(array);
    ASSERT_TRUE(arrayResult.IsOk());
    ASSERT_EQ(arrayResult.GetValue().Size(), 5000u);
    // ASSERT stops at the first wrong element instead of reporting thousands that follow from it.
    for (size_t i = 0; i < 5000; ++i) ASSERT_EQ(arrayResult.GetValue().At(i).GetUnsigned(), i);

    const BindingResult objectResult = ParseJson(object);
    ASSERT_TRUE(objectResult.IsOk());
    ASSERT_EQ(objectResult.GetValue().Size(), 5000u);
    EXPECT_EQ(objectResult.GetValue().Find("k9999").GetUnsigned(), 0u);
    // The last key written has i = 4999, and 9999 - 4999 = 5000. It comes last in the text but
    // first among the sorted members, as the next check shows.
    EXPECT_EQ(objectResult.GetValue().Find("k5000").GetUnsigned(), 4999u);
    EXPECT_EQ(objectResult.GetValue().MembersBegin()->GetKey(), "k5000");
}

TEST(JsonReader, ReplacedValuesKeepNoTexts)
{
    const BindingResult result = ParseJson(R"({"k":"gone","k":{"inner":"deep"},"k":"kept"})");
    ASSERT_TRUE(result.IsOk());
    // The value holds a key and a string, so its arena exists and the pointer can be dereferenced.
    // The reference is valid only while `result` lives.
    const PropertyArena& arena = *result.GetValue().GetArenaIfCreated();
    EXPECT_EQ(arena.InternedCount(), 2u);  // k and kept
    // A count of zero means that no value or key still refers to the text. The replaced object's
    // key, inner, has to be gone too, or the total above would be higher than 2.
    EXPECT_EQ(arena.ReferenceCount("gone"), 0u);
    EXPECT_EQ(arena.ReferenceCount("deep"), 0u);
}

TEST(JsonReader, SharesOneTextForRepeatedStrings)
{
    const BindingResult result = ParseJson(R"({"a":"same","b":"same","same":1})");
    ASSERT_TRUE(result.IsOk());
    // Members are sorted by key as a, b, same, so index 2 is the member whose key equals the two
    // string values.
    const InternedKey& key = result.GetValue().MembersBegin()[2].GetKeyEntry();
    EXPECT_EQ(key.GetText(), "same");
    EXPECT_EQ(key.GetCount(), 3u);  // two string values and one member key
}

}  // namespace
}  // namespace Vorn

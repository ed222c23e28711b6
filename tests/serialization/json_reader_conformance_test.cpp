// The reader against RapidJSON's own reader with a handler that accepts everything: the same
// verdict, code and offset on every document, except that empty or white-space-only text is an
// empty value and nesting stops at the depth limit.
#include <gtest/gtest.h>
#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <string>
#include <vector>

#include "core/rapidjson_allocator.h"
#include "serialization/json_reader.h"
#include "serialization/nesting_limit.h"

namespace Vorn {
namespace {

// What the reference reader says about one text. The defaults describe success; `offset` counts
// bytes from the start of the text and matters only when `ok` is false.
struct Verdict {
    bool ok = true;
    rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
    size_t offset = 0;
};

// Runs RapidJSON with a handler whose callbacks all accept, so a failure can only come from the
// syntax. The stream reads a C string and therefore ends at the first NUL. With no parse flags
// set, comments, trailing commas, NaN and content after the root value are errors.
Verdict ReferenceVerdict(const std::string& text)
{
    RapidJsonAllocator allocator;
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, RapidJsonAllocator> reader(&allocator);
    rapidjson::BaseReaderHandler<> handler;
    rapidjson::StringStream stream(text.c_str());
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseNoFlags>(stream, handler);
    return Verdict{!result.IsError(), result.Code(), result.Offset()};
}

// Tells whether the reader should see no document at all. It stops at a NUL because the reference
// stream ends there too, and it accepts only the four JSON white space characters: "\f" is not
// blank and has to fail as an invalid value. Empty text is blank.
bool IsBlank(const std::string& text)
{
    for (const char c : text) {
        if (c == '\0') break;
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return false;
    }
    return true;
}

// The message the reader must give where the reference reader fails. A raw control character
// in a string is reported as a fault of the encoding.
std::string ExpectedMessage(const std::string& text, const Verdict& verdict)
{
    rapidjson::ParseErrorCode code = verdict.code;
    // An offset equal to the text's length is valid here: it reads the terminating NUL of
    // `c_str()`, as for an unterminated string.
    const unsigned char at = static_cast<unsigned char>(text.c_str()[verdict.offset]);
    // The byte at the offset tells two faults with the same code apart. For a bad escape such as
    // "ab\x" the offset is that of the backslash, 0x5C, so the code stays. A raw 0x01 is below
    // 0x20 and changes the code. Zero is left out because it marks the end of the text.
    if (code == rapidjson::kParseErrorStringEscapeInvalid && at != 0 && at < 0x20) {
        code = rapidjson::kParseErrorStringInvalidEncoding;
    }
    return std::string("Error: ") + rapidjson::GetParseError_En(code) + " at offset " + std::to_string(verdict.offset) +
           ".";
}

// Documents nested no deeper than the limit.
void ExpectAgreement(const std::string& text)
{
    const Verdict reference = ReferenceVerdict(text);
    const BindingResult result = ParseJson(text);
    // Blank text is the agreed exception: the reference calls it an empty document while the
    // reader returns an empty value, so the general comparison below must not run for it.
    if (IsBlank(text)) {
        EXPECT_EQ(reference.code, rapidjson::kParseErrorDocumentEmpty);
        EXPECT_TRUE(result.IsOk()) << "blank text: " << testing::PrintToString(text);
        EXPECT_TRUE(result.GetValue().IsEmpty());
        return;
    }
    // Differing verdicts end this check at once, because there is then no pair of messages to
    // compare. The ASSERT leaves only this helper, so the calling loops go on to their next text.
    ASSERT_EQ(result.IsOk(), reference.ok) << testing::PrintToString(text) << " -> " << result.GetError();
    if (!reference.ok) {
        EXPECT_EQ(result.GetError(), ExpectedMessage(text, reference)) << testing::PrintToString(text);
    }
}

// Inputs for the hand-written comparison, built on the first call and then shared by reference. No
// expected result is stored beside them, since the reference reader supplies it. A new entry has
// to stay within the nesting limit, where the two readers differ on purpose.
const std::vector<std::string>& Documents()
{
    static const std::vector<std::string> documents = {
        // Literals and near misses.
        "null",
        "true",
        "false",
        "nul",
        "tru",
        "fals",
        "nulll",
        "True",
        "NULL",
        "n",
        "t",
        "f",
        // Numbers at the edges of each kind.
        "0",
        "-0",
        "00",
        "-00",
        "01",
        "-01",
        "1",
        "-1",
        "+1",
        ".5",
        "5.",
        "-.5",
        "0.5",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1e",
        "1e+",
        "1e-",
        "1.e5",
        "1.5e",
        "-",
        "--1",
        "1-",
        "0x10",
        "1_000",
        "1,5",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "4294967295",
        "4294967296",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "99999999999999999999999",
        "-18446744073709551616",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "1e309",
        "-1e309",
        "4.9e-324",
        "1e-400",
        "0.0000000000000000000000000000001",
        "123456789012345678901234567890.5",
        "1e00000000000000000000000001",
        "0e0",
        "-0.0",
        "0.",
        "NaN",
        "-NaN",
        "Infinity",
        "-Infinity",
        "inf",
        // Strings and escapes.
        R"("")",
        R"("a")",
        R"("\"")",
        R"("\\")",
        R"("\/")",
        R"("\b\f\n\r\t")",
        R"("\a")",
        R"("\x41")",
        R"("\'")",
        R"("\0")",
        R"("\u0041")",
        R"("\u00")",
        R"("\u00G1")",
        R"("\uD83D\uDE00")",
        R"("\uD83D")",
        R"("\uD83Dx")",
        R"("\uD83D\u0041")",
        R"("\uDE00")",
        R"("\uDBFF\uDFFF")",
        R"("\uD800\uDBFF")",
        R"("\u0000")",
        R"("a\u0000b")",
        R"("\U0041")",
        "\"abc",
        "\"abc\\",
        "\"abc\\\"",
        "\"\t\"",
        "\"\n\"",
        "\"\x1f\"",
        "\"\x7f\"",
        "\"\xff\xfe\"",
        "\"\xc3\xa9\"",
        "'single'",
        // Arrays and objects.
        "[]",
        "[ ]",
        "[1]",
        "[1,2]",
        "[1,]",
        "[,1]",
        "[,]",
        "[1 2]",
        "[1,,2]",
        "[",
        "]",
        "[[[]]]",
        "[[[]]",
        "[[]]]",
        "[null,true,\"x\",{}]",
        "{}",
        "{ }",
        R"({"a":1})",
        R"({"a":1,})",
        R"({,"a":1})",
        R"({"a"})",
        R"({"a":})",
        R"({"a" 1})",
        R"({"a":1 "b":2})",
        R"({"a":1,"a":2})",
        R"({a:1})",
        R"({'a':1})",
        R"({1:1})",
        R"({"a":1}})",
        "{",
        "}",
        R"({"a":[1,{"b":null}],"c":"d"})",
        R"({"a":{"b":{"c":{}}}})",
        "{\"a\":1,\n\"b\":2}",
        R"({"":0})",
        // White space, comments, trailing content, byte order marks.
        "",
        " ",
        "\t\n\r ",
        " 1 ",
        "\f1",
        "\v1",
        "1 2",
        "1\n",
        "[] []",
        "{}x",
        "1 // c",
        "/* c */ 1",
        "// c\n1",
        "# c\n1",
        "\xEF\xBB\xBF"
        "1",
        "\xEF\xBB\xBF",
        "\xFE\xFF"
        "1",
        "\xa0"
        "1",
        "1\xa0",
    };
    return documents;
}

TEST(JsonReaderConformance, AgreesOnHandWrittenDocuments)
{
    for (const std::string& text : Documents()) {
        ExpectAgreement(text);
    }
}

TEST(JsonReaderConformance, AgreesOnEverySingleByte)
{
    // Starts at 1 because a NUL would end the text early. Each byte is tried as the whole document
    // and as the content of an array, so '7' is valid in both places, while ' ' is blank alone but
    // gives an empty array in brackets.
    for (int byte = 1; byte < 256; ++byte) {
        ExpectAgreement(std::string(1, static_cast<char>(byte)));
        ExpectAgreement("[" + std::string(1, static_cast<char>(byte)) + "]");
    }
}

TEST(JsonReaderConformance, AgreesOnEveryByteInsideAString)
{
    for (int byte = 1; byte < 256; ++byte) {
        const std::string b(1, static_cast<char>(byte));
        ExpectAgreement("\"a" + b + "z\"");
        ExpectAgreement("{\"k" + b + "\":1}");
        ExpectAgreement("\"\\" + b + "\"");
        ExpectAgreement("\"\\u00" + b + "0\"");
    }
}

TEST(JsonReaderConformance, AgreesOnEveryPrefixOfADocument)
{
    const std::string text =
        R"({"list":[1,-2,3.5e-1,true,false,null,"s\n\u00e9\ud83d\ude00"],"o":{"":{}},"n":-0.0,"e":[]})";
    // Both ends are included: length 0 is the blank case and the full length is the valid
    // document. The cuts between them fall inside literals, numbers, escapes and the surrogate
    // pair, so every way of stopping midway is compared.
    for (size_t length = 0; length <= text.size(); ++length) {
        ExpectAgreement(text.substr(0, length));
    }
}

TEST(JsonReaderConformance, AgreesWhenAnyByteIsReplaced)
{
    const std::string text = R"({"a":[1,2.5e3,"x\ty"],"b":{"c":null,"d":true},"e":-7})";
    const char replacements[] = {' ', ',', ':', '[', ']', '{', '}', '"', '\\', '0', '-', '.', 'e', 'x', '\x01', '\xff'};
    for (size_t at = 0; at < text.size(); ++at) {
        for (const char replacement : replacements) {
            // Each mutation starts from a fresh copy, so exactly one position differs from the
            // valid document, or none where the replacement equals the byte already there.
            std::string mutated = text;
            mutated[at] = replacement;
            ExpectAgreement(mutated);
        }
    }
}

TEST(JsonReaderConformance, DiffersOnlyPastTheDepthLimit)
{
    // Takes depths on both sides of the limit, so an error of one level in either direction fails
    // the test.
    for (const size_t depth : {kMaxNestingDepth - 1, kMaxNestingDepth, kMaxNestingDepth + 1, kMaxNestingDepth + 50}) {
        std::string text(depth, '[');
        text += std::string(depth, ']');
        const Verdict reference = ReferenceVerdict(text);
        // The brackets are balanced, so the reference accepts every depth and a refusal below can
        // only come from the reader's own limit.
        ASSERT_TRUE(reference.ok);
        const BindingResult result = ParseJson(text);
        if (depth <= kMaxNestingDepth) {
            EXPECT_TRUE(result.IsOk()) << depth;
        } else {
            ASSERT_FALSE(result.IsOk()) << depth;
            // The first bracket past the limit sits at index kMaxNestingDepth. It is already
            // consumed when the handler refuses it, so the reported offset is one higher.
            EXPECT_EQ(result.GetError(), "Error: Terminate parsing due to Handler error. at offset " +
                                             std::to_string(kMaxNestingDepth + 1) + ".");
        }
    }
}

}  // namespace
}  // namespace Vorn

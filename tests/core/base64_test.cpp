/*
 * Checks Base64 encoding and both decoders against fixed pairs, malformed input and generated
 * bytes. The same table drives encoding and decoding, so the two must agree on the text. Decoding
 * has no error result: it returns the whole bytes read before the first character it can't use.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_utils.h"

namespace Vorn {
namespace {

// Passes the size along with the data, so zero bytes inside the string are encoded too.
std::string Encode(const std::string& bytes)
{
    return Base64Encode(bytes.data(), bytes.size());
}

// The URL-safe form of a standard encoding, padding dropped as tokens have it.
std::string ToUrlSafe(const std::string& text)
{
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "+", "-"), "/", "_"), "=", "");
}

struct Vector {
    std::string bytes;
    std::string text;
};

// RFC 4648, section 10, and bytes that use the two last characters of the alphabet.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xFB\xFF", "+/8="},
    {"\xFF\xFE\xFD", "//79"},
    {std::string("\0\0\0", 3), "AAAA"},
    {std::string("\0", 1), "AA=="},
};

TEST(Base64Encode, WritesStandardBase64WithPadding)
{
    for (const Vector& v : kVectors) {
        EXPECT_EQ(Encode(v.bytes), v.text);
    }
    // A null pointer is accepted when the size is 0.
    EXPECT_EQ(Base64Encode(nullptr, 0), "");
}

TEST(Base64Decode, ReadsStandardBase64WithOrWithoutPadding)
{
    for (const Vector& v : kVectors) {
        EXPECT_EQ(Base64Decode(v.text), v.bytes) << v.text;
        EXPECT_EQ(Base64Decode(ReplaceAll(v.text, "=", "")), v.bytes) << v.text << " unpadded";
    }
}

TEST(Base64Decode, StopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Bits read before the stop still give their whole bytes. "Zm" holds 12 bits, which make the
    // byte "f" with 4 bits dropped, while a lone "Z" holds 6 and makes none. The text with a zero
    // byte needs its explicit length of 9, or the string would end after "Zm9v".
    const Case cases[] = {
        {"Zm=v", "f"},  // third character "="
        {"Z", ""},      // a last single character gives nothing
        {"Zm9vY", "foo"},
        {"Zm9v Zm9v", "foo"},  // space
        {"Zm9v!Zm9v", "foo"},
        {"Zm9v\nZm9v", "foo"},
        {"Zm9v-_8", "foo"},  // URL-safe characters are not standard
        {std::string("Zm9v\0Zm9v", 9), "foo"},
        {"\xC3\xA9Zm9v", ""},  // bytes above 0x7F
        {"\xFF\x80", ""},
        {"Zm9v==Zm9v", "foo"},
        {"====", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Decode(c.text), c.expected) << c.text;
    }
}

TEST(Base64UrlDecode, ReadsTheUrlSafeAlphabetWithOptionalPadding)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Worked example: "-", "_" and "8" stand for 62, 63 and 60, together 18 bits. The first 16 are
    // FB FF and the last two are dropped.
    const Case cases[] = {
        {"-_8", "\xFB\xFF"},  // length % 4 == 3
        {"-_8=", "\xFB\xFF"},
        {"+/8", "\xFB\xFF"},  // the standard characters are still read
        {"__79", "\xFF\xFE\xFD"},
        {"Zg", "f"},  // length % 4 == 2
        {"Zm9vYmE", "fooba"},
        {"Zm9vY", "foo"},  // length % 4 == 1
        {"eyJhbGciOiJub25lIn0", "{\"alg\":\"none\"}"},
        {"Zm9v.YmFy", "foo"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64UrlDecode(c.text), c.expected) << c.text;
    }
}

TEST(Base64RoundTrip, EveryByteValueAndLengthComesBack)
{
    std::string bytes;
    for (int length = 0; length <= 260; ++length) {
        const std::string text = Encode(bytes);
        // Each started group of three bytes takes four characters: 1 byte gives 4 and 260 bytes
        // give 348.
        ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        ASSERT_EQ(Base64Decode(text), bytes) << "length " << length;
        ASSERT_EQ(Base64UrlDecode(ToUrlSafe(text)), bytes) << "length " << length;
        // The factor 151 is odd, so 256 steps in a row produce 256 different byte values. Going to
        // length 260 therefore covers every value as well as every remainder modulo 3.
        bytes.push_back(static_cast<char>((length * 151 + 7) & 0xFF));
    }
}

}  // namespace
}  // namespace Vorn

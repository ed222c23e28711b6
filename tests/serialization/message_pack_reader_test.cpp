#include "serialization/message_pack_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/allocator_hooks.h"
#include "core/memory.h"
#include "serialization/message_pack_type_class.h"
#include "serialization/nesting_limit.h"

namespace Vorn {
namespace {

using Bytes = std::vector<uint8_t>;

// A compact, kind-tagged text of a value: nil, true, s:-1, u:5, f:1.5, "text", bin:0a0b, [..],
// {"key":..}. Iterative, so deep values dump without deep recursion of the test itself.
std::string Dump(const BindingProperty& root)
{
    std::string out;
    // An entry of the work stack is either a value, with its key if it is a map member, or a
    // closing bracket. The pointers refer into the dumped value, which must not change while Dump
    // runs.
    struct Pending {
        const BindingProperty* value;
        const std::string* key;  // printed before the value when set
        const char* close;       // printed instead of a value when set
    };
    // The vector is used as a stack, so whatever is pushed last is printed first. The cases for
    // containers below therefore push their parts in reverse.
    std::vector<Pending> work{{&root, nullptr, nullptr}};
    while (!work.empty()) {
        const Pending item = work.back();
        work.pop_back();
        if (item.close != nullptr) {
            out += item.close;
            continue;
        }
        // A comma goes before an item unless it is the first one of its container or of the whole
        // text. Closing brackets have already left through the continue above, so "[s:1" is
        // followed by "]" and not by ",]".
        if (!out.empty() && out.back() != '[' && out.back() != '{') {
            out += ',';
        }
        if (item.key != nullptr) {
            out += '"' + *item.key + "\":";
        }
        const BindingProperty& value = *item.value;
        char buffer[64];
        switch (value.GetKind()) {
        case BindingPropertyKind::Empty:
            out += "nil";
            break;
        case BindingPropertyKind::Bool:
            out += value.GetBool() ? "true" : "false";
            break;
        case BindingPropertyKind::Signed:
            out += "s:" + std::to_string(value.GetSigned());
            break;
        case BindingPropertyKind::Unsigned:
            out += "u:" + std::to_string(value.GetUnsigned());
            break;
        case BindingPropertyKind::Float:
            // Seventeen significant digits tell any two doubles apart, so a value that is off by
            // one bit gives a different text. It is also why 0.1 appears as 0.10000000000000001.
            std::snprintf(buffer, sizeof(buffer), "f:%.17g", value.GetDouble());
            out += buffer;
            break;
        case BindingPropertyKind::String:
            out += '"' + *value.GetString() + '"';
            break;
        case BindingPropertyKind::Blob:
            out += "bin:";
            for (const uint8_t byte : value.GetBlob()) {
                std::snprintf(buffer, sizeof(buffer), "%02x", byte);
                out += buffer;
            }
            break;
        case BindingPropertyKind::Enum:
            out += "enum";
            break;
        case BindingPropertyKind::Collection: {
            out += '[';
            // Pushed before the elements so that it is popped after them, and after everything
            // nested inside them.
            work.push_back({nullptr, nullptr, "]"});
            const auto elements = value.Elements();
            // Counting down leaves element 0 on top of the stack. The test comes before the
            // decrement, so a size of 0 skips the body and the index never wraps. The stored
            // addresses are used after this block has ended, so they must point at the value's own
            // elements.
            for (size_t i = elements.size(); i-- > 0;) {
                work.push_back({&elements[i], nullptr, nullptr});
            }
            break;
        }
        case BindingPropertyKind::Structure: {
            out += '{';
            work.push_back({nullptr, nullptr, "}"});
            // Walks back from the end so that the first member is popped first. Decrementing
            // before the access keeps the end position from being read, and an empty map does not
            // enter the loop.
            for (auto it = value.MembersEnd(); it != value.MembersBegin();) {
                --it;
                work.push_back({&it.GetValue(), &it.GetKey(), nullptr});
            }
            break;
        }
        }
    }
    return out;
}

struct Parsed {
    BindingResult result;
    // Starts at the largest size_t, which no case expects, so a reader that left the count unset
    // would fail the comparison.
    size_t consumed = static_cast<size_t>(-1);
};

// An empty vector may hand over a null pointer here; the size of 0 goes with it.
Parsed Parse(const Bytes& bytes)
{
    Parsed parsed;
    ParseMessagePack(parsed.result, parsed.consumed, bytes.data(), bytes.size());
    return parsed;
}

// A braced part such as {0xBF} becomes a vector holding that one byte, not one of 191 bytes,
// because braces prefer the initializer-list constructor. This lets a case put a header and a
// generated payload side by side.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Gives the characters alone, without a terminator or a length. The type byte and length must come
// from the case, and must agree with the text.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Repeating {0x81, 0xA0} three times gives six bytes: three map headers, each followed by an empty
// key. The result is not closed by a value, so callers append one when they need it.
Bytes Repeat(const Bytes& part, size_t times)
{
    Bytes out;
    out.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

struct ValueCase {
    const char* name;
    Bytes bytes;
    std::string expected;
    size_t consumed;
};

// Uses EXPECT checks, so one failing case does not hide the ones after it. The trace adds the case
// name to a failure, which would otherwise only point at this shared loop.
void ExpectValues(const std::vector<ValueCase>& cases)
{
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.bytes);
        EXPECT_TRUE(parsed.result.IsOk()) << parsed.result.GetError();
        EXPECT_EQ(Dump(parsed.result.GetValue()), c.expected);
        EXPECT_EQ(parsed.consumed, c.consumed);
    }
}

struct ErrorCase {
    const char* name;
    Bytes bytes;
    std::string message;
    size_t consumed;
};

// Besides the message, this pins down the shape of a failed result: GetValue() is then a map with
// exactly one entry. A change to how BindingResult stores errors has to be matched here.
void ExpectErrors(const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.bytes);
        EXPECT_FALSE(parsed.result.IsOk());
        EXPECT_EQ(parsed.result.GetError(), c.message);
        // Nothing of the partly read value is left beside the message.
        EXPECT_EQ(parsed.result.GetValue().GetKind(), BindingPropertyKind::Structure);
        EXPECT_EQ(parsed.result.GetValue().Size(), 1u);
        EXPECT_EQ(parsed.consumed, c.consumed);
    }
}

// Signedness follows the type byte and not the number: 0x05 reads as s:5, while 0xCC 0x05 reads as
// u:5. Payloads are big-endian, so 01 02 03 04 gives 16909060, which is 0x01020304. A negative
// fixint is its byte as a signed 8-bit number, so 0xE0 is 224 - 256 = -32.
TEST(MessagePackReaderTest, ReadsEveryScalarType)
{
    // 0xBF is 0xA0 plus 31, the longest text whose length fits in the type byte; with that byte
    // the case consumes 32.
    const Bytes str31 = Concat({{0xBF}, Text(std::string(31, 'q'))});
    ExpectValues({
        {"positive fixint 0", {0x00}, "s:0", 1},
        {"positive fixint 5", {0x05}, "s:5", 1},
        {"positive fixint 127", {0x7F}, "s:127", 1},
        {"negative fixint -32", {0xE0}, "s:-32", 1},
        {"negative fixint -1", {0xFF}, "s:-1", 1},
        {"nil", {0xC0}, "nil", 1},
        {"false", {0xC2}, "false", 1},
        {"true", {0xC3}, "true", 1},
        {"uint8 5", {0xCC, 0x05}, "u:5", 2},
        {"uint8 max", {0xCC, 0xFF}, "u:255", 2},
        {"uint16 256", {0xCD, 0x01, 0x00}, "u:256", 3},
        {"uint16 max", {0xCD, 0xFF, 0xFF}, "u:65535", 3},
        {"uint32 max", {0xCE, 0xFF, 0xFF, 0xFF, 0xFF}, "u:4294967295", 5},
        {"uint32 byte order", {0xCE, 0x01, 0x02, 0x03, 0x04}, "u:16909060", 5},
        {"uint64 max", {0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "u:18446744073709551615", 9},
        {"uint64 byte order", {0xCF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, "u:72623859790382856", 9},
        {"int8 -1", {0xD0, 0xFF}, "s:-1", 2},
        {"int8 min", {0xD0, 0x80}, "s:-128", 2},
        {"int8 max", {0xD0, 0x7F}, "s:127", 2},
        {"int16 min", {0xD1, 0x80, 0x00}, "s:-32768", 3},
        {"int16 max", {0xD1, 0x7F, 0xFF}, "s:32767", 3},
        {"int32 min", {0xD2, 0x80, 0x00, 0x00, 0x00}, "s:-2147483648", 5},
        {"int32 max", {0xD2, 0x7F, 0xFF, 0xFF, 0xFF}, "s:2147483647", 5},
        {"int64 min", {0xD3, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "s:-9223372036854775808", 9},
        {"int64 max", {0xD3, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "s:9223372036854775807", 9},
        {"int64 -2", {0xD3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, "s:-2", 9},
        {"float32 1.5", {0xCA, 0x3F, 0xC0, 0x00, 0x00}, "f:1.5", 5},
        // The single-precision value itself, widened: not re-rounded to the nearest double of 0.1.
        {"float32 0.1", {0xCA, 0x3D, 0xCC, 0xCC, 0xCD}, "f:0.10000000149011612", 5},
        {"float64 1.5", {0xCB, 0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "f:1.5", 9},
        {"float64 -0.1", {0xCB, 0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}, "f:-0.10000000000000001", 9},
        {"fixstr empty", {0xA0}, "\"\"", 1},
        {"fixstr a", {0xA1, 0x61}, "\"a\"", 2},
        {"fixstr 31", str31, "\"" + std::string(31, 'q') + "\"", 32},
        {"str8", {0xD9, 0x03, 'a', 'b', 'c'}, "\"abc\"", 5},
        {"str8 empty", {0xD9, 0x00}, "\"\"", 2},
        {"str16", {0xDA, 0x00, 0x02, 'h', 'i'}, "\"hi\"", 5},
        {"str32", {0xDB, 0x00, 0x00, 0x00, 0x01, 'z'}, "\"z\"", 6},
        {"utf-8 text", {0xA2, 0xC3, 0xA9}, "\"\xC3\xA9\"", 3},
        // Texts of a value end at their first NUL.
        {"string with NUL", {0xA3, 'a', 0x00, 'b'}, "\"a\"", 4},
        {"bin8", {0xC4, 0x02, 0x01, 0x02}, "bin:0102", 4},
        {"bin8 empty", {0xC4, 0x00}, "bin:", 2},
        {"bin16", {0xC5, 0x00, 0x01, 0xFF}, "bin:ff", 4},
        {"bin32", {0xC6, 0x00, 0x00, 0x00, 0x02, 0x00, 0x7F}, "bin:007f", 7},
    });
}

TEST(MessagePackReaderTest, LongStringsAndBlobsUseTheirWholeLength)
{
    // More than 65535 characters, so the length needs the 32-bit form. A reader that kept only the
    // low 16 bits of 0x00011170 would return 4464 characters instead of 70000.
    const std::string text(70000, 'x');
    const Parsed str32 = Parse(Concat({{0xDB, 0x00, 0x01, 0x11, 0x70}, Text(text)}));
    ASSERT_TRUE(str32.result.IsOk());
    EXPECT_EQ(*str32.result.GetValue().GetString(), text);
    EXPECT_EQ(str32.consumed, 5 + text.size());

    // 256 is the first length that does not fit in 8 bits. Its bytes 01 00 would read as 1 if
    // swapped, and the total is 3 header bytes plus 256.
    const Parsed bin16 = Parse(Concat({{0xC5, 0x01, 0x00}, Bytes(256, 0xAB)}));
    ASSERT_TRUE(bin16.result.IsOk());
    EXPECT_EQ(bin16.result.GetValue().GetBlob(), Bytes(256, 0xAB));
    EXPECT_EQ(bin16.consumed, 259u);
}

TEST(MessagePackReaderTest, ReadsMapsAndArrays)
{
    ExpectValues({
        {"empty fixarray", {0x90}, "[]", 1},
        {"empty fixmap", {0x80}, "{}", 1},
        {"fixarray", {0x92, 0x01, 0xA1, 'x'}, "[s:1,\"x\"]", 4},
        {"fixarray of nil", {0x91, 0xC0}, "[nil]", 2},
        {"fixmap", {0x81, 0xA1, 'a', 0x01}, "{\"a\":s:1}", 4},
        {"fixmap of 15", Concat({{0x8F}, Repeat({0xA0, 0xC0}, 14), {0xA1, 'z', 0x01}}), "{\"\":nil,\"z\":s:1}", 32},
        {"array16", {0xDC, 0x00, 0x02, 0xC2, 0xC3}, "[false,true]", 5},
        {"array32", {0xDD, 0x00, 0x00, 0x00, 0x01, 0xC0}, "[nil]", 6},
        {"map16", {0xDE, 0x00, 0x01, 0xA1, 'k', 0x90}, "{\"k\":[]}", 6},
        {"map32", {0xDF, 0x00, 0x00, 0x00, 0x01, 0xA1, 'k', 0x05}, "{\"k\":s:5}", 8},
        {"nested", {0x92, 0x81, 0xA1, 'a', 0x91, 0x01, 0x02}, "[{\"a\":[s:1]},s:2]", 7},
        {"siblings after a nested map", {0x93, 0x81, 0xA1, 'a', 0x80, 0x90, 0x03}, "[{\"a\":{}},[],s:3]", 7},
        {"nil member", {0x81, 0xA1, 'a', 0xC0}, "{\"a\":nil}", 4},
        {"empty key", {0x81, 0xA0, 0x01}, "{\"\":s:1}", 3},
        {"keys of every string type, out of order",
         {0x83, 0xD9, 0x01, 'b', 0x01, 0xDA, 0x00, 0x01, 'a', 0x02, 0xDB, 0x00, 0x00, 0x00, 0x01, 'c', 0x03},
         "{\"a\":s:2,\"b\":s:1,\"c\":s:3}", 17},
        {"key with NUL names the member by the part before it", {0x81, 0xA3, 'a', 0x00, 'b', 0x01}, "{\"a\":s:1}", 6},
        {"repeated key keeps the second value", {0x82, 0xA1, 'a', 0x01, 0xA1, 'a', 0x02}, "{\"a\":s:2}", 7},
        {"repeated key with nil keeps the first", {0x82, 0xA1, 'a', 0x01, 0xA1, 'a', 0xC0}, "{\"a\":s:1}", 7},
        {"repeated key replaces a container", {0x82, 0xA1, 'a', 0x91, 0x01, 0xA1, 'a', 0x91, 0x02}, "{\"a\":[s:2]}", 9},
        {"repeated key replaces a map", {0x82, 0xA1, 'a', 0x81, 0xA1, 'x', 0x01, 0xA1, 'a', 0x80}, "{\"a\":{}}", 10},
        {"repeated key with nil keeps a map", {0x82, 0xA1, 'a', 0x81, 0xA1, 'x', 0x01, 0xA1, 'a', 0xC0},
         "{\"a\":{\"x\":s:1}}", 10},
        {"repeated key with a value after nil", {0x82, 0xA1, 'a', 0xC0, 0xA1, 'a', 0x03}, "{\"a\":s:3}", 7},
        {"repeated key with nil between values", {0x83, 0xA1, 'a', 0x01, 0xA1, 'a', 0xC0, 0xA1, 'a', 0x02},
         "{\"a\":s:2}", 10},
        {"repeated key that is always nil", {0x82, 0xA1, 'a', 0xC0, 0xA1, 'a', 0xC0}, "{\"a\":nil}", 7},
        {"repeated keys in every element of a list",
         {0x92, 0x82, 0xA1, 'b', 0x01, 0xA1, 'b', 0xC0, 0x82, 0xA1, 'b', 0x02, 0xA1, 'a', 0xC0},
         "[{\"b\":s:1},{\"a\":nil,\"b\":s:2}]", 15},
    });
}

// The consumed count is what lets a caller carry on with the next value. The map case is followed
// by 0xC1, a byte that is refused as a type elsewhere, to show that trailing bytes are not even
// inspected.
TEST(MessagePackReaderTest, LeavesBytesAfterTheValueUnread)
{
    ExpectValues({
        {"scalar", {0x01, 0x02}, "s:1", 1},
        {"empty array", {0x90, 0x01}, "[]", 1},
        {"array", {0x91, 0x01, 0x02}, "[s:1]", 2},
        {"map", {0x81, 0xA1, 'a', 0x01, 0xC1}, "{\"a\":s:1}", 4},
        {"string", {0xA1, 'a', 0xA1, 'b'}, "\"a\"", 2},
    });
}

TEST(MessagePackReaderTest, EmptyDataGivesAnEmptyValue)
{
    ExpectValues({{"no bytes", {}, "nil", 0}});

    BindingResult result;
    // A value other than 0, so the check below proves that the reader writes the count even when
    // there is nothing to read.
    size_t consumed = 99;
    ParseMessagePack(result, consumed, nullptr, 0);
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.GetValue().IsEmpty());
    EXPECT_EQ(consumed, 0u);
}

TEST(MessagePackReaderTest, ReplacesWhatTheResultHeld)
{
    BindingResult result;
    // The earlier failure must be gone after a successful read; otherwise IsOk() would go on
    // reporting it.
    result.SetError("earlier");
    size_t consumed = 0;
    const Bytes bytes{0x91, 0x07};
    ParseMessagePack(result, consumed, bytes.data(), bytes.size());
    EXPECT_TRUE(result.IsOk());
    EXPECT_EQ(Dump(result.GetValue()), "[s:7]");
}

// The position counts the refused type byte, so in {0x92, 0x01, 0xD4, ...} the error is at 3. The
// fixext8 and fixext16 cases lack their payload and still give this message, not the one for
// truncation: the type byte alone decides, before any length is looked at.
TEST(MessagePackReaderTest, RefusesExtensionAndNeverUsedTypes)
{
    const char* const message = "Invalid MessagePack data at position 1.";
    ExpectErrors({
        {"never used 0xC1", {0xC1}, message, 1},
        {"ext8", {0xC7, 0x01, 0x01, 0x00}, message, 1},
        {"ext16", {0xC8, 0x00, 0x01, 0x01, 0x00}, message, 1},
        {"ext32", {0xC9, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}, message, 1},
        {"fixext1", {0xD4, 0x01, 0x00}, message, 1},
        {"fixext2", {0xD5, 0x01, 0x00, 0x00}, message, 1},
        {"fixext4", {0xD6, 0x01, 0x00, 0x00, 0x00, 0x00}, message, 1},
        {"fixext8", {0xD7, 0x01}, message, 1},
        {"fixext16", {0xD8}, message, 1},
        {"inside an array", {0x92, 0x01, 0xD4, 0x01, 0x00}, "Invalid MessagePack data at position 3.", 3},
        {"as a member value", {0x81, 0xA1, 'a', 0xC1}, "Invalid MessagePack data at position 4.", 4},
    });
}

// The key's type is judged before its payload is read. So {0x81, 0xCB} reports a wrong key
// although the eight bytes of the float are absent, and an extension type in this place gets the
// key message instead of the general one.
TEST(MessagePackReaderTest, RefusesMapKeysThatAreNotStrings)
{
    const char* const message = "Invalid MessagePack data at position 2. Map keys must be strings.";
    ExpectErrors({
        {"fixint key", {0x81, 0x01, 0x02}, message, 2},
        {"nil key", {0x81, 0xC0, 0x02}, message, 2},
        {"bool key", {0x81, 0xC3, 0x02}, message, 2},
        {"uint8 key, payload not read", {0x81, 0xCC, 0x01, 0x02}, message, 2},
        {"float key", {0x81, 0xCB}, message, 2},
        {"bin key", {0x81, 0xC4, 0x01, 'a', 0x02}, message, 2},
        {"array key", {0x81, 0x90, 0x02}, message, 2},
        {"map key", {0x81, 0x80, 0x02}, message, 2},
        {"ext key", {0x81, 0xD4, 0x01, 0x00}, message, 2},
        {"second key", {0x82, 0xA1, 'a', 0x01, 0x05, 0x02},
         "Invalid MessagePack data at position 5. Map keys must be strings.", 5},
        {"key of a nested map", {0x91, 0x81, 0xE0, 0x01},
         "Invalid MessagePack data at position 3. Map keys must be strings.", 3},
    });
}

// The position is the number of bytes read before the piece that is cut short, and a partly
// present piece does not count: 0xCE with three of its four bytes still reports 1. For {0xDA,
// 0x01, 0x00} the length was read whole, so the missing text of 256 bytes is reported at 3.
TEST(MessagePackReaderTest, ReportsTruncatedData)
{
    // These four texts also serve for lengths, for element counts and for floats, which are read
    // as integers of the same width. A cut float32 is therefore reported as a 32-bit integer.
    const std::string int8 = "Invalid MessagePack data. 8-bit integer value at position 1 is truncated.";
    const std::string int16 = "Invalid MessagePack data. 16-bit integer value at position 1 is truncated.";
    const std::string int32 = "Invalid MessagePack data. 32-bit integer value at position 1 is truncated.";
    const std::string int64 = "Invalid MessagePack data. 64-bit integer value at position 1 is truncated.";
    ExpectErrors({
        {"uint8", {0xCC}, int8, 1},
        {"int8", {0xD0}, int8, 1},
        {"uint16", {0xCD}, int16, 1},
        {"uint16 one byte", {0xCD, 0x01}, int16, 1},
        {"int16", {0xD1, 0x01}, int16, 1},
        {"uint32", {0xCE, 0x00, 0x00, 0x00}, int32, 1},
        {"int32", {0xD2}, int32, 1},
        {"float32", {0xCA, 0x3F, 0xC0}, int32, 1},
        {"uint64", {0xCF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, int64, 1},
        {"int64", {0xD3, 0x01}, int64, 1},
        {"float64", {0xCB}, int64, 1},
        {"fixstr", {0xA3, 'a'}, "Invalid MessagePack data. String of size 3 at position 1 is truncated.", 1},
        {"str8 length", {0xD9}, int8, 1},
        {"str8", {0xD9, 0x05, 'a'}, "Invalid MessagePack data. String of size 5 at position 2 is truncated.", 2},
        {"str16 length", {0xDA, 0x00}, int16, 1},
        {"str16", {0xDA, 0x01, 0x00}, "Invalid MessagePack data. String of size 256 at position 3 is truncated.", 3},
        {"str32 length", {0xDB, 0x00, 0x00, 0x00}, int32, 1},
        {"str32 of the largest size", {0xDB, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
         "Invalid MessagePack data. String of size 4294967295 at position 5 is truncated.", 5},
        {"bin8 length", {0xC4}, int8, 1},
        {"bin8", {0xC4, 0x03, 0x01}, "Invalid MessagePack data. Raw bytes of size 3 at position 2 are truncated.", 2},
        {"bin16 length", {0xC5, 0x00}, int16, 1},
        {"bin16", {0xC5, 0x00, 0x02}, "Invalid MessagePack data. Raw bytes of size 2 at position 3 are truncated.", 3},
        {"bin32 length", {0xC6}, int32, 1},
        {"bin32 of the largest size", {0xC6, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
         "Invalid MessagePack data. Raw bytes of size 4294967295 at position 5 are truncated.", 5},
        {"array16 count", {0xDC, 0x00}, int16, 1},
        {"array32 count", {0xDD, 0x00, 0x00}, int32, 1},
        {"map16 count", {0xDE}, int16, 1},
        {"map32 count", {0xDF, 0x00}, int32, 1},
        {"fixstr key", {0x81, 0xA5, 'a'}, "Invalid MessagePack data. String of size 5 at position 2 is truncated.", 2},
        {"str8 key length", {0x81, 0xD9}, "Invalid MessagePack data. 8-bit integer value at position 2 is truncated.",
         2},
        {"str16 key", {0x81, 0xDA, 0x00, 0x04, 'k'},
         "Invalid MessagePack data. String of size 4 at position 4 is truncated.", 4},
        {"member value", {0x81, 0xA1, 'a', 0xCE, 0x00},
         "Invalid MessagePack data. 32-bit integer value at position 4 is truncated.", 4},
        {"nested element", {0x92, 0x01, 0x91, 0xCD, 0x00},
         "Invalid MessagePack data. 16-bit integer value at position 4 is truncated.", 4},
    });
}

// Data that stops between two items is accepted, while data that stops inside one is an error:
// {0x92, 0x01} gives [s:1], but an element cut after 0xCD 0x00 is reported as truncated. The
// result looks like that of a complete, shorter container, so a caller can't tell from IsOk() that
// entries are missing.
TEST(MessagePackReaderTest, DataEndingInsideAContainerKeepsWhatWasRead)
{
    ExpectValues({
        {"array short of elements", {0x92, 0x01}, "[s:1]", 2},
        {"array with no element", {0x93}, "[]", 1},
        {"map with no entry", {0x81}, "{}", 1},
        // The entry whose value never came is not created.
        {"map ending after a key", {0x82, 0xA1, 'a', 0x01, 0xA1, 'b'}, "{\"a\":s:1}", 6},
        {"map ending after its first key", {0x81, 0xA1, 'a'}, "{}", 3},
        {"nested containers", {0x92, 0x81, 0xA1, 'a', 0x92, 0x05}, "[{\"a\":[s:5]}]", 6},
        {"array16", {0xDC, 0x00, 0x03, 0xC3}, "[true]", 4},
        {"map32", {0xDF, 0x00, 0x00, 0x00, 0x02, 0xA1, 'a', 0xC2}, "{\"a\":false}", 8},
    });
}

// Records the largest block asked of the allocator while it is installed.
class LargestAllocationProbe {
public:
    LargestAllocationProbe()
    {
        MemFree(MemAlloc(1));  // the counting allocator is in place before it is wrapped
        // Has to be read before the hooks are replaced; afterwards it would return this probe's
        // own functions, and Alloc would call itself without end.
        saved_ = GetAllocatorHooks();
        // Set before the hooks go in, because Alloc and Realloc use it without a check and may be
        // called as soon as they are installed.
        active_ = this;
        // The saved user pointer is passed on unchanged, since the free, strdup and msize hooks
        // stay the original ones and go with it. Blocks requested through the strdup hook are not
        // measured.
        SetAllocatorHooks(&Alloc, saved_.free, &Realloc, saved_.strdup, saved_.msize, saved_.user);
    }
    ~LargestAllocationProbe()
    {
        // The hooks are put back before active_ is cleared, the reverse of the constructor's
        // order, so that no allocation reaches Alloc with a null probe.
        SetAllocatorHooks(saved_.alloc, saved_.free, saved_.realloc, saved_.strdup, saved_.msize, saved_.user);
        active_ = nullptr;
    }
    // A copy would restore the hooks and clear active_ in its own destructor while the first probe
    // was still in use.
    LargestAllocationProbe(const LargestAllocationProbe&) = delete;
    LargestAllocationProbe& operator=(const LargestAllocationProbe&) = delete;

    size_t Largest() const { return largest_; }
    // Alloc and Realloc call both saved functions unconditionally, so a test asks this before it
    // starts parsing.
    bool Wrapped() const { return saved_.alloc != nullptr && saved_.realloc != nullptr; }

private:
    static void* Alloc(size_t size, void*)
    {
        // Noted before the request is forwarded, so a huge request counts even if the underlying
        // allocator refuses it.
        active_->largest_ = std::max(active_->largest_, size);
        return active_->saved_.alloc(size, active_->saved_.user);
    }
    static void* Realloc(void* pointer, size_t size, void*)
    {
        active_->largest_ = std::max(active_->largest_, size);
        return active_->saved_.realloc(pointer, size, active_->saved_.user);
    }

    // The hooks are static functions without an object, so they find the probe through this
    // pointer. It holds one probe, so two must not be alive at once.
    static inline LargestAllocationProbe* active_ = nullptr;
    AllocatorHooks saved_{};
    size_t largest_ = 0;
};

// A count in a header is only a claim by the data: five bytes can announce 4294967295 elements.
// The reader has to grow containers by what really arrives, and these cases would show a
// reservation made from the announced count.
TEST(MessagePackReaderTest, HugeAnnouncedCountsReserveNothing)
{
    struct HugeCase {
        const char* name;
        Bytes bytes;
        std::string expected;
    };
    const std::vector<HugeCase> cases{
        {"array32 of 2^32-1", {0xDD, 0xFF, 0xFF, 0xFF, 0xFF}, "[]"},
        {"array32 at the element limit", {0xDD, 0x0F, 0xFF, 0xFF, 0xFF, 0x01, 0x02}, "[s:1,s:2]"},
        {"map32 of 2^32-1", {0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA1, 'a', 0x01}, "{\"a\":s:1}"},
        {"array16 of 65535", {0xDC, 0xFF, 0xFF, 0xC3}, "[true]"},
        {"nested", {0xDD, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA1, 'k', 0xDD, 0x7F, 0xFF, 0xFF, 0xFF},
         "[{\"k\":[]}]"},
    };
    for (const HugeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives outside the inner block so that the figure outlasts the probe.
        size_t largest = 0;
        Parsed parsed;
        {
            // The block keeps the probe around the parse alone. Dump and the test's own messages
            // allocate too, and would otherwise blur the measurement.
            LargestAllocationProbe probe;
            ASSERT_TRUE(probe.Wrapped());
            ParseMessagePack(parsed.result, parsed.consumed, c.bytes.data(), c.bytes.size());
            largest = probe.Largest();
        }
        EXPECT_TRUE(parsed.result.IsOk()) << parsed.result.GetError();
        EXPECT_EQ(Dump(parsed.result.GetValue()), c.expected);
        EXPECT_EQ(parsed.consumed, c.bytes.size());
        // Even the smallest announced count here would show: room for 65535 elements passes 64 KiB
        // as soon as an element takes two bytes.
        EXPECT_LT(largest, 64u * 1024u);
    }
}

TEST(MessagePackReaderTest, AcceptsNestingUpToTheLimit)
{
    // kMaxNestingDepth arrays, the innermost holding 1.
    const Parsed arrays = Parse(Concat({Repeat({0x91}, kMaxNestingDepth), {0x01}}));
    ASSERT_TRUE(arrays.result.IsOk()) << arrays.result.GetError();
    // One header byte for each array, plus the byte of the innermost number.
    EXPECT_EQ(arrays.consumed, kMaxNestingDepth + 1);
    const BindingProperty* inner = &arrays.result.GetValue();
    for (size_t depth = 0; depth < kMaxNestingDepth; ++depth) {
        // ASSERT rather than EXPECT, because the step below goes into element 0 and needs a
        // collection that has one.
        ASSERT_EQ(inner->GetKind(), BindingPropertyKind::Collection) << depth;
        ASSERT_EQ(inner->Size(), 1u);
        inner = &inner->At(0);
    }
    EXPECT_EQ(inner->GetSigned(), 1);

    // Each level takes three bytes, the map header and the key "m" with its own header, and 0xC3
    // is the innermost value, true.
    const Parsed maps = Parse(Concat({Repeat({0x81, 0xA1, 'm'}, kMaxNestingDepth), {0xC3}}));
    ASSERT_TRUE(maps.result.IsOk()) << maps.result.GetError();
    EXPECT_EQ(maps.consumed, 3 * kMaxNestingDepth + 1);

    // Depth counts the containers open at once, not all containers.
    const Parsed wide = Parse(Concat({{0xDC, 0x03, 0xE8}, Repeat({0x91, 0x91, 0x01}, 1000)}));
    // 0x03E8 is 1000 elements, each an array within an array: 2001 containers in all, but at most
    // three open together. A depth that was not lowered when a container closes would grow by two
    // with each element.
    ASSERT_TRUE(wide.result.IsOk()) << wide.result.GetError();
    EXPECT_EQ(wide.result.GetValue().Size(), 1000u);
}

// The error points at the type byte of the first container beyond the limit, and nothing after
// that byte is read. If the limit were 4, the array16 case would fail at 3 * 4 + 1 = 13: four
// complete headers of three bytes and the type byte of the fifth. The map case counts two bytes a
// level, and the array32 case five.
TEST(MessagePackReaderTest, RefusesNestingPastTheLimit)
{
    const size_t tooDeep = kMaxNestingDepth + 1;
    ExpectErrors({
        {"arrays", Repeat({0x91}, tooDeep),
         "Invalid MessagePack data at position " + std::to_string(tooDeep) + ". Nesting too deep.", tooDeep},
        {"array16s, count not read", Concat({Repeat({0xDC, 0x00, 0x01}, kMaxNestingDepth), {0xDC, 0x00, 0x01}}),
         "Invalid MessagePack data at position " + std::to_string(3 * kMaxNestingDepth + 1) + ". Nesting too deep.",
         3 * kMaxNestingDepth + 1},
        {"maps", Repeat({0x81, 0xA0}, tooDeep),
         "Invalid MessagePack data at position " + std::to_string(2 * kMaxNestingDepth + 1) + ". Nesting too deep.",
         2 * kMaxNestingDepth + 1},
        {"far too deep", Repeat({0xDD, 0xFF, 0xFF, 0xFF, 0xFF}, 200000),
         "Invalid MessagePack data at position " + std::to_string(5 * kMaxNestingDepth + 1) + ". Nesting too deep.",
         5 * kMaxNestingDepth + 1},
    });
}

TEST(MessagePackReaderTest, EveryPrefixOfValidDataReadsWithinItsBytes)
{
    // Mixes widths, so that cuts fall inside lengths, keys, numbers, texts and blobs at different
    // depths.
    const Bytes whole{0x85, 0xA1, 'a', 0xCB, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0,       // a: 1.5
                      0xD9, 0x01, 'b', 0xC5, 0x00, 0x02, 0x01, 0x02,             // b: bin
                      0xA1, 'c', 0xDC, 0x00, 0x02, 0xCD, 0x01, 0x00, 0xD3, 0xFF,  // c: [256, -1]
                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                   //
                      0xA1, 'd', 0xDB, 0x00, 0x00, 0x00, 0x02, 'h', 'i',          // d: "hi"
                      0xA1, 'e', 0xDE, 0x00, 0x01, 0xA0, 0xCA, 0x3F, 0xC0, 0, 0};  // e: {"": 1.5}
    const Parsed full = Parse(whole);
    ASSERT_TRUE(full.result.IsOk()) << full.result.GetError();
    EXPECT_EQ(Dump(full.result.GetValue()),
              "{\"a\":f:1.5,\"b\":bin:0102,\"c\":[u:256,s:-1],\"d\":\"hi\",\"e\":{\"\":f:1.5}}");
    EXPECT_EQ(full.consumed, whole.size());

    // Starts with the empty prefix, which reads as an empty value with 0 consumed, and stops short
    // of the whole message, which was checked above.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // A copy of exactly `length` bytes, so a read past it is caught by the sanitizers.
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const Parsed parsed = Parse(prefix);
        EXPECT_LE(parsed.consumed, length);
        if (parsed.result.IsOk()) {
            EXPECT_EQ(parsed.consumed, length);  // data ended inside the map
        } else {
            // Searching backwards from position 0 can only match at the start, so this is a test
            // for a prefix. The full stop after "data" matters: messages for refused types go on
            // with "at position" there, and would fail.
            EXPECT_EQ(parsed.result.GetError().rfind("Invalid MessagePack data. ", 0), 0u)
                << parsed.result.GetError();
            // The leading space lets this match both "is truncated." for texts and numbers and
            // "are truncated." for raw bytes.
            EXPECT_NE(parsed.result.GetError().find(" truncated."), std::string::npos);
        }
    }
}

TEST(MessagePackReaderTest, ClassifiesTypeBytes)
{
    struct ClassCase {
        uint8_t byte;
        MessagePackTypeClass typeClass;
    };
    // Takes both ends of the ranges that share a class, where a wrong bound would show. FixInt has
    // two ranges, 0x00 to 0x7F and 0xE0 to 0xFF.
    const std::vector<ClassCase> cases{
        {0x00, MessagePackTypeClass::FixInt},    {0x7F, MessagePackTypeClass::FixInt},
        {0x80, MessagePackTypeClass::FixMap},    {0x8F, MessagePackTypeClass::FixMap},
        {0x90, MessagePackTypeClass::FixArray},  {0x9F, MessagePackTypeClass::FixArray},
        {0xA0, MessagePackTypeClass::FixStr},    {0xBF, MessagePackTypeClass::FixStr},
        {0xC0, MessagePackTypeClass::Nil},       {0xC1, MessagePackTypeClass::NeverUsed},
        {0xC4, MessagePackTypeClass::Bin8},      {0xCA, MessagePackTypeClass::Float32},
        {0xCF, MessagePackTypeClass::UInt64},    {0xD3, MessagePackTypeClass::Int64},
        {0xD8, MessagePackTypeClass::FixExt16},  {0xD9, MessagePackTypeClass::Str8},
        {0xDC, MessagePackTypeClass::Array16},   {0xDF, MessagePackTypeClass::Map32},
        {0xE0, MessagePackTypeClass::FixInt},    {0xFF, MessagePackTypeClass::FixInt},
    };
    for (const ClassCase& c : cases) {
        // Cast to int so that a failure prints a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(GetMessagePackTypeClass(c.byte), c.typeClass) << static_cast<int>(c.byte);
    }
    // Each byte from 0xC0 to 0xDF has a class of its own: the byte minus 0xBC.
    for (unsigned byte = 0xC0; byte <= 0xDF; ++byte) {
        EXPECT_EQ(static_cast<unsigned>(GetMessagePackTypeClass(static_cast<uint8_t>(byte))), byte - 0xBC) << byte;
    }
}

// Only maps and arrays count, so a lone text or number gives false although it is valid
// MessagePack: 0x7B, the character '{', is the fixint 123. The bytes 0x7F, 0xA0, 0xDB and 0xE0 lie
// just outside the two accepted ranges, and {0xA0, 0x80} shows that a later byte has no say.
TEST(MessagePackReaderTest, RecognisesMapsAndArraysByTheFirstByte)
{
    struct SniffCase {
        Bytes bytes;
        bool expected;
    };
    const std::vector<SniffCase> cases{
        {{}, false},     {{0x7B}, false}, {{0xA0}, false}, {{0x7F}, false}, {{0xA0, 0x80}, false},
        {{0xDB}, false}, {{0xE0}, false}, {{0x80}, true},  {{0x8F}, true},  {{0x90}, true},
        {{0x9F}, true},  {{0xDC}, true},  {{0xDD}, true},  {{0xDE}, true},  {{0xDF, 0x00}, true},
    };
    for (const SniffCase& c : cases) {
        // An empty case has no first byte to print, so -1 stands for it.
        EXPECT_EQ(LooksLikeMessagePack(c.bytes.data(), c.bytes.size()), c.expected)
            << (c.bytes.empty() ? -1 : static_cast<int>(c.bytes[0]));
    }
    // With a size of 1 this byte would be recognised; with 0 it must not be looked at. The next
    // check is the opposite mix, a null pointer with a size that is not zero.
    const uint8_t map = 0x80;
    EXPECT_FALSE(LooksLikeMessagePack(&map, 0));
    EXPECT_FALSE(LooksLikeMessagePack(nullptr, 4));
}

}  // namespace
}  // namespace Vorn

// Query values that are JSON become typed values; everything else stays text.
#include "host/host_value_json.h"

#include <gtest/gtest.h>

#include <string>

namespace TavHost {
namespace {

TEST(HostValueJsonTest, ReadsEachKindOfValue)
{
    // The kind is checked apart from the JSON text, because the text alone cannot tell an unsigned
    // 100 from a signed one.
    struct Case {
        const char* text;
        uint32_t kind;
        const char* json;
    };
    // Whole numbers without a sign are unsigned up to 2^64-1, and negative ones are signed down to
    // -2^63. A fraction or an exponent makes a float, even for the whole number 1e3, which prints
    // as 1000. Object members keep their order, "b" before "a".
    const Case cases[] = {
        {"100", Vorn::NativeKindUnsigned, "100"},
        {"18446744073709551615", Vorn::NativeKindUnsigned, "18446744073709551615"},
        {"-5", Vorn::NativeKindSigned, "-5"},
        {"-9223372036854775808", Vorn::NativeKindSigned, "-9223372036854775808"},
        {"2.5", Vorn::NativeKindFloat, "2.5"},
        {"1e3", Vorn::NativeKindFloat, "1000"},
        {"true", Vorn::NativeKindBool, "true"},
        {"null", Vorn::NativeKindEmpty, "null"},
        {"\"a\\u0041\"", Vorn::NativeKindOwnedString, "\"aA\""},
        {" [1, -1, \"x\"] ", Vorn::NativeKindCollection, "[1,-1,\"x\"]"},
        {"{\"b\":1,\"a\":{\"c\":[]}}", Vorn::NativeKindStructure, "{\"b\":1,\"a\":{\"c\":[]}}"},
        {"[]", Vorn::NativeKindCollection, "[]"},
    };
    for (const Case& c : cases) {
        HostValue value;
        ASSERT_TRUE(ParseHostValueJson(c.text, &value)) << c.text;
        EXPECT_EQ(value.Kind(), c.kind) << c.text;
        EXPECT_EQ(NativeToJson(value.Native()), c.json) << c.text;
    }
}

TEST(HostValueJsonTest, LeavesTextThatIsNotOneJsonValueAlone)
{
    // The cases are std::string and not char pointers so that a zero byte can be inside. With its
    // length of 6, "1\0junk" reaches the parser whole; a reader that stopped at the zero would see
    // a valid "1".
    const std::string cases[] = {
        "",
        "   ",
        "abc",
        "01",
        "1 2",
        "[1,",
        "{\"a\":}",
        "'x'",
        "NaN",
        "[1,]",
        "tru",
        std::string("1\0junk", 6),
        std::string("\"a\0\"", 4),
        "\"\xff\"",
    };
    for (const std::string& text : cases) {
        // Filled beforehand, to show that a refused text leaves the caller's value as it was.
        HostValue value = HostValue::String("untouched");
        EXPECT_FALSE(ParseHostValueJson(text, &value)) << text;
        EXPECT_EQ(NativeToJson(value.Native()), "\"untouched\"") << text;
    }
}

TEST(HostValueJsonTest, NestingIsBoundedAndNeverTakesTheStack)
{
    HostValue value;
    const int depth = HostValue::kMaxDepth;
    // Exactly kMaxDepth nested arrays are accepted and one more is refused, which pins both sides
    // of the limit.
    EXPECT_TRUE(ParseHostValueJson(std::string(depth, '[') + std::string(depth, ']'), &value));
    EXPECT_FALSE(ParseHostValueJson(std::string(depth + 1, '[') + std::string(depth + 1, ']'), &value));
    // A megabyte of brackets is refused without recursing per level.
    EXPECT_FALSE(ParseHostValueJson(std::string(1 << 20, '['), &value));
}

}  // namespace
}  // namespace TavHost

// URL decoding of captures and query texts.
#include "api/url_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace Vorn {
namespace {

TEST(UrlDecodeTest, DecodesEscapesAndPlusSigns)
{
    const struct {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"plain", "plain"},
        {"a+b", "a b"},
        {"a%2Fb", "a/b"},
        {"%2f%2F", "//"},
        {"%41%62%7e", "Ab~"},
        {"100%25", "100%"},
        {"%4", "4"},  // fewer than two characters after '%': the '%' goes
        {"%", ""},
        {"x%", "x"},
        {"%zz", "%zz"},  // not an escape: kept literally
        {"%g1%41", "%g1A"},
        {"%%41", "%A"},
        {"12%0034", std::string("12\0"
                                "34",
                                5)},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text;
    }
}

}  // namespace
}  // namespace Vorn

// Reading a signed league token's expiry from its header.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "leagues/jwt_expiry.h"

namespace Vorn::Client::Leagues {
namespace {

// One part of a token in base64url: '+' and '/' become '-' and '_', and the padding is cut off.
std::string Segment(std::string_view json)
{
    std::string text = Base64Encode(json.data(), json.size());
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    // Without padding find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('='));
}

// The default payload has no exp, so an expiry that is read from such a token can only come from
// its header.
std::string Token(std::string_view header, std::string_view payload = R"({"sub":"21"})")
{
    return Segment(header) + "." + Segment(payload) + "." + Segment("signature");
}

// The fraction is dropped, not floored: -5.7 reads as -5, where rounding down would give -6.
TEST(JwtExpiryTest, ReadsTheHeadersExpCutTowardZero)
{
    struct Case {
        const char* header;
        int64_t expected;
    };
    const Case cases[] = {
        {R"({"alg":"RS256","exp":1800000000})", 1800000000},
        {R"({"exp":1800000000.9})", 1800000000},
        {R"({"exp":-5.7})", -5},
        {R"({"exp":0})", 0},
        // Not a number: reads as 0.
        {R"({"exp":"1800000000"})", 0},
        {R"({"exp":true})", 0},
        {R"({"exp":null})", 0},
        {R"({"exp":{"at":1}})", 0},
        // Past the int64 range: its ends.
        {R"({"exp":1e300})", std::numeric_limits<int64_t>::max()},
        {R"({"exp":-1e300})", std::numeric_limits<int64_t>::min()},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ReadJwtHeaderExpiry(Token(test.header)), std::optional<int64_t>(test.expected)) << test.header;
    }
}

// A missing exp is nullopt, unlike an exp that is present but not a number, which reads as 0. The
// key is case-sensitive, and a header that is an array has no exp even if an object inside it
// does.
TEST(JwtExpiryTest, ATokenWithoutAHeaderExpHasNone)
{
    const std::string tokens[] = {
        // Only the payload says when it expires.
        Token(R"({"alg":"RS256"})", R"({"exp":1800000000})"),
        Token(R"({"EXP":1800000000})"),
        // Headers that do not decode.
        Token(R"({"exp":)"),
        Token(R"([{"exp":1800000000}])"),
        "not-a-token",
        "..",
        "",
    };
    for (const std::string& token : tokens) {
        EXPECT_EQ(ReadJwtHeaderExpiry(token), std::nullopt) << token;
    }
}

}  // namespace
}  // namespace Vorn::Client::Leagues

#include "serialization/jwt_redaction.h"

#include <gtest/gtest.h>

#include <string>

namespace Vorn {
namespace {

constexpr char kToken[] = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2ln-bmF0_dXJl";

TEST(RedactJwtsTest, ReplacesEveryTokenAndNothingElse)
{
    const std::string token = kToken;
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {token, "<redacted>"},
        {R"({"signedJWT":")" + token + R"("})", R"({"signedJWT":"<redacted>"})"},
        {token + " and " + token, "<redacted> and <redacted>"},
        // Unsigned tokens have an empty signature.
        {"eyJhbGciOiJub25lIn0.eyJhIjoxfQ.!", "<redacted>!"},
        // Claims that are all in the header leave "{}" as the second segment.
        {"eyJhbGciOiJub25lIiwiZXhwIjoxfQ.e30.sig and on", "<redacted> and on"},
        {"eyJhbGciOiJub25lIn0.e30.", "<redacted>"},
        {"eyJhbGciOiJub25lIn0.e30x.sig", "eyJhbGciOiJub25lIn0.e30x.sig"},
        // A fourth segment is not part of the token.
        {token + ".more", "<redacted>.more"},
        // Not tokens: class names, versions, dotted numbers, a second segment that is no object.
        {"com.vornworks.leagues.pojo.LeagueListDTO", "com.vornworks.leagues.pojo.LeagueListDTO"},
        {"18.0.0 and 1.2.3", "18.0.0 and 1.2.3"},
        {"eyJhbGci.notjson.sig", "eyJhbGci.notjson.sig"},
        {"eyJhbGci.eyJzdWI", "eyJhbGci.eyJzdWI"},
        // Inside a longer word the text is something else.
        {"xeyJhbGci.eyJzdWI.sig", "xeyJhbGci.eyJzdWI.sig"},
        {"eyJ", "eyJ"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(RedactJwts(test.input), test.expected) << test.input;
    }
}

}  // namespace
}  // namespace Vorn

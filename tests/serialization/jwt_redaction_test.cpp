#include "serialization/jwt_redaction.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"
#include "core/text_utils.h"

namespace Vorn {
namespace {

constexpr char kToken[] = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2ln-bmF0_dXJl";

// One token segment as issuers write it: base64url without padding.
std::string Segment(const std::string& text)
{
    const std::string standard = Base64Encode(text.data(), text.size());
    return ReplaceAll(ReplaceAll(ReplaceAll(standard, "+", "-"), "/", "_"), "=", "");
}

std::string TokenWithHeader(const std::string& header)
{
    return Segment(header) + "." + Segment(R"({"sub":"123"})") + ".c2ln";
}

struct Case {
    std::string input;
    std::string expected;
};

TEST(RedactJwtsTest, ReplacesEveryTokenAndNothingElse)
{
    const std::string token = kToken;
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
        // The header decides: a payload that is no object is part of the token all the same.
        {"eyJhbGciOiJub25lIn0.e30x.sig", "<redacted>"},
        // A detached payload leaves the second segment empty.
        {"eyJhbGciOiJub25lIn0..sig", "<redacted>"},
        // A fourth segment is not part of the token.
        {token + ".more", "<redacted>.more"},
        // After a dot a token starts all the same.
        {"bearer." + token, "bearer.<redacted>"},
        // Not tokens: class names, versions, dotted numbers, a first segment that is no object.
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

// Headers that a "{\"" prefix rule would miss: they still decode to a JSON object.
TEST(RedactJwtsTest, FindsTokensWhateverTheHeaderObjectLooksLike)
{
    const std::string headers[] = {
        R"({ "alg": "HS256" })",        // "eyAi..."
        " {\"alg\":\"HS256\"}",         // a leading space: "IHsi..."
        "\t{\"alg\":\"HS256\"}",        // "CXsi..."
        "\n{\"alg\":\"HS256\"}\n",      // "CnsiYWxn..."
        "\r\n{\"alg\":\"HS256\"}",      // "DQp7..."
        R"({"\u0061lg":"HS256"})",      // an escaped key
        R"({"kid":"a\"b","alg":"x"})",  // an escaped quote inside
        "{}",                           // "e30"
    };
    for (const std::string& header : headers) {
        const std::string token = TokenWithHeader(header);
        EXPECT_EQ(RedactJwts("token " + token + " sent"), "token <redacted> sent") << token;
    }
}

// Words of three segments whose first segment passes the first-character test and yet decodes to
// no JSON object, with the segments' own first characters among 'e', 'I', 'C' and 'D'.
TEST(RedactJwtsTest, LeavesDottedWordsWithoutAnObjectHeader)
{
    const std::string words[] = {
        "eu.vornworks.leagues.Entry",
        "Item.Event.Data",
        "Common.Dto.v2",
        "DTO.v1.2",
        "e30x.e30.e30",
        Segment("[1,2]") + "." + Segment("{}") + ".sig",
        Segment(R"({"alg":"none"} x)") + "." + Segment("{}") + ".sig",
        Segment(std::string("{\"alg\":\"none\"}\0{}", 17)) + "." + Segment("{}") + ".sig",
        Segment(R"({"alg":)") + "." + Segment("{}") + ".sig",
    };
    for (const std::string& word : words) {
        const std::string line = "at " + word + ", " + word;
        EXPECT_EQ(RedactJwts(line), line);
    }
}

}  // namespace
}  // namespace Vorn

#include "serialization/jwt_token.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/base64.h"
#include "core/text_utils.h"

namespace Vorn {
namespace {

constexpr const char* kNoSignature = "NO_VALID_CRYPTO_SEGMENT_FOUND_IN_TOKEN";

// One token segment as issuers write it: base64url without padding.
std::string Segment(const std::string& text)
{
    const std::string standard = Base64Encode(text.data(), text.size());
    return ReplaceAll(ReplaceAll(ReplaceAll(standard, "+", "-"), "/", "_"), "=", "");
}

std::string Token(const std::string& header, const std::string& payload, const std::string& signature)
{
    return Segment(header) + "." + Segment(payload) + "." + Segment(signature);
}

// The members of an object in order, as "name=kind:value" joined by ",".
std::string Dump(const JwtObject& object)
{
    std::string out;
    for (const JwtClaim& claim : object.GetMembers()) {
        if (!out.empty()) {
            out += ",";
        }
        out += claim.GetName() + "=";
        switch (claim.GetKind()) {
            case JwtClaimKind::Null:
                out += "null";
                break;
            case JwtClaimKind::Bool:
                out += claim.GetBool() ? "b:1" : "b:0";
                break;
            case JwtClaimKind::Number:
                out += "n:" + std::to_string(claim.GetInt64());
                break;
            case JwtClaimKind::String:
                out += "s:" + claim.GetString();
                break;
            case JwtClaimKind::Object:
                out += "object";
                break;
            case JwtClaimKind::Array:
                out += "array";
                break;
        }
    }
    return out;
}

TEST(JwtToken, ReadsHeaderAndPayloadMembers)
{
    JwtToken token(Token(R"({"alg":"HS256","exp":1700000000,"kid":"k\u00e9"})",
                         R"({"sub":"player","iat":1.5e9,"n":null,"admin":false,"ctx":{"a":1},"list":[1]})",
                         "signature bytes"));
    const JwtObject& header = token.GetHeader();
    EXPECT_TRUE(token.IsDecoded());
    EXPECT_EQ(Dump(header), "alg=s:HS256,exp=n:1700000000,kid=s:k\xC3\xA9");
    const JwtClaim* exp = header.Find("exp");
    ASSERT_NE(exp, nullptr);
    EXPECT_TRUE(exp->IsNumber());
    EXPECT_EQ(exp->GetNumber(), 1700000000.0);
    EXPECT_EQ(header.Find("sub"), nullptr) << "payload claims are not in the header";

    EXPECT_EQ(Dump(token.GetPayload()), "sub=s:player,iat=n:1500000000,n=null,admin=b:0,ctx=object,list=array");
    EXPECT_EQ(token.GetSignatureText(), "signature bytes");
    EXPECT_EQ(token.GetHeaderText(), R"({"alg":"HS256","exp":1700000000,"kid":"k\u00e9"})");
    EXPECT_EQ(token.GetSegments().size(), 3u);
}

TEST(JwtToken, ReadsExpAsANumber)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        std::string header;
        bool present;
        bool number;
        double asNumber;
        int64_t asInt64;
    };
    const Case cases[] = {
        {R"({"exp":1700000000})", true, true, 1700000000.0, 1700000000},
        {R"({"exp":1700000000.9})", true, true, 1700000000.9, 1700000000},
        {R"({"exp":-5.5})", true, true, -5.5, -5},
        {R"({"exp":0})", true, true, 0.0, 0},
        {R"({"exp":9223372036854775807})", true, true, 9223372036854775807.0, kMax},
        {R"({"exp":18446744073709551615})", true, true, 18446744073709551615.0, kMax},
        {R"({"exp":1e300})", true, true, 1e300, kMax},
        {R"({"exp":-1e300})", true, true, -1e300, kMin},
        {R"({"exp":"1700000000"})", true, false, 0.0, 0},
        {R"({"exp":true})", true, false, 0.0, 0},
        {R"({"exp":{"at":1}})", true, false, 0.0, 0},
        {R"({"exp":1,"exp":2})", true, true, 1.0, 1},
        {R"({"alg":"none"})", false, false, 0.0, 0},
        {R"({})", false, false, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        JwtToken token(Token(c.header, "{}", "s"));
        const JwtClaim* exp = token.GetHeader().Find("exp");
        ASSERT_EQ(exp != nullptr, c.present);
        if (exp != nullptr) {
            EXPECT_EQ(exp->IsNumber(), c.number);
            EXPECT_EQ(exp->GetNumber(), c.asNumber);
            EXPECT_EQ(exp->GetInt64(), c.asInt64);
        }
    }
}

TEST(JwtToken, MalformedTokensDecodeWithoutThrowing)
{
    const std::string header = Segment(R"({"exp":100})");
    const std::string payload = Segment(R"({"sub":"p"})");
    const std::string signature = Segment("sig");
    struct Case {
        const char* what;
        std::string token;
        std::string header;
        std::string payload;
        std::string signature;
    };
    const Case cases[] = {
        {"empty", "", "error=b:1", "error=b:1", kNoSignature},
        {"one segment", header, "exp=n:100", "error=b:1", kNoSignature},
        {"two segments", header + "." + payload, "exp=n:100", "sub=s:p", kNoSignature},
        {"empty signature", header + "." + payload + ".", "exp=n:100", "sub=s:p", kNoSignature},
        {"extra segments", header + "." + payload + "." + signature + ".more", "exp=n:100", "sub=s:p", "sig"},
        {"empty header", "." + payload + "." + signature, "error=b:1", "sub=s:p", "sig"},
        {"empty payload", header + ".." + signature, "exp=n:100", "error=b:1", "sig"},
        {"only dots", "..", "error=b:1", "error=b:1", kNoSignature},
        {"bad base64", "!!!." + payload + "." + signature, "", "sub=s:p", "sig"},
        {"header not JSON", Segment("not json") + "." + payload, "", "sub=s:p", kNoSignature},
        {"header an array", Segment(R"([{"exp":100}])") + "." + payload, "", "sub=s:p", kNoSignature},
        {"header a number", Segment("100") + "." + payload, "", "sub=s:p", kNoSignature},
        {"header truncated", Segment(R"({"exp":)") + "." + payload, "", "sub=s:p", kNoSignature},
        {"trailing text", Segment(R"({"exp":100} x)") + "." + payload, "", "sub=s:p", kNoSignature},
        {"trailing comma", Segment(R"({"exp":100,})") + "." + payload, "", "sub=s:p", kNoSignature},
        {"header with a NUL and more", Segment(std::string("{\"exp\":100}\0{}", 14)) + "." + payload, "", "sub=s:p",
         kNoSignature},
        {"header ending in a NUL", Segment(std::string("{\"exp\":100}\0", 12)) + "." + payload, "", "sub=s:p",
         kNoSignature},
        {"payload with a NUL and more", header + "." + Segment(std::string("{\"sub\":\"p\"}\0x", 13)) + "." + signature,
         "exp=n:100", "", "sig"},
        {"NaN literal", Segment(R"({"exp":NaN})") + "." + payload, "", "sub=s:p", kNoSignature},
        {"payload not JSON", header + "." + Segment("{sub}") + "." + signature, "exp=n:100", "", "sig"},
        {"header standard base64", Base64Encode("{\"a\":\"\xFB\xFF\"}", 10) + "." + payload, "a=s:\xFB\xFF", "sub=s:p",
         kNoSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JwtToken token(c.token);
        EXPECT_EQ(Dump(token.GetHeader()), c.header);
        EXPECT_EQ(Dump(token.GetPayload()), c.payload);
        EXPECT_EQ(token.GetSignatureText(), c.signature);
        EXPECT_TRUE(token.IsDecoded());
    }
}

TEST(JwtToken, WholeTextIsTheHeaderSegmentWithoutADot)
{
    JwtToken token(Segment(R"({"exp":7})"));
    EXPECT_EQ(token.GetSegments().size(), 1u);
    EXPECT_EQ(token.GetHeaderText(), R"({"exp":7})");
    EXPECT_EQ(token.GetPayloadText(), "");
}

// A token comes from outside: nesting that would exhaust a recursive parser must not crash.
TEST(JwtToken, DeeplyNestedSegmentsDoNotExhaustTheStack)
{
    constexpr size_t kDepth = 1000000;
    const std::string nestedArray = std::string(kDepth, '[') + std::string(kDepth, ']');
    JwtToken arrayHeader(Segment(nestedArray) + "." + Segment(R"({"exp":1,"deep":)" + nestedArray + "}"));
    EXPECT_EQ(Dump(arrayHeader.GetHeader()), "");
    EXPECT_EQ(Dump(arrayHeader.GetPayload()), "exp=n:1,deep=array");

    JwtToken unclosed(Segment(R"({"deep":)" + std::string(kDepth, '[')));
    EXPECT_EQ(Dump(unclosed.GetHeader()), "");
}

TEST(JwtToken, KeepsEmbeddedNulsInStringClaims)
{
    JwtToken token(Token(R"({"kid":"a\u0000b"})", "{}", "s"));
    const JwtClaim* kid = token.GetHeader().Find("kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->GetString(), std::string("a\0b", 3));
    EXPECT_EQ(token.GetHeader().Find(std::string("kid\0", 4)), nullptr);
}

TEST(JwtToken, DecodesOnce)
{
    JwtToken token(Token(R"({"exp":5})", "{}", "s"));
    EXPECT_FALSE(token.IsDecoded());
    token.Decode();
    const JwtObject* first = &token.GetHeader();
    token.Decode();
    EXPECT_EQ(&token.GetHeader(), first);
    EXPECT_EQ(Dump(token.GetHeader()), "exp=n:5");
}

}  // namespace
}  // namespace Vorn

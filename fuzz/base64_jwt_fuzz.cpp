// Base64 decoding, JWT decoding and JWT redaction on any bytes, and on tokens built from them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base64.h"
#include "fuzz_check.h"
#include "serialization/jwt_object.h"
#include "serialization/jwt_redaction.h"
#include "serialization/jwt_token.h"

namespace {

using Vorn::Fuzz::Check;

// The URL-safe form of standard base64 text, without its padding.
std::string ToUrlSafe(std::string text)
{
    // The empty test comes first because back() on an empty string is undefined, and text made
    // only of '=' shrinks to nothing.
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '+' ? '-' : (c == '/' ? '_' : c);
    }
    return text;
}

// Takes the text both ways: first as base64 to decode, whatever it holds, then as raw bytes to
// encode.
void CheckBase64(const std::string& text)
{
    const std::string decoded = Vorn::Base64Decode(text);
    // The 2 allows for an unpadded tail: 7 characters may give 7 / 4 * 3 + 2 = 5 bytes, three from
    // the full group and two from the last three characters.
    Check(decoded.size() <= text.size() / 4 * 3 + 2, "decoding gives at most three bytes per four characters");
    // Compares bytes, not text, since different texts can decode to the same bytes.
    Check(Vorn::Base64Decode(Vorn::Base64Encode(decoded.data(), decoded.size())) == decoded,
          "decoded bytes encode and decode to themselves");
    // '-' and '_' are digits only in the URL-safe alphabet, so the two decoders need agree only on
    // text without them.
    if (text.find_first_of("-_") == std::string::npos) {
        Check(Vorn::Base64UrlDecode(text) == decoded, "URL-safe decoding reads standard text alike");
    }

    const std::string encoded = Vorn::Base64Encode(text.data(), text.size());
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, and none give 0.
    Check(encoded.size() == (text.size() + 2) / 3 * 4, "encoding gives four characters per three bytes");
    Check(Vorn::Base64Decode(encoded) == text, "encoded bytes decode to themselves");
    Check(Vorn::Base64UrlDecode(ToUrlSafe(encoded)) == text, "URL-safe text without padding decodes");
}

void ReadClaims(const Vorn::JwtObject& object)
{
    for (const Vorn::JwtClaim& claim : object.GetMembers()) {
        const Vorn::JwtClaim* found = object.Find(claim.GetName());
        // Compares names rather than addresses, so with duplicate names Find may return another
        // member than this one.
        Check(found != nullptr && found->GetName() == claim.GetName(), "every member is found by its name");
        Check(claim.IsNumber() || (claim.GetNumber() == 0 && claim.GetInt64() == 0), "only numbers have a value");
        Check(claim.IsString() || claim.GetString().empty(), "only strings have a text");
    }
}

void CheckToken(const std::string& text)
{
    Vorn::JwtToken token(text);
    ReadClaims(token.GetHeader());
    ReadClaims(token.GetPayload());
    Check(!token.GetSegments().empty() || text.empty(), "a token has a segment");
    // With two segments or fewer the signature text must say something; from three on it may be
    // empty.
    Check(!token.GetSignatureText().empty() || token.GetSegments().size() > 2, "a missing signature is named");
}

// A token whose header and payload are the given texts after '{"', as an object's text begins.
std::string MakeToken(const std::string& header, const std::string& payload, const std::string& signature)
{
    auto segment = [](const std::string& text) { return ToUrlSafe(Vorn::Base64Encode(text.data(), text.size())); };
    // The alphabet has no dot, so the result has exactly three segments. The fixed two bytes make
    // the first two start with "ey".
    return segment("{\"" + header) + "." + segment("{\"" + payload) + "." + segment(signature);
}

void CheckBuiltToken(FuzzedDataProvider& input)
{
    const std::string header = input.ConsumeRandomLengthString();
    const std::string payload = input.ConsumeRandomLengthString();
    const std::string signature = input.ConsumeRandomLengthString();
    // Must come last, as it takes all the input that is left.
    const std::string around = input.ConsumeRemainingBytesAsString();
    const std::string built = MakeToken(header, payload, signature);

    Vorn::JwtToken token(built);
    Check(token.GetHeaderText() == "{\"" + header, "the header decodes to its text");
    Check(token.GetPayloadText() == "{\"" + payload, "the payload decodes to its text");
    ReadClaims(token.GetHeader());
    ReadClaims(token.GetPayload());
    // Parses the header without the added '{"', so the parser also meets text that may not begin
    // as an object.
    ReadClaims(Vorn::JwtObject::Parse(header));

    // The header decides whether the word is a token.
    if (Vorn::JwtObject::IsObjectText(token.GetHeaderText())) {
        const std::string redacted = Vorn::RedactJwts(around + " " + built + " " + around);
        Check(redacted.find(" " + built + " ") == std::string::npos, "a token between spaces is redacted");
    } else {
        // Leaves `around` out, since it could hold a token of its own whose redaction would change
        // the text.
        Check(Vorn::RedactJwts(" " + built + " ") == " " + built + " ", "a word without an object header stays");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckBase64(text);
    CheckToken(text);
    const std::string redacted = Vorn::RedactJwts(text);
    // Holds only if what replaces a token is not itself taken for one.
    Check(Vorn::RedactJwts(redacted) == redacted, "redacted text has nothing left to redact");

    // Starts again from the first byte, so the same input serves as raw text and as the parts of a
    // built token.
    FuzzedDataProvider input(data, size);
    CheckBuiltToken(input);
    return 0;
}

// A JWT decoded on demand into its header and payload objects. The signature is kept as decoded
// bytes and never checked.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "serialization/jwt_object.h"

namespace Vorn {

class JwtToken {
public:
    explicit JwtToken(std::string token) : token_(std::move(token)) {}

    // Splits the token on ".", base64url-decodes its first three segments and reads the first two
    // as JSON objects; runs once. Never throws on a malformed token: a missing or empty segment
    // becomes the object {"error": true}, a segment that is not a JSON object one with no members.
    void Decode();

    // These decode first when that has not happened yet; the references live as long as the token.
    const JwtObject& GetHeader();
    const JwtObject& GetPayload();
    const std::vector<std::string>& GetSegments();
    const std::string& GetHeaderText();
    const std::string& GetPayloadText();
    // The decoded third segment, or "NO_VALID_CRYPTO_SEGMENT_FOUND_IN_TOKEN" when there is none.
    const std::string& GetSignatureText();

    const std::string& GetToken() const noexcept { return token_; }
    bool IsDecoded() const noexcept { return decoded_; }

private:
    std::string token_;
    std::vector<std::string> segments_;
    std::string headerText_;
    std::string payloadText_;
    std::string signatureText_;
    JwtObject payload_;
    JwtObject header_;
    bool decoded_ = false;
};

}  // namespace Vorn

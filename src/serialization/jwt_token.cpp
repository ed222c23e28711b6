/*
 * Splits and decodes a token once, on the first call that needs it, and keeps both the decoded
 * texts and the objects read from them. The getters here all go through Decode, so they can be
 * called in any order.
 */
#include "serialization/jwt_token.h"

#include "core/base64.h"
#include "core/text_utils.h"

namespace Vorn {

namespace {

// Decodes segment `index` into `text` and reads it as an object; a missing or empty segment gives
// the missing-segment object and leaves `text` empty.
JwtObject DecodeObjectSegment(const std::vector<std::string>& segments, size_t index, std::string& text)
{
    if (index >= segments.size() || segments[index].empty()) {
        return JwtObject::MakeMissingSegment();
    }
    text = Base64UrlDecode(segments[index]);
    return JwtObject::Parse(text);
}

}  // namespace

void JwtToken::Decode()
{
    if (decoded_) {
        return;
    }
    segments_ = SplitString(token_, ".");
    header_ = DecodeObjectSegment(segments_, 0, headerText_);
    payload_ = DecodeObjectSegment(segments_, 1, payloadText_);
    // An empty third segment counts as missing too; segments after the third stay in segments_
    // undecoded.
    if (segments_.size() > 2 && !segments_[2].empty()) {
        signatureText_ = Base64UrlDecode(segments_[2]);
    } else {
        signatureText_ = "NO_VALID_CRYPTO_SEGMENT_FOUND_IN_TOKEN";
    }
    // Set last, so that an exception on the way leaves the token undecoded and the next call
    // starts over.
    decoded_ = true;
}

const JwtObject& JwtToken::GetHeader()
{
    Decode();
    return header_;
}

const JwtObject& JwtToken::GetPayload()
{
    Decode();
    return payload_;
}

const std::vector<std::string>& JwtToken::GetSegments()
{
    Decode();
    return segments_;
}

const std::string& JwtToken::GetHeaderText()
{
    Decode();
    return headerText_;
}

const std::string& JwtToken::GetPayloadText()
{
    Decode();
    return payloadText_;
}

const std::string& JwtToken::GetSignatureText()
{
    Decode();
    return signatureText_;
}

}  // namespace Vorn

#include "serialization/jwt_redaction.h"

#include <cstddef>

namespace Vorn {

namespace {

constexpr std::string_view kJsonObjectStart = "eyJ";
// An encoded "{}" and its dot: a token whose claims are all in its header.
constexpr std::string_view kEmptyClaims = "e30.";

bool IsBase64UrlChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

size_t SkipSegment(std::string_view text, size_t at)
{
    while (at < text.size() && IsBase64UrlChar(text[at])) {
        ++at;
    }
    return at;
}

// The end of the JWT that starts at `start`, or 0 when none starts there.
size_t JwtEnd(std::string_view text, size_t start)
{
    size_t at = start;
    for (int segment = 0; segment < 2; ++segment) {
        if (segment == 1 && text.substr(at, kEmptyClaims.size()) == kEmptyClaims) {
            at += kEmptyClaims.size();
            break;
        }
        if (text.substr(at, kJsonObjectStart.size()) != kJsonObjectStart) {
            return 0;
        }
        at = SkipSegment(text, at + kJsonObjectStart.size());
        if (at >= text.size() || text[at] != '.') {
            return 0;
        }
        ++at;
    }
    // An unsigned token has an empty third segment; it is a token all the same.
    return SkipSegment(text, at);
}

}  // namespace

std::string RedactJwts(std::string_view text)
{
    std::string result;
    size_t copied = 0;
    size_t search = 0;
    while ((search = text.find(kJsonObjectStart, search)) != std::string_view::npos) {
        // A token starts a word: "xeyJ..." is the inside of something else.
        const bool starts = search == 0 || !IsBase64UrlChar(text[search - 1]);
        const size_t end = starts ? JwtEnd(text, search) : 0;
        if (end == 0) {
            search += kJsonObjectStart.size();
            continue;
        }
        if (result.empty()) {
            result.reserve(text.size());
        }
        result.append(text, copied, search - copied);
        result.append(kRedactedToken);
        copied = search = end;
    }
    if (copied == 0) {
        return std::string(text);
    }
    result.append(text, copied);
    return result;
}

}  // namespace Vorn

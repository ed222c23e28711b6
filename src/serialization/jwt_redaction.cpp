#include "serialization/jwt_redaction.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/base64.h"
#include "serialization/jwt_object.h"

namespace Vorn {

namespace {

constexpr std::array<bool, 256> MakeSegmentTable()
{
    std::array<bool, 256> table{};
    for (const char* c = kBase64Alphabet; *c != '\0'; ++c) {
        table[static_cast<unsigned char>(*c)] = *c != '+' && *c != '/';
    }
    table['-'] = true;
    table['_'] = true;
    return table;
}

constexpr std::array<bool, 256> kSegmentTable = MakeSegmentTable();

bool IsSegmentChar(char c)
{
    return kSegmentTable[static_cast<unsigned char>(c)];
}

size_t SkipSegment(std::string_view text, size_t at)
{
    while (at < text.size() && IsSegmentChar(text[at])) {
        ++at;
    }
    return at;
}

bool IsJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The tests made before a segment is decoded whole, so that the words of a long line cost little:
// its first character must be that of the base64 of '{' ('e') or of the whitespace a JSON text may
// begin with (' ' gives 'I', tab and newline 'C', carriage return 'D'), and its first bytes must
// read as whitespace, '{', whitespace and a '"' or '}', as far as they go.
bool MayStartJsonObject(std::string_view segment)
{
    const char first = segment.front();
    if (first != 'e' && first != 'I' && first != 'C' && first != 'D') {
        return false;
    }
    constexpr size_t kPrefixChars = 8;  // six bytes, decoded without an allocation
    const std::string prefix = Base64UrlDecode(segment.substr(0, kPrefixChars));
    size_t at = 0;
    while (at < prefix.size() && IsJsonSpace(prefix[at])) {
        ++at;
    }
    if (at == prefix.size()) {
        return true;
    }
    if (prefix[at] != '{') {
        return false;
    }
    ++at;
    while (at < prefix.size() && IsJsonSpace(prefix[at])) {
        ++at;
    }
    return at == prefix.size() || prefix[at] == '"' || prefix[at] == '}';
}

// The end of the token whose first segment text[start, headerEnd) ends at a dot, or 0 when it
// starts none.
size_t TokenEnd(std::string_view text, size_t start, size_t headerEnd)
{
    const std::string_view header = text.substr(start, headerEnd - start);
    if (!MayStartJsonObject(header)) {
        return 0;
    }
    const size_t payloadEnd = SkipSegment(text, headerEnd + 1);
    if (payloadEnd >= text.size() || text[payloadEnd] != '.') {
        return 0;
    }
    if (!JwtObject::IsObjectText(Base64UrlDecode(header))) {
        return 0;
    }
    return SkipSegment(text, payloadEnd + 1);
}

}  // namespace

std::string RedactJwts(std::string_view text)
{
    std::string result;
    size_t copied = 0;
    // A token's first segment ends at a dot, so only the words before dots are looked at; each is
    // walked back to where it starts (after any character that cannot be inside a segment, a dot
    // included, so "x.<token>" is found too), never into text already redacted.
    size_t dot = 0;
    while ((dot = text.find('.', dot)) != std::string_view::npos) {
        size_t start = dot;
        while (start > copied && IsSegmentChar(text[start - 1])) {
            --start;
        }
        const size_t end = start != dot ? TokenEnd(text, start, dot) : 0;
        if (end == 0) {
            ++dot;
            continue;
        }
        if (result.empty()) {
            result.reserve(text.size());
        }
        result.append(text, copied, start - copied);
        result.append(kRedactedToken);
        copied = dot = end;
    }
    if (copied == 0) {
        return std::string(text);
    }
    result.append(text, copied);
    return result;
}

}  // namespace Vorn

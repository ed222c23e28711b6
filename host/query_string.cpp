/*
 * Splits a URL at its first '?' and breaks the query into name/value pairs. Decoding comes after
 * the splitting, so "%26" or "%3D" inside a value becomes '&' or '=' without cutting it.
 */
#include "host/query_string.h"

namespace TavHost {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

UrlParts SplitUrl(std::string_view url)
{
    UrlParts parts;
    const size_t question = url.find('?');
    // Without a '?' the length is npos and the path is the whole URL. Both parts are views into
    // url's memory, which must outlive them.
    parts.path = url.substr(0, question);
    if (question != std::string_view::npos) {
        parts.query = url.substr(question + 1);
        parts.hasQuery = true;
    }
    return parts;
}

std::string UrlDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
            continue;
        }
        // Both digits must lie inside the text: "%41" becomes 'A', while a final "%4" is copied as
        // it stands.
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += c;
    }
    return decoded;
}

std::vector<QueryPair> ParseQueryString(std::string_view query)
{
    std::vector<QueryPair> pairs;
    size_t start = 0;
    // With "a=1&", start reaches 4, the size, for one last empty piece that is skipped; then 5
    // ends the loop.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view piece = query.substr(start, end - start);
        if (!piece.empty()) {
            const size_t equals = piece.find('=');
            QueryPair pair;
            pair.name = UrlDecode(piece.substr(0, equals));
            if (equals != std::string_view::npos) pair.value = UrlDecode(piece.substr(equals + 1));
            pairs.push_back(std::move(pair));
        }
        start = end + 1;
    }
    return pairs;
}

}  // namespace TavHost

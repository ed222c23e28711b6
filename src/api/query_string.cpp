/*
 * Turns query text into pairs in two passes: the first appends one decoded pair for each piece
 * between '&' signs, the second sorts the pairs and compacts duplicates in place.
 */
#include "api/query_string.h"

#include <algorithm>

#include "api/url_decode.h"

namespace Vorn {

void ParseQueryString(QueryPairs& pairs, std::string_view query)
{
    pairs.clear();
    if (query.empty()) {
        return;
    }
    size_t start = 0;
    while (true) {
        // Without a further '&', find gives npos and min turns that into the end of the text,
        // which stops the loop below. "a=1&" therefore yields a second piece, which is empty.
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string_view piece = query.substr(start, end - start);
        const size_t equals = piece.find('=');
        QueryPair& pair = pairs.emplace_back();
        UrlDecodeInto(pair.name, piece.substr(0, equals));
        if (equals != std::string_view::npos) {
            UrlDecodeInto(pair.value, piece.substr(equals + 1));
        }
        if (end == query.size()) {
            break;
        }
        start = end + 1;
    }
    if (pairs.size() < 2) {
        return;
    }
    // Later duplicates win: order by name, keeping the original order among equals, then keep
    // the last of each run.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const QueryPair& left, const QueryPair& right) { return left.name < right.name; });
    size_t kept = 0;
    // For a=1, b=2, a=3 the sorted order is a=1, a=3, b=2: i = 0 is skipped, i = 1 moves to slot
    // 0, i = 2 to slot 1, and kept ends at 2.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i + 1 < pairs.size() && pairs[i + 1].name == pairs[i].name) {
            continue;
        }
        if (kept != i) {
            pairs[kept] = std::move(pairs[i]);
        }
        ++kept;
    }
    pairs.resize(kept);
}

}  // namespace Vorn

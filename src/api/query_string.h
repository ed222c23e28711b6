// The name and value pairs of a request's query text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Vorn {

struct QueryPair {
    std::string name;
    std::string value;
};
using QueryPairs = std::vector<QueryPair>;

// Splits at every '&' and each piece at its first '=' (a piece without one has an empty value),
// both halves URL-decoded; a later pair of the same name replaces an earlier one. Pairs come out
// in name order. An empty query gives no pairs; an empty piece is a pair with an empty name.
void ParseQueryString(QueryPairs& pairs, std::string_view query);

}  // namespace Vorn

// How the host reads a request URL: the path apart from the query, and the query as URL-decoded
// name/value pairs that it hands to an endpoint as named arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TavHost {

struct UrlParts {
    std::string_view path;   // up to the first '?'
    std::string_view query;  // after it
    bool hasQuery = false;
};

UrlParts SplitUrl(std::string_view url);

// '+' is a space and "%XY" with two hexadecimal digits is that byte; a '%' without two digits
// after it stays as it is.
std::string UrlDecode(std::string_view text);

struct QueryPair {
    std::string name;
    std::string value;
};

// Pieces between '&' in order, each split at its first '=' (none: an empty value), both sides
// decoded. Empty pieces carry nothing and are skipped; duplicates are all kept.
std::vector<QueryPair> ParseQueryString(std::string_view query);

}  // namespace TavHost

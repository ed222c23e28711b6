// The pairs of a query text.
#include "api/query_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vorn {
namespace {

// Flattens the parsed pairs into standard ones, so that a whole result can be compared with
// EXPECT_EQ in one step.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& query)
{
    QueryPairs pairs;
    ParseQueryString(pairs, query);
    std::vector<std::pair<std::string, std::string>> out;
    for (const QueryPair& pair : pairs) {
        out.emplace_back(pair.name, pair.value);
    }
    return out;
}

using PairList = std::vector<std::pair<std::string, std::string>>;

TEST(QueryStringTest, SplitsDecodesAndKeepsTheLastOfEachName)
{
    // Results come out ordered by name, not by position. The first '=' splits a pair, so "a=b=c"
    // has the value "b=c". An empty query gives no pairs, but an empty piece beside a '&' gives
    // one with an empty name and value.
    const struct {
        std::string query;
        PairList pairs;
    } cases[] = {
        {"", {}},
        {"a=1", {{"a", "1"}}},
        {"b=2&a=1", {{"a", "1"}, {"b", "2"}}},
        {"a=1&a=2&a=3", {{"a", "3"}}},
        {"flag", {{"flag", ""}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"a+b=c%20d&%61=x", {{"a", "x"}, {"a b", "c d"}}},
        {"a=1&&b=2", {{"", ""}, {"a", "1"}, {"b", "2"}}},
        {"a=1&", {{"", ""}, {"a", "1"}}},
        {"=v", {{"", "v"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pairs(c.query), c.pairs) << c.query;
    }
}

}  // namespace
}  // namespace Vorn

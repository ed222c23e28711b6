// How the host splits a URL and reads its query: decoding, pieces without '=', empty pieces.
#include "host/query_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TavHost {
namespace {

// hasQuery separates "/a/b?" from "/a/b", which both have an empty query. Later question marks
// belong to the query, so "/a?x=1?y=2" gives "/a" and "x=1?y=2".
TEST(SplitUrlTest, SplitsAtTheFirstQuestionMark)
{
    struct Case {
        const char* url;
        const char* path;
        const char* query;
        bool hasQuery;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", "", false}, {"/a/b?", "/a/b", "", true}, {"/a?x=1?y=2", "/a", "x=1?y=2", true},
        {"?x", "", "x", true},       {"", "", "", false},
    };
    for (const Case& c : cases) {
        const UrlParts parts = SplitUrl(c.url);
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.query, c.query) << c.url;
        EXPECT_EQ(parts.hasQuery, c.hasQuery) << c.url;
    }
}

// An escape without two hex digits stays as text and reading resumes right after its percent sign:
// in "%%41" the first percent is kept and "%41" becomes "A". The expected string with a zero byte
// needs its explicit length of 5, and its literal is split so that "\0" doesn't absorb the digits
// after it.
TEST(UrlDecodeTest, DecodesPlusAndHexEscapesAndKeepsBrokenOnes)
{
    struct Case {
        const char* text;
        std::string decoded;
    };
    const Case cases[] = {
        {"a+b", "a b"},
        {"%5B1%2C2%5d", "[1,2]"},
        {"%2F", "/"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz1", "%zz1"},
        {"%4g", "%4g"},
        {"12%0034", std::string("12\0"
                                "34",
                                5)},
        {"%%41", "%A"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text;
}

// A piece is split at its first '=' before decoding, so "b=x%3Dy=z" gives "b" and "x=y=z".
// Repeated names are kept, and "=v" counts as a pair with an empty name.
TEST(ParseQueryStringTest, ReadsPairsInOrderAndSkipsEmptyPieces)
{
    const std::vector<QueryPair> pairs = ParseQueryString("a=1&&flag&b=x%3Dy=z&a=2&=v&c=&");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "1"}, {"flag", ""}, {"b", "x=y=z"}, {"a", "2"}, {"", "v"}, {"c", ""},
    };
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].name, expected[i].first) << i;
        EXPECT_EQ(pairs[i].value, expected[i].second) << i;
    }
    EXPECT_TRUE(ParseQueryString("").empty());
    EXPECT_TRUE(ParseQueryString("&&").empty());
}

TEST(ParseQueryStringTest, DecodesNamesToo)
{
    const std::vector<QueryPair> pairs = ParseQueryString("summoner%49ds=1&a.b+c=2");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].name, "summonerIds");
    EXPECT_EQ(pairs[1].name, "a.b c");
}

}  // namespace
}  // namespace TavHost

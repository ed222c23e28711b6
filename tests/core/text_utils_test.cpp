/*
 * Pins down the edge cases of the string helpers with tables of inputs and exact results:
 * splitting, tokenizing, joining, replacing and lowering. The tables cover empty text, empty
 * delimiters, overlapping matches and out-of-range positions, where callers could easily assume
 * something different. The tests share no state, and most failure messages name the inputs of the
 * row.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Vorn {
namespace {

using Pieces = std::vector<std::string>;

// N delimiters give N + 1 pieces, so empty text still yields one empty piece. The delimiter is
// matched whole from the left: in "aaa", "aa" takes the first two letters and leaves "" and "a".
// An empty delimiter matches nowhere and returns the text uncut.
TEST(SplitString, KeepsEveryPieceBetweenDelimiters)
{
    struct Case {
        std::string text;
        std::string delimiter;
        Pieces expected;
    };
    const Case cases[] = {
        {"header.payload.signature", ".", {"header", "payload", "signature"}},
        {"a..b", ".", {"a", "", "b"}},
        {"", "&", {""}},
        {"a&", "&", {"a", ""}},
        {"&&", "&", {"", "", ""}},
        {"summonerIds=1&queueTypes=RANKED", "&", {"summonerIds=1", "queueTypes=RANKED"}},
        {"no delimiter", "&", {"no delimiter"}},
        {"a<>b<>", "<>", {"a", "b", ""}},
        {"aaa", "aa", {"", "a"}},
        {"a&b", "", {"a&b"}},
        {"", "", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitString(c.text, c.delimiter), c.expected) << "'" << c.text << "' on '" << c.delimiter << "'";
    }
}

// Here the delimiters are a set of single characters, unlike the whole string SplitString matches.
// Neighbouring ones merge, so "a b,,c" on " ," gives three tokens, and text made of delimiters
// alone gives an empty list.
TEST(TokenizeString, GivesOnlyNonEmptyRuns)
{
    struct Case {
        std::string text;
        std::string delimiters;
        Pieces expected;
    };
    const Case cases[] = {
        {"/yev-leagues/v2/notifications", "/", {"yev-leagues", "v2", "notifications"}},
        {"//a//b//", "/", {"a", "b"}},
        {"a", "/", {"a"}},
        {"", "/", {}},
        {"///", "/", {}},
        {"a b,,c", " ,", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TokenizeString(c.text, c.delimiters), c.expected) << "'" << c.text << "'";
    }
}

TEST(JoinStrings, JoinsTheRangeCutAtTheEnd)
{
    // Guards the end of the range against overflow: 2 + kMax wraps to 1, so an end computed as
    // first + count would lie before the start and lose "z".
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    const Pieces items = {"x", "y", "z"};
    struct Case {
        size_t first;
        size_t count;
        std::string expected;
    };
    // The count is cut to the items left after first, so {1, 5} joins two items; a first at or
    // past the end gives an empty string.
    const Case cases[] = {
        {0, 3, "x_y_z"}, {1, 5, "y_z"},  {1, 1, "y"},      {2, 1, "z"},   {3, 1, ""},
        {0, 0, ""},      {2, kMax, "z"}, {1, kMax, "y_z"}, {kMax, 1, ""}, {kMax, kMax, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinStrings(items, "_", c.first, c.count), c.expected) << "first " << c.first << " count " << c.count;
    }
}

TEST(JoinStrings, HandlesEmptyListsAndLongSeparators)
{
    EXPECT_EQ(JoinStrings({}, "_", 0, 1), "");
    EXPECT_EQ(JoinStrings({"OnJsonApiEvent", "yev-gameflow", "v1", "session"}, "_", 0, 4),
              "OnJsonApiEvent_yev-gameflow_v1_session");
    // An empty item still takes its place, which leaves two separators side by side.
    EXPECT_EQ(JoinStrings({"a", "", "b"}, ", ", 0, 3), "a, , b");
}

TEST(ReplaceAll, ReplacesNonOverlappingOccurrencesOnce)
{
    struct Case {
        std::string text;
        std::string from;
        std::string to;
        std::string expected;
    };
    // Replaced text is not searched again: "ab" to "abab" ends after one pass instead of growing
    // forever. "aaa" gives "ba" because the match at the start uses up two letters. An empty
    // search string changes nothing.
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"},   {"a\nb\n", "\n", "\r\n", "a\r\nb\r\n"},
        {"aXbXc", "X", "", "abc"},  {"ab", "ab", "abab", "abab"},
        {"xax", "a", "aa", "xaax"}, {"", "a", "b", ""},
        {"abc", "", "x", "abc"},    {"abc", "b", "b", "abc"},
        {"abc", "x", "y", "abc"},   {"abc", "abcd", "y", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << "'" << c.text << "' '" << c.from << "'";
    }
}

TEST(ToLower, LowersOnlyAsciiCapitals)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The characters @ [ ` { sit directly beside the ASCII letter ranges and catch an off-by-one
    // bound. Bytes above 0x7F stay as they are, which keeps UTF-8 sequences intact, and the
    // explicit length 3 carries the embedded zero byte into the test.
    const Case cases[] = {
        {"Content-Type", "content-type"},
        {"APPLICATION/X-MSGPACK", "application/x-msgpack"},
        {"AZaz09", "azaz09"},
        {"@[`{", "@[`{"},
        {"\xC3\x89t\xC9", "\xC3\x89t\xC9"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToLower(c.text), c.expected);
    }
}

}  // namespace
}  // namespace Vorn

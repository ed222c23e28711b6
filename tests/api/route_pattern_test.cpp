// Route matching: literal paths by their bytes, templates by a whole-text match that captures
// what std::regex_match of the template's expression would, on any length of input.
#include <gtest/gtest.h>

#include <random>
// libstdc++'s regex compiler trips GCC's maybe-uninitialized analysis under the sanitizers; the
// expression here only serves as the reference the matcher is compared with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "api/route_pattern.h"

namespace Vorn {
namespace {

// Match returns views into the path, which may be a temporary made for this call. Copying them to
// strings here, while the path is still alive, lets the caller keep them.
std::vector<std::string> Captures(const RoutePattern& pattern, const std::string& path, bool& matched)
{
    std::vector<std::string_view> views;
    matched = pattern.Match(path, views);
    return std::vector<std::string>(views.begin(), views.end());
}

struct MatchCase {
    const char* routeTemplate;
    const char* path;
    bool matches;
    // Compared just for cases that match, so it stays empty in the others.
    std::vector<std::string> captures;
};

TEST(RoutePatternTest, MatchesWholePathsOnly)
{
    // A plain {x} stops at '/' but takes '?' and line breaks, while {+x} takes '/' but no line
    // break. Captures may be empty, and earlier ones take as much as they can: "/{+a}-{+b}" on
    // "/1-2-3" gives "1-2" and "3", and "/{a}{b}" on "/xy" leaves nothing for the second. The '.'
    // in "/v1.0/" is a literal dot, so "/v1x0/y" fails.
    const MatchCase cases[] = {
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/tiers", true, {}},
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/tiers?summonerIds=[1]", false, {}},
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/Tiers", false, {}},
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/tiers/", false, {}},
        {"/yev-leagues/v1/summoner-leagues/{summonerId}", "/yev-leagues/v1/summoner-leagues/1234", true, {"1234"}},
        {"/yev-leagues/v1/summoner-leagues/{summonerId}", "/yev-leagues/v1/summoner-leagues/", true, {""}},
        {"/yev-leagues/v1/summoner-leagues/{summonerId}", "/yev-leagues/v1/summoner-leagues/12/34", false, {}},
        {"/yev-leagues/v1/summoner-leagues/{summonerId}", "/yev-leagues/v1/summoner-leagues/1?x=1", true, {"1?x=1"}},
        {"/yev-leagues/v1/summoner-leagues/{summonerId}", "/yev-leagues/v1/summoner-leagues", false, {}},
        {"/yev-leagues/v2/notifications/{id}/acknowledge", "/yev-leagues/v2/notifications/3/acknowledge", true, {"3"}},
        {"/yev-leagues/v2/notifications/{id}/acknowledge", "/yev-leagues/v2/notifications/3/acknowledged", false, {}},
        // The capture is not decoded before matching: %2F does not split it.
        {"/t/{id}", "/t/a%2Fb", true, {"a%2Fb"}},
        {"/files/{dir}/{+rest}", "/files/a/b/c", true, {"a", "b/c"}},
        {"/files/{dir}/{+rest}", "/files/a/", true, {"a", ""}},
        {"/files/{+rest}/end", "/files/x/end/y/end", true, {"x/end/y"}},
        {"/{a}{b}", "/xy", true, {"xy", ""}},
        {"/{+a}-{+b}", "/1-2-3", true, {"1-2", "3"}},
        {"/{+a}", "/line\nbreak", false, {}},  // '.' takes no line terminator
        {"/{a}", "/line\nbreak", true, {"line\nbreak"}},
        {"/page{#frag}", "/page#top", true, {"top"}},
        {"/page{#frag}", "/page", false, {}},
        {"/v1.0/{x}", "/v1x0/y", false, {}},
        {"/v1.0/{x}", "/v1.0/y", true, {"y"}},
    };
    for (const MatchCase& c : cases) {
        RoutePattern pattern;
        ASSERT_TRUE(pattern.Compile(c.routeTemplate)) << c.routeTemplate;
        bool matched = false;
        const std::vector<std::string> captures = Captures(pattern, c.path, matched);
        EXPECT_EQ(matched, c.matches) << c.routeTemplate << " on " << c.path;
        if (c.matches) {
            EXPECT_EQ(captures, c.captures) << c.routeTemplate << " on " << c.path;
        }
    }
}

TEST(RoutePatternTest, AgreesWithTheTemplatesExpression)
{
    // These templates leave room for several splits, with neighbouring captures or a literal that
    // may also occur inside a capture. The matcher has to choose the same split as the expression,
    // not just any valid one.
    const char* const templates[] = {"/a/{x}",      "/{x}/{y}", "/{+x}/{y}",  "/{x}{+y}",
                                     "/{+x}{+y}/z", "/p{#f}",   "/{+x}a{y}a", "/{x}/{+y}/{z}"};
    // A small alphabet taken from the templates' own literals makes matches and near misses
    // frequent. It is a list of characters and not a string, so sizeof gives 7 and no terminating
    // zero is drawn.
    const char alphabet[] = {'/', 'a', 'z', 'p', '#', '\n', 'b'};
    // The fixed seed gives the same paths on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const char* routeTemplate : templates) {
        std::vector<RouteTemplateParameter> parameters;
        const std::regex expression(RouteTemplateToRegex(routeTemplate, parameters),
                                    std::regex::ECMAScript | std::regex::optimize);
        RoutePattern pattern;
        ASSERT_TRUE(pattern.Compile(routeTemplate));
        for (int round = 0; round < 3000; ++round) {
            std::string path = "/";
            // Between 0 and 8 characters follow the leading slash. With 3000 rounds for each of
            // the 8 templates, 24000 paths are compared.
            const int length = static_cast<int>(random() % 9);
            for (int i = 0; i < length; ++i) {
                path += alphabet[random() % sizeof(alphabet)];
            }
            std::smatch groups;
            const bool expected = std::regex_match(path, groups, expression);
            bool matched = false;
            const std::vector<std::string> captures = Captures(pattern, path, matched);
            ASSERT_EQ(matched, expected) << routeTemplate << " on " << path;
            if (expected) {
                std::vector<std::string> wanted;
                // Group 0 is the whole match, so the template's captures start at 1.
                for (size_t i = 1; i < groups.size(); ++i) {
                    wanted.push_back(groups[i].str());
                }
                ASSERT_EQ(captures, wanted) << routeTemplate << " on " << path;
            }
        }
    }
}

TEST(RoutePatternTest, LongUrlsGetTheSameAnswerWithoutRecursion)
{
    const std::string megabyte(1 << 20, '7');
    const struct {
        const char* routeTemplate;
        // Held as a string because the captures are views into it and are still read after Match
        // returns.
        std::string path;
        bool matches;
        // Size of the first capture. For "/s/{+rest}" it is both megabytes and the slash between
        // them, 2 * 1048576 + 1 = 2097153; for "/s/{a}/{+rest}" it is one megabyte, as a plain
        // capture ends at the slash.
        size_t captureSize;
    } cases[] = {
        {"/s/{id}", "/s/" + megabyte, true, megabyte.size()},
        {"/s/{+rest}", "/s/" + megabyte + "/" + megabyte, true, 2 * megabyte.size() + 1},
        {"/s/{a}/{+rest}", "/s/" + megabyte + "/x/" + megabyte, true, megabyte.size()},
        {"/s/{id}", "/s/" + megabyte + "/", false, 0},
        {"/s/{+a}/{+b}/end", "/s/" + megabyte + "/x", false, 0},
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/tiers?" + megabyte, false, 0},
    };
    for (const auto& c : cases) {
        RoutePattern pattern;
        ASSERT_TRUE(pattern.Compile(c.routeTemplate));
        std::vector<std::string_view> captures;
        // The failing cases matter as much: "/s/{+a}/{+b}/end" never finds its ending, so the
        // matcher has to give up after a megabyte of possible splits without taking too long or
        // running out of stack.
        ASSERT_EQ(pattern.Match(c.path, captures), c.matches) << c.routeTemplate;
        if (c.matches) {
            // Reading the first capture is valid because every matching template in the table has
            // at least one parameter.
            EXPECT_EQ(captures.front().size(), c.captureSize) << c.routeTemplate;
        }
    }
}

TEST(RoutePatternTest, MalformedTemplateIsRefusedAndMatchesNothing)
{
    RoutePattern pattern;
    EXPECT_FALSE(pattern.Compile("/{a}}"));
    std::vector<std::string_view> captures;
    // After a refused first compile the pattern matches nothing, not even "/x}", the text that a
    // lenient reading of "/{a}}" would accept.
    EXPECT_FALSE(pattern.Match("/x}", captures));
    // A refused template leaves a compiled pattern as it was.
    ASSERT_TRUE(pattern.Compile("/a/{id}"));
    // Compile must not change the pattern until the new template has proved valid, so "/a/{id}"
    // still matches below.
    EXPECT_FALSE(pattern.Compile("/{open"));
    EXPECT_TRUE(pattern.Match("/a/1", captures));
}

}  // namespace
}  // namespace Vorn

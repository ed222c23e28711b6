// The host's own matching of paths against endpoint templates, and which template fits best.
#include "host/path_template.h"

#include <gtest/gtest.h>

#include <string>

namespace TavHost {
namespace {

// Only the presence of a match is checked here, not its rank. A plain {name} may capture nothing
// but stops at a slash, so /yev-leagues/v1/teams/ matches and /yev-leagues/v1/teams does not. The
// {+rest} and {#frag} forms run on across slashes.
TEST(PathTemplateTest, MatchesSegmentBySegment)
{
    struct Case {
        const char* pathTemplate;
        const char* path;
        bool matches;
    };
    // Paths are compared as sent: a%2Fb stays one segment because the escape is not decoded before
    // matching, and a brace that never closes is literal text.
    const Case cases[] = {
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/tiers", true},
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/tiers/", false},
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/Tiers", false},
        {"/yev-leagues/v1/teams/{id}", "/yev-leagues/v1/teams/TEAM-1", true},
        {"/yev-leagues/v1/teams/{id}", "/yev-leagues/v1/teams/", true},  // an empty capture
        {"/yev-leagues/v1/teams/{id}", "/yev-leagues/v1/teams", false},
        {"/yev-leagues/v1/teams/{id}", "/yev-leagues/v1/teams/a/b", false},
        {"/yev-leagues/v1/teams/{id}", "/yev-leagues/v1/teams/a%2Fb", true},
        {"/n/{id}/acknowledge", "/n/7/acknowledge", true},
        {"/n/{id}/acknowledge", "/n/7/other", false},
        {"/files/{+rest}", "/files/a/b/c", true},
        {"/files/{+rest}", "/files/", true},
        {"/files/{+rest}", "/files", false},
        {"/files/{#frag}", "/files/x/y", true},
        {"/files/v{version}.json", "/files/v12.json", true},
        {"/files/v{version}.json", "/files/v.json", true},
        {"/files/v{version}.json", "/files/v12.jsonx", false},
        {"/files/{a}-{b}", "/files/x-y-z", true},
        {"/files/{a}-{b}", "/files/xyz", false},
        {"/odd/{unclosed", "/odd/{unclosed", true},
        {"/odd/{unclosed", "/odd/x", false},
        {"/", "/", true},
        {"", "", true},
        {"/a", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchPathTemplate(c.pathTemplate, c.path).has_value(), c.matches)
            << c.pathTemplate << " against " << c.path;
    }
}

TEST(PathTemplateTest, LiteralSegmentsOutrankCaptures)
{
    // All four templates fit this one path, so a difference in rank can come only from the
    // templates.
    const std::string path = "/n/summary";
    const auto literal = MatchPathTemplate("/n/summary", path);
    const auto mixed = MatchPathTemplate("/n/sum{x}", path);
    const auto capture = MatchPathTemplate("/n/{id}", path);
    const auto rest = MatchPathTemplate("/n/{+rest}", path);
    ASSERT_TRUE(literal && mixed && capture && rest);
    EXPECT_GT(*literal, *mixed);
    EXPECT_GT(*mixed, *capture);
    EXPECT_GT(*capture, *rest);
    // The first segment that differs decides.
    EXPECT_GT(*MatchPathTemplate("/n/{a}/b", "/n/x/b"), *MatchPathTemplate("/{n}/x/b", "/n/x/b"));
}

TEST(PathTemplateTest, LongPathsAreMatchedWithoutTrouble)
{
    const std::string longSegment(1 << 20, 'a');
    EXPECT_TRUE(MatchPathTemplate("/t/{id}", "/t/" + longSegment));
    // The path holds no b, so the match must fail, but three adjacent captures can split a million
    // characters in a huge number of ways. A matcher that tried them all would not finish in
    // reasonable time.
    EXPECT_FALSE(MatchPathTemplate("/t/{a}{b}{c}b", "/t/" + longSegment));
    std::string manySegments;
    // With 100000 segments, a matcher that recursed once per segment could run out of stack.
    for (int i = 0; i < 100000; ++i) manySegments += "/x";
    EXPECT_TRUE(MatchPathTemplate("/x/{+rest}", manySegments));
    EXPECT_FALSE(MatchPathTemplate("/x/{id}", manySegments));
}

}  // namespace
}  // namespace TavHost

/*
 * Pins down three string functions with inputs and expected results: two build event names, from a
 * resource path or from a message class, and one matches a path against a pattern. No fixture is
 * needed, because the tests pass everything in as arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin/json_api_event.h"
#include "plugin/lcds_events.h"

namespace Vorn {
namespace {

// Empty segments are dropped before counting, so "yev-gameflow/v1//session/" has three, joined by
// underscores. The limit rises from three to five only when the first segment is exactly
// yev-platform-config: a longer name, or the same text further along, keeps three. A shorter path
// uses the segments it has.
TEST(JsonApiEventName, KeepsThreeSegmentsOrFiveForPlatformConfig)
{
    const struct {
        const char* uri;
        const char* name;
    } cases[] = {
        {"/yev-gameflow/v1/session", "OnJsonApiEvent_yev-gameflow_v1_session"},
        {"yev-gameflow/v1//session/", "OnJsonApiEvent_yev-gameflow_v1_session"},
        {"/yev-leagues/v1/summoner-leagues/123", "OnJsonApiEvent_yev-leagues_v1_summoner-leagues"},
        {"/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled",
         "OnJsonApiEvent_yev-platform-config_v1_namespaces_LeagueConfig_JWTEnabled"},
        {"/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled/extra/more",
         "OnJsonApiEvent_yev-platform-config_v1_namespaces_LeagueConfig_JWTEnabled"},
        {"/yev-platform-config", "OnJsonApiEvent_yev-platform-config"},
        {"/yev-platform-config-x/v1/a/b/c", "OnJsonApiEvent_yev-platform-config-x_v1_a"},
        {"/other/v1/a/yev-platform-config/b", "OnJsonApiEvent_other_v1_a"},
        {"", "OnJsonApiEvent"},
        {"/", "OnJsonApiEvent"},
        {"//", "OnJsonApiEvent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeJsonApiEventName(c.uri), c.name) << c.uri;
    }
}

TEST(ResourcePattern, StarTakesOneSegmentPartAndNeverCrossesSlash)
{
    const struct {
        const char* pattern;
        const char* path;
        bool matches;
    } cases[] = {
        {"/a/*/c", "/a/b/c", true},
        {"/a/*/c", "/a//c", true},
        {"/a/*/c", "/a/bbb/c", true},
        {"/a/*/c", "/a/b/d/c", false},
        {"/a/*", "/a/b", true},
        {"/a/*", "/a/", false},
        {"/a/*", "/a/b/c", false},
        {"/a/*x", "/a/bx", false},
        {"/a/*x", "/a/x", false},
        {"/a/*/*", "/a/b/c", true},
        {"a/*", "/a/b", false},
        {"/a/b", "/a/b", true},
        {"/a/b", "/a/bc", false},
        {"/a/bc", "/a/b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesResourcePattern(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
    }
}

TEST(LcdsEventName, ReplacesEveryDotOfTheClassName)
{
    EXPECT_EQ(MakeLcdsEventName("com.vornworks.platform.messaging.persistence.SimpleDialogMessage"),
              "OnLcdsEvent_com_vornworks_platform_messaging_persistence_SimpleDialogMessage");
    EXPECT_EQ(MakeLcdsEventName("Plain"), "OnLcdsEvent_Plain");
    EXPECT_EQ(MakeLcdsEventName(""), "OnLcdsEvent_");
}

}  // namespace
}  // namespace Vorn

// The leagues plugin's state as the login, configuration and gameflow resources change, watched
// from inside: the plugin object runs in-process in the simulated host.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "leagues/leagues_plugin.h"
#include "support/module_in_host.h"

namespace Vorn::Client::Leagues {
namespace {

using Testing::HostJson;

constexpr char kSession[] = "/yev-login/v1/session";
constexpr char kServiceEnabled[] = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
constexpr char kJwtEnabled[] = "/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled";
constexpr char kGameflow[] = "/yev-gameflow/v1/session";

// LoadLeagues overwrites this whenever a session loads the plugin, and nothing here clears it. Use
// it only inside a test body, between SetUp and TearDown, while the session that loaded the plugin
// is still up.
LeaguesPlugin* plugin = nullptr;

void* LoadLeagues(PluginInitRecord* record)
{
    plugin = CreateLeaguesPlugin(record, "yev-leagues");
    return plugin;
}

class LeaguesStateTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Testing::LoadAndStart(session_)); }
    void TearDown() override { EXPECT_TRUE(session_.Shutdown()); }

    // Runs the host until idle after the change, so the plugin has reacted before a test reads its
    // getters. A failed ASSERT here returns from Set alone; the calling test records the failure
    // and carries on.
    void Set(const char* path, std::string_view json)
    {
        host_.SetResource(path, HostJson(json));
        ASSERT_TRUE(host_.RunUntilIdle());
    }
    void Delete(const char* path)
    {
        ASSERT_TRUE(host_.DeleteResource(path));
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    // The session is built on host_, so host_ has to be declared first; members are destroyed in
    // reverse order, which lets the host outlive the session.
    TavHost::PluginHost host_;
    TavHost::PluginSession session_{host_, &LoadLeagues, "tav-be-yev-leagues"};
};

TEST_F(LeaguesStateTest, IdsAreTakenOnlyWhenThePlayerSignsIn)
{
    Set(kSession, R"({"state":"IN_PROGRESS","summonerId":21,"accountId":2100})");
    EXPECT_FALSE(plugin->IsLoggedIn());
    EXPECT_EQ(plugin->GetSummonerId(), 0u);

    // Both ids are needed.
    Set(kSession, R"({"state":"SUCCEEDED","summonerId":0,"accountId":2100})");
    EXPECT_FALSE(plugin->IsLoggedIn());
    EXPECT_EQ(plugin->GetAccountId(), 0u);

    Set(kSession, R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})");
    EXPECT_TRUE(plugin->IsLoggedIn());
    EXPECT_EQ(plugin->GetSummonerId(), 21u);
    EXPECT_EQ(plugin->GetAccountId(), 2100u);

    // Still signed in: other ids in the resource are not taken.
    Set(kSession, R"({"state":"SUCCEEDED","summonerId":22,"accountId":2200})");
    EXPECT_EQ(plugin->GetSummonerId(), 21u);

    // Leaving SUCCEEDED is what lets the next sign-in be taken: the same ids, 22 and 2200, were
    // ignored while 21 was signed in and are accepted after this step.
    Set(kSession, R"({"state":"LOGGING_OUT","summonerId":22,"accountId":2200})");
    EXPECT_FALSE(plugin->IsLoggedIn());
    Set(kSession, R"({"state":"SUCCEEDED","summonerId":22,"accountId":2200})");
    EXPECT_EQ(plugin->GetSummonerId(), 22u);

    Delete(kSession);
    EXPECT_FALSE(plugin->IsLoggedIn());
    EXPECT_EQ(plugin->GetSummonerId(), 0u);
    EXPECT_EQ(plugin->GetAccountId(), 0u);
}

TEST_F(LeaguesStateTest, SwitchesFollowTheTruthOfTheirValues)
{
    struct Case {
        const char* json;
        bool on;
    };
    // Only the exact strings "true" and "1" count as on, so "yes" and "TRUE" are off. Numbers are
    // on when not zero (2.5 is on), arrays when they have an element, and null and the empty
    // object are off.
    const Case cases[] = {
        {"true", true},   {"false", false}, {R"("true")", true}, {R"("1")", true},     {"1", true},
        {"0", false},     {R"("yes")", false}, {R"("TRUE")", false}, {"2.5", true}, {"[1]", true},
        {"[]", false},    {"{}", false},   {"null", false},
    };
    for (const Case& test : cases) {
        Set(kServiceEnabled, test.json);
        Set(kJwtEnabled, test.json);
        EXPECT_EQ(plugin->IsLeagueServiceEnabled(), test.on) << test.json;
        EXPECT_EQ(plugin->IsJwtEnabled(), test.on) << test.json;
    }
    // The last table row left the switch off, so it is turned on first; otherwise the check after
    // the delete would pass even if the delete had no effect.
    Set(kServiceEnabled, "true");
    Delete(kServiceEnabled);
    EXPECT_FALSE(plugin->IsLeagueServiceEnabled());
}

TEST_F(LeaguesStateTest, GameflowPhaseDecidesWhetherNotificationsAreHeldBack)
{
    struct Case {
        const char* phase;
        Api::GameflowPhase expected;
        bool allowed;
    };
    // Each row is set over the one before, so the permission has to change in both directions:
    // Lobby allows, ReadyCheck holds back, EndOfGame allows again and InProgress holds back once
    // more.
    const Case cases[] = {
        {"Lobby", Api::GameflowPhase::Lobby, true},
        {"ReadyCheck", Api::GameflowPhase::ReadyCheck, false},
        {"ChampSelect", Api::GameflowPhase::ChampSelect, false},
        {"PreEndOfGame", Api::GameflowPhase::PreEndOfGame, false},
        {"EndOfGame", Api::GameflowPhase::EndOfGame, true},
        {"CheckedIntoTournament", Api::GameflowPhase::CheckedIntoTournament, true},
        {"InProgress", Api::GameflowPhase::InProgress, false},
    };
    for (const Case& test : cases) {
        Set(kGameflow, std::string(R"({"phase":")") + test.phase + R"(","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");
        EXPECT_EQ(plugin->GetGameflowPhase(), test.expected) << test.phase;
        EXPECT_EQ(plugin->GetNotifications().IsNotificationsAllowed(), test.allowed) << test.phase;
    }
    // The table ends on InProgress, with notifications held back, so removing the resource has to
    // both reset the phase and release them.
    Delete(kGameflow);
    EXPECT_EQ(plugin->GetGameflowPhase(), Api::GameflowPhase::None);
    EXPECT_TRUE(plugin->GetNotifications().IsNotificationsAllowed());
}

}  // namespace
}  // namespace Vorn::Client::Leagues

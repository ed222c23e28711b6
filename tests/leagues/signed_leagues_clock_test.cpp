// The revalidation job's delay computed from fixed clocks: the plugin object runs in-process in
// the simulated host with the system and steady clocks replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "host/game_server.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "leagues/leagues_plugin.h"
#include "leagues/revalidation_schedule.h"
#include "plugin/steady_clock.h"
#include "support/module_in_host.h"

namespace Vorn::Client::Leagues {
namespace {

using Testing::HostJson;

constexpr uint32_t kGet = 2;
constexpr int64_t kNowSeconds = 1'700'000'000;
constexpr char kSignedLeagues[] = "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues";
constexpr char kLoadMethod[] = "leagues.getMySignedLeaguePositions";

int64_t FixedSystemClock()
{
    // Ticks of 100 ns since 1970, the unit in which the system clock is replaced.
    return kNowSeconds * 10'000'000;
}

int64_t FixedSteadyClock()
{
    // Nanoseconds. The value is arbitrary, because the tests look at delays and not at due times.
    return 42'000'000'000;
}

void* LoadLeagues(PluginInitRecord* record)
{
    return CreateLeaguesPlugin(record, "yev-leagues");
}

// Encodes one part of a token as base64url: '+' becomes '-', '/' becomes '_', and the padding is
// cut off. Without padding find gives npos, and substr then keeps the whole text.
std::string Segment(std::string_view json)
{
    std::string text = Base64Encode(json.data(), json.size());
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return text.substr(0, text.find('='));
}

// Builds three parts joined by dots. The expiry stands in the first part, the header, and the
// second part has none, so a reader that looked for it among the claims would find nothing.
std::string TokenExpiringAt(int64_t seconds)
{
    return Segment(R"({"alg":"RS256","exp":)" + std::to_string(seconds) + "}") + "." + Segment(R"({"sub":"21"})") +
           ".c2ln";
}

// One reply with two queues, each with its own token, so that a test can choose which of them
// expires first.
TavHost::ServiceProxyScript Positions(int64_t firstExpiry, int64_t secondExpiry)
{
    TavHost::ServiceProxyScript script;
    script.payloadText = R"({"summonerLeagues":[{"queueType":"RANKED_SOLO_5x5","jwt":")" +
                         TokenExpiringAt(firstExpiry) + R"("},{"queueType":"RANKED_FLEX_SR","jwt":")" +
                         TokenExpiringAt(secondExpiry) + R"("}]})";
    return script;
}

class SignedLeaguesClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both clocks are replaced before a test loads the plugin, so no delay is computed from
        // real time.
        SetSystemClockForTesting(&FixedSystemClock);
        SetSteadyClockForTesting(&FixedSteadyClock);
        host_.SeedResource("/yev-login/v1/session", HostJson(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        host_.SeedResource("/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled",
                           HostJson("true"));
        host_.SeedResource("/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled", HostJson("true"));
    }
    void TearDown() override
    {
        // The plugin is shut down while the fixed clocks are still in place; only then do the real
        // ones return for the tests that follow.
        EXPECT_TRUE(session_.Shutdown());
        SetSystemClockForTesting(nullptr);
        SetSteadyClockForTesting(nullptr);
    }

    // The order of these members matters: the gateway and the session are built from the host
    // declared above them, and members are destroyed in reverse, so the host outlives both.
    TavHost::PluginHost host_;
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
    TavHost::PluginSession session_{host_, &LoadLeagues, "tav-be-yev-leagues"};
};

TEST_F(SignedLeaguesClockTest, TheJobIsDueAMinuteBeforeTheEarliestHeaderExpiry)
{
    // The earlier expiry is in the second entry, so taking the first token's expiry would fail
    // here.
    server_.ScriptServiceProxy(kLoadMethod, {Positions(1'900'000'000, 1'800'000'000)});
    ASSERT_NO_FATAL_FAILURE(Testing::LoadAndStart(session_));

    ASSERT_TRUE(session_.CallEndpoint(kGet, kSignedLeagues).Succeeded());
    ASSERT_EQ(host_.ScheduledJobs().size(), 1u);
    EXPECT_EQ(host_.ScheduledJobs()[0].name, "tav-be-yev-leagues:revalidate-jwt");
    // 100,000,000 s to the earlier expiry less 60 gives 99,999,940 s. The tolerance is for the
    // conversion to floating-point seconds.
    EXPECT_NEAR(host_.ScheduledJobs()[0].delaySeconds, 1'800'000'000.0 - kNowSeconds - 60, 1e-3);
}

TEST_F(SignedLeaguesClockTest, TheJobsReloadWaitsAtLeastAMinuteButNoLongerThanItMust)
{
    // Expiring in 30 s: the first job runs at once; its reload finds the same tokens and waits a
    // minute. Then tokens expiring in 150 s: due in 90 s, as for any load.
    server_.ScriptServiceProxy(kLoadMethod, {Positions(kNowSeconds + 30, kNowSeconds + 3600),
                                             Positions(kNowSeconds + 30, kNowSeconds + 3600),
                                             Positions(kNowSeconds + 3600, kNowSeconds + 150)});
    ASSERT_NO_FATAL_FAILURE(Testing::LoadAndStart(session_));

    ASSERT_TRUE(session_.CallEndpoint(kGet, kSignedLeagues).Succeeded());
    ASSERT_TRUE(host_.RunUntilIdle());
    // One second past the minute is enough to run the second job, but not the third, which waits
    // 90 s. The replaced clocks stand still meanwhile, so every delay is computed from the same
    // now.
    ASSERT_TRUE(host_.Advance(61));

    // Jobs that have already run stay in this list, so the index is the order of scheduling.
    ASSERT_EQ(host_.ScheduledJobs().size(), 3u);
    EXPECT_EQ(host_.ScheduledJobs()[0].delaySeconds, 0.0);
    EXPECT_NEAR(host_.ScheduledJobs()[1].delaySeconds, 60.0, 1e-6);
    EXPECT_NEAR(host_.ScheduledJobs()[2].delaySeconds, 90.0, 1e-6);
    // One load from the endpoint call and one from each of the two jobs that ran.
    EXPECT_EQ(gateway_.ServiceProxyCalls().size(), 3u);
}

}  // namespace
}  // namespace Vorn::Client::Leagues

// The simulated host's server forms through the real plugin: answers streamed in scripted
// pieces, the gateway's own events, and uuids handed out again while a call still waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_text_run.h"

namespace TavHost {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Testing::RunScenarioText;
using Testing::ScenarioRun;

constexpr int32_t kError = 2;
constexpr char kSummonerPath[] = "/yev-summoner/v1/summoners/21";
constexpr char kTopChampions[] = "GET /yev-leagues/v1/summoner-top-champs/21";

// The top-champions endpoint reads the summoner from the summoner plugin, then its statistics.
std::string TopChampionsScenario(const std::string& streams, size_t requests)
{
    std::string steps;
    for (size_t i = 0; i < requests; ++i) {
        steps += std::string(i == 0 ? "" : ", ") + "{\"request\": \"" + kTopChampions + "\"}";
    }
    return R"({
      "resources": {")" + std::string(kSummonerPath) + R"(": {"summonerId": 21, "accountId": 2100}},
      "lcds": {"playerStatsService.getAggregatedStats": {
        "typeName": "com.vornworks.platform.statistics.AggregatedStats",
        "body": {"key": {"userId": 2100, "gameMode": "CLASSIC"},
                 "lifetimeStatistics": [{"statType": "TOTAL_SESSIONS_PLAYED", "championId": 2, "value": 70}]}}},
      "streams": )" + streams + R"(,
      "steps": [)" + steps + "]}";
}

std::string StreamLine(size_t reads, size_t bytes, size_t yields, size_t deletes, bool failed, size_t step)
{
    return "{\"stream\":\"GET " + std::string(kSummonerPath) + "\",\"reads\":" + std::to_string(reads) +
           ",\"bytes\":" + std::to_string(bytes) + ",\"yields\":" + std::to_string(yields) +
           ",\"deletes\":" + std::to_string(deletes) + ",\"failed\":" + (failed ? "true" : "false") +
           ",\"step\":" + std::to_string(step) + "}";
}

constexpr char kSummonerJson[] = R"({"summonerId":21,"accountId":2100})";

std::string JsonString(const std::string& text)
{
    return NativeToJson(HostValue::String(text).Native());
}
constexpr char kTopChampionsValue[] = R"("value":[{"championId":2,"totalGamePlayed":70,"winRate":0}])";

TEST(ScenarioFormsTest, AStreamedBodyIsReadInFullChunksWithoutYieldingAndShortOnesYieldWhileMoreIsAnnounced)
{
    // 8192 bytes of spaces before the summoner: two full chunks and a short last one.
    const std::string padded = std::string(8192, ' ') + kSummonerJson;
    const std::string streams = std::string("{\"GET ") + kSummonerPath + "\": [{\"text\": " + JsonString(padded) +
                                "}, {\"chunks\": [5, 0, 3]}, {\"chunks\": [4096, 0]}]}";
    const ScenarioRun run = RunScenarioText(TopChampionsScenario(streams, 3));
    ASSERT_TRUE(run.ran) << run.Report();

    const std::vector<std::string> answers = run.Answers(kTopChampions);
    ASSERT_EQ(answers.size(), 3u) << run.Report();
    for (const std::string& answer : answers) {
        EXPECT_THAT(answer, HasSubstr(kTopChampionsValue)) << run.Report();
    }
    const size_t body = std::string(kSummonerJson).size();
    EXPECT_THAT(run.Lines("stream"),
                ElementsAre(StreamLine(3, padded.size(), 0, 1, false, 1),
                            // 5, 0 and 3 bytes each come back short with more to come; the rest ends it.
                            StreamLine(4, body, 3, 1, false, 2),
                            // A chunk the body cannot fill ends it at once.
                            StreamLine(1, body, 0, 1, false, 3)))
        << run.Report();
}

TEST(ScenarioFormsTest, AStreamThatFailsOrIsNoJsonFailsTheRequestAndIsDeletedOnce)
{
    struct Case {
        const char* form;
        const char* error;  // after "Error reading streamed response for GET <summoner path>: "
        std::string stream;
    };
    const size_t body = std::string(kSummonerJson).size();
    const Case cases[] = {
        {R"({"failAt": 1})", "Stream read error", StreamLine(1, 0, 0, 1, true, 1)},
        // What was read before the failure is dropped.
        {R"({"chunks": [4], "failAt": 2})", "Stream read error", StreamLine(2, 4, 1, 1, true, 2)},
        {R"({"text": "{\"summonerId\": 21,"})", "Error: ", StreamLine(1, 18, 0, 1, false, 3)},
        {"{}", nullptr, StreamLine(1, body, 0, 1, false, 4)},
    };
    std::string forms;
    for (const Case& c : cases) forms += std::string(forms.empty() ? "" : ", ") + c.form;
    const ScenarioRun run = RunScenarioText(TopChampionsScenario(std::string("{\"GET ") + kSummonerPath +
                                                                     "\": [" + forms + "]}",
                                                                 std::size(cases)));
    ASSERT_TRUE(run.ran) << run.Report();

    const std::vector<std::string> answers = run.Answers(kTopChampions);
    const std::vector<std::string> streams = run.Lines("stream");
    ASSERT_EQ(answers.size(), std::size(cases)) << run.Report();
    ASSERT_EQ(streams.size(), std::size(cases)) << run.Report();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (c.error == nullptr) {
            EXPECT_THAT(answers[i], HasSubstr(kTopChampionsValue)) << c.form;
        } else {
            EXPECT_THAT(answers[i], HasSubstr(std::string("Error reading streamed response for GET ") + kSummonerPath +
                                              ": " + c.error))
                << c.form;
        }
        EXPECT_EQ(streams[i], c.stream) << c.form;
    }
}

TEST(ScenarioFormsTest, TheSizeHintReservesItsLow32BitsOnly)
{
    // 2^32 + 600000: the plugin reserves 600000 bytes, not the whole figure (nor its own cap).
    const std::string streams = std::string("{\"GET ") + kSummonerPath + "\": {\"size\": 4295567296}}";
    const ScenarioRun run = RunScenarioText(TopChampionsScenario(streams, 1));
    ASSERT_TRUE(run.ran) << run.Report();
    ASSERT_TRUE(run.memory.has_value());
    EXPECT_THAT(run.Answers(kTopChampions).at(0), HasSubstr(kTopChampionsValue));
    EXPECT_GE(run.memory->peakBytesInUse, 600000u);
    EXPECT_LT(run.memory->peakBytesInUse, 1u << 20);
}

// The signed-in player with the league service on; other summoners' leagues are asked for
// through the gateway.
std::string GatewayScenario(const std::string& sections, const std::string& steps)
{
    return R"({
      "resources": {
        "/yev-login/v1/session": {"state": "SUCCEEDED", "summonerId": 21, "accountId": 2100},
        "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled": true
      },
      )" + sections + R"(,
      "steps": )" + steps + "}";
}

constexpr char kGoldLeague[] =
    R"({"summonerLeagues": [{"queueType": "RANKED_SOLO_5x5", "tier": "GOLD", "rank": "II", "leagueName": "A"}]})";
constexpr char kGoldAnswer[] = R"("leagueTier":"GOLD")";
constexpr char kLeaguesOf4711[] = "GET /yev-leagues/v1/summoner-leagues/4711";
constexpr char kLeaguesOf4712[] = "GET /yev-leagues/v1/summoner-leagues/4712";

std::string LeaguesFor(const char* payloadOr, const char* more = "")
{
    return std::string(R"("serviceProxy": {"leagues.getAllLeaguesForPlayer": )") + payloadOr + "}" + more;
}

TEST(ScenarioFormsTest, TheGatewaysUuidAndInvokeRepliesReadTheSameWhenStreamedInPieces)
{
    const ScenarioRun run = RunScenarioText(GatewayScenario(
        std::string(R"("serviceProxy": {"leagues.getAllLeaguesForPlayer": {"payload": )") + kGoldLeague + R"(}},
          "lcds": {"playerStatsService.getAggregatedStats": {
            "typeName": "com.vornworks.platform.statistics.AggregatedStats",
            "body": {"key": {"userId": 2100, "gameMode": "CLASSIC"},
                     "lifetimeStatistics": [{"statType": "TOTAL_SESSIONS_PLAYED", "championId": 2, "value": 70}]}}},
          "streams": {"POST /yev-login/v1/service-proxy-uuid-requests": {"chunks": [1, 0, 10]},
                      "POST /yev-login/v1/session/invoke": {"chunks": [0, 7]}})",
        std::string(R"([{"set": ")") + kSummonerPath + R"(", "value": {"summonerId": 21, "accountId": 2100}},
                        {"request": ")" + kLeaguesOf4711 + R"("}, {"request": ")" + kTopChampions + R"("}])"));
    ASSERT_TRUE(run.ran) << run.Report();

    EXPECT_THAT(run.Answers(kLeaguesOf4711).at(0), HasSubstr(kGoldAnswer)) << run.Report();
    EXPECT_THAT(run.Answers(kTopChampions).at(0), HasSubstr(kTopChampionsValue)) << run.Report();
    EXPECT_THAT(run.Lines("stream"),
                ElementsAre(
                    // A uuid of 38 bytes as JSON text: 1, 0 and 10 bytes with more to come, then the rest.
                    R"({"stream":"POST /yev-login/v1/service-proxy-uuid-requests","reads":4,"bytes":38,)"
                    R"("yields":3,"deletes":1,"failed":false,"step":2})",
                    HasSubstr(R"({"stream":"POST /yev-login/v1/session/invoke","reads":3,)")))
        << run.Report();
}

TEST(ScenarioFormsTest, AnAsyncEventIsLoggedAndAMethodAnswerIsKeptForTheRequestOfItsKey)
{
    // The method answer is kept under "service.method"; a uuid request handed out that text as
    // its uuid is answered by it, without an answer of its own.
    const ScenarioRun run = RunScenarioText(GatewayScenario(
        LeaguesFor(R"({"requestUuid": "leagues.getAllLeaguesForPlayer", "deliver": "never"})"),
        std::string(R"([
          {"serviceProxyEvent": {"kind": "async", "serviceName": "leagues", "methodName": "onLeagueUpdated",
                                 "payload": {"x": 1}}},
          {"serviceProxyEvent": {"kind": "method", "serviceName": "leagues", "methodName": "getAllLeaguesForPlayer",
                                 "payload": )") + kGoldLeague + R"(}},
          {"request": ")" + kLeaguesOf4711 + R"("}])"));
    ASSERT_TRUE(run.ran) << run.Report();

    EXPECT_THAT(run.Logs(kError), ElementsAre("yev-leagues: Could not find registered handler for async service "
                                              "proxy event leagues.onLeagueUpdated"))
        << run.Report();
    EXPECT_THAT(run.Answers(kLeaguesOf4711).at(0), HasSubstr(kGoldAnswer)) << run.Report();
    EXPECT_THAT(run.Lines("call"), ElementsAre(HasSubstr(R"("call":"leagues.getAllLeaguesForPlayer","payload":"[4711]")")));
}

TEST(ScenarioFormsTest, AnAnswerThatCameBeforeItsRequestCompletesTheCallAtOnce)
{
    const ScenarioRun run = RunScenarioText(GatewayScenario(
        LeaguesFor(R"({"requestUuid": "early-1", "deliver": "never"})"),
        std::string(R"([
          {"serviceProxyEvent": {"kind": "uuid", "uuid": "early-1", "serviceName": "leagues",
                                 "methodName": "getAllLeaguesForPlayer", "payloadText": ")") +
            R"({\"summonerLeagues\": [{\"queueType\": \"RANKED_SOLO_5x5\", \"tier\": \"GOLD\"}]}"}},
          {"request": ")" + kLeaguesOf4711 + R"("}])"));
    ASSERT_TRUE(run.ran) << run.Report();

    EXPECT_THAT(run.Answers(kLeaguesOf4711).at(0), HasSubstr(kGoldAnswer)) << run.Report();
    EXPECT_THAT(run.Logs(3), ElementsAre("yev-leagues: Preparing service proxy request: leagues.getAllLeaguesForPlayer",
                                         "yev-leagues: Started service proxy request: leagues.getAllLeaguesForPlayer "
                                         "(early-1)",
                                         "yev-leagues: Fulfilled service proxy request: early-1"))
        << run.Report();
}

TEST(ScenarioFormsTest, AUuidHandedOutAgainWhileItsCallWaitsIsRefusedAndAfterItIsAnswered)
{
    struct Case {
        const char* steps;
        const char* second;  // what the second request answers
        std::vector<std::string> errors;
    };
    const std::string together = std::string(R"([{"together": [{"request": ")") + kLeaguesOf4711 +
                                 R"("}, {"request": ")" + kLeaguesOf4712 + R"("}]}])";
    const std::string oneByOne = std::string(R"([{"request": ")") + kLeaguesOf4711 + R"("}, {"request": ")" +
                                 kLeaguesOf4712 + R"("}])";
    const Case cases[] = {
        // The second request starts inside the first one's wait: its uuid is still pending.
        {together.c_str(), "Error requesting league for summoner id: 4712, error: Request already in flight",
         {"yev-leagues: Could not invoke service proxy as request is already in flight",
          "Failed to get leagues: Request already in flight"}},
        // Once the first is answered the uuid is free again.
        {oneByOne.c_str(), R"("leagueTier":"SILVER")", {}},
    };
    for (const Case& c : cases) {
        const ScenarioRun run = RunScenarioText(GatewayScenario(
            std::string(R"("serviceProxy": {"leagues.getAllLeaguesForPlayer": [
              {"payload": )") + kGoldLeague + R"(, "deliver": "yield:3"},
              {"payload": {"summonerLeagues": [{"queueType": "RANKED_SOLO_5x5", "tier": "SILVER"}]},
               "repeatUuid": true, "deliver": "yield:5"}]})",
            c.steps));
        ASSERT_TRUE(run.ran) << run.Report();
        EXPECT_THAT(run.Answers(kLeaguesOf4711).at(0), HasSubstr(kGoldAnswer)) << run.Report();
        EXPECT_THAT(run.Answers(kLeaguesOf4712).at(0), HasSubstr(c.second)) << run.Report();
        EXPECT_EQ(run.Logs(kError), c.errors) << run.Report();
    }
}

}  // namespace
}  // namespace TavHost

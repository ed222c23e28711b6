// The teams-and-tiers example run through the real plugin, as tav-host reports it for programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_run.h"

namespace TavHost {
namespace {

TEST(TeamsExampleTest, ShowsEveryAnswerOfTheThreeEndpoints)
{
    const Testing::ExampleReport report = Testing::RunExample("teams-and-tiers.json");
    // The run has to end well before its lists are compared, so a failed run stops here with its
    // own output.
    ASSERT_EQ(report.exitCode, kExitOk) << report.errors << report.text;
    EXPECT_TRUE(report.failures.empty()) << report.text;
    // Keeps what follows the first space of each call. For a call without a space, find gives
    // npos, and npos + 1 wraps to 0, so the whole text stays.
    const std::vector<std::string> calls = [&] {
        std::vector<std::string> payloads;
        for (const std::string& call : report.calls) {
            payloads.push_back(call.substr(call.find(' ') + 1));
        }
        return payloads;
    }();
    const std::vector<std::string>& statuses = report.statuses;
    const std::vector<std::string>& invokes = report.invokes;

    // Two teams (the second without statistics), two summoners (the second unknown), two tiers
    // requests (the second failing).
    EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "200", "500", "200", "500"})) << report.text;
    const std::string teamId = R"([{"__class":"com.vornworks.team.TeamId","fullId":"TEAM-1"}])";
    // The unknown summoner adds no invoke: the two teams give two each, and the single
    // getAggregatedStats belongs to the summoner who is found.
    EXPECT_EQ(invokes, (std::vector<std::string>{
                           "\"summonerTeamService.findTeamById\" " + teamId,
                           "\"playerStatsService.getTeamAggregatedStats\" " + teamId,
                           "\"summonerTeamService.findTeamById\" " + teamId,
                           "\"playerStatsService.getTeamAggregatedStats\" " + teamId,
                           R"("playerStatsService.getAggregatedStats" [2100,"CLASSIC"])",
                       }))
        << report.text;
    // The payload is a JSON string that holds an array of JSON texts, hence the nested escapes.
    // Both tiers requests reach the server, also the one that then fails.
    EXPECT_EQ(calls, (std::vector<std::string>{R"("[\"[21,4711]\",\"[\\\"RANKED_SOLO_5x5\\\",\\\"RANKED_FLEX_SR\\\"]\"]")",
                                               R"("[\"[21]\",\"[\\\"RANKED_SOLO_5x5\\\"]\"]")"}))
        << report.text;
}

}  // namespace
}  // namespace TavHost

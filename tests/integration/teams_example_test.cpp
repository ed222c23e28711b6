// The teams-and-tiers example run through the real plugin, as tav-host reports it for programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host_demo.h"
#include "host/host_value_json.h"
#include "host/scenario_runner.h"

namespace TavHost {
namespace {

constexpr char kExample[] = YEV_SOURCE_DIR "/examples/teams-and-tiers.json";

std::string ReadAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

std::string Member(const HostValue& line, const char* name)
{
    const Vorn::NativeValue* member = NativeMember(line.Native(), name);
    return member != nullptr ? NativeToJson(*member) : "(absent)";
}

TEST(TeamsExampleTest, ShowsEveryAnswerOfTheThreeEndpoints)
{
    ScenarioCommand command;
    command.scenarioPath = kExample;
    command.pluginPath = YEV_PLUGIN_PATH;
    command.json = true;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = RunScenarioCommand(command, out, err);
    const std::string report = ReadAll(out);
    const std::string errors = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    ASSERT_EQ(code, kExitOk) << errors << report;

    std::vector<std::string> statuses;
    std::vector<std::string> invokes;
    std::vector<std::string> calls;
    size_t start = 0;
    while (start < report.size()) {
        const size_t end = report.find('\n', start);
        HostValue line;
        ASSERT_TRUE(ParseHostValueJson(report.substr(start, end - start), &line)) << report;
        if (NativeMember(line.Native(), "request") != nullptr) {
            statuses.push_back(Member(line, "status"));
        } else if (NativeMember(line.Native(), "invoke") != nullptr) {
            invokes.push_back(Member(line, "invoke") + " " + Member(line, "args"));
        } else if (NativeMember(line.Native(), "call") != nullptr) {
            calls.push_back(Member(line, "payload"));
        } else {
            EXPECT_EQ(NativeMember(line.Native(), "failure"), nullptr) << report;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }

    // Two teams (the second without statistics), two summoners (the second unknown), two tiers
    // requests (the second failing).
    EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "200", "500", "200", "500"})) << report;
    const std::string teamId = R"([{"__class":"com.vornworks.team.TeamId","fullId":"TEAM-1"}])";
    EXPECT_EQ(invokes, (std::vector<std::string>{
                           "\"summonerTeamService.findTeamById\" " + teamId,
                           "\"playerStatsService.getTeamAggregatedStats\" " + teamId,
                           "\"summonerTeamService.findTeamById\" " + teamId,
                           "\"playerStatsService.getTeamAggregatedStats\" " + teamId,
                           R"("playerStatsService.getAggregatedStats" [2100,"CLASSIC"])",
                       }))
        << report;
    EXPECT_EQ(calls, (std::vector<std::string>{R"("[\"[21,4711]\",\"[\\\"RANKED_SOLO_5x5\\\",\\\"RANKED_FLEX_SR\\\"]\"]")",
                                               R"("[\"[21]\",\"[\\\"RANKED_SOLO_5x5\\\"]\"]")"}))
        << report;
}

}  // namespace
}  // namespace TavHost

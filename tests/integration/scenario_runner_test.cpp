// Scenario files run through the real plugin: the example's answers, events and server calls as
// tav-host's JSON lines report them, tokens minted on the run's clock, and the extra steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_demo.h"
#include "host/host_value_json.h"
#include "host/plugin_library.h"
#include "host/scenario.h"
#include "host/scenario_runner.h"
#include "support/native_system.h"
#include "support/read_all.h"

namespace TavHost {
namespace {

constexpr char kExample[] = YEV_SOURCE_DIR "/examples/signed-in.json";
constexpr char kNotificationEvent[] = "OnJsonApiEvent_yev-leagues_v2_notifications";

struct CommandRun {
    int code = -1;
    std::vector<HostValue> lines;
    std::string out;
    std::string err;
};

CommandRun RunJson(ScenarioCommand command)
{
    command.pluginPath = YEV_PLUGIN_PATH;
    command.json = true;
    std::FILE* out = Vorn::Testing::TemporaryFile();
    std::FILE* err = Vorn::Testing::TemporaryFile();
    CommandRun run;
    run.code = RunScenarioCommand(command, out, err);
    run.out = Testing::ReadAll(out);
    run.err = Testing::ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    size_t start = 0;
    while (start < run.out.size()) {
        const size_t end = run.out.find('\n', start);
        const std::string line = run.out.substr(start, end - start);
        HostValue value;
        EXPECT_TRUE(ParseHostValueJson(line, &value)) << "not one JSON object: " << line;
        run.lines.push_back(std::move(value));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return run;
}

std::string Member(const HostValue& line, const char* name)
{
    const Vorn::NativeValue* member = NativeMember(line.Native(), name);
    return member != nullptr ? NativeToJson(*member) : "(absent)";
}

// The lines whose first key is kind, as compact JSON.
std::vector<const HostValue*> LinesOf(const CommandRun& run, const char* kind)
{
    std::vector<const HostValue*> found;
    for (const HostValue& line : run.lines) {
        const Vorn::NativeValue& value = line.Native();
        if (value.kind.Get() != Vorn::NativeKindStructure || value.structure.size.Get() == 0) continue;
        if (std::string(value.structure.data.Get()[0].name.Get()) == kind) found.push_back(&line);
    }
    return found;
}

const HostValue* RequestLine(const CommandRun& run, size_t step)
{
    for (const HostValue& line : run.lines) {
        if (NativeMember(line.Native(), "request") != nullptr && Member(line, "step") == std::to_string(step)) {
            return &line;
        }
    }
    return nullptr;
}

TEST(ScenarioRunnerTest, TheSignedInExampleReportsAnswersEventsAndServerCalls)
{
    ScenarioCommand command;
    command.scenarioPath = kExample;
    const CommandRun run = RunJson(command);
    ASSERT_EQ(run.code, kExitOk) << run.err << run.out;

    const HostValue* list = RequestLine(run, 2);
    ASSERT_NE(list, nullptr) << run.out;
    EXPECT_EQ(Member(*list, "request"), "\"GET /yev-leagues/v2/notifications\"");
    EXPECT_EQ(Member(*list, "status"), "200");
    EXPECT_EQ(Member(*list, "error"), "null");
    EXPECT_EQ(Member(*list, "value"), "[]");

    const HostValue* ack = RequestLine(run, 3);
    ASSERT_NE(ack, nullptr) << run.out;
    EXPECT_EQ(Member(*ack, "status"), "403");
    EXPECT_EQ(Member(*ack, "error"), "\"Unable to delete notification with id 7. Either notification is acknowledged or "
                                     "it is not an acknowledgeable notification\"");
    EXPECT_EQ(Member(*ack, "value"), "null");

    // The first SeasonReward change asks the server for the positions, once.
    const std::vector<const HostValue*> calls = LinesOf(run, "call");
    ASSERT_EQ(calls.size(), 1u) << run.out;
    EXPECT_EQ(Member(*calls[0], "call"), "\"leagues.getMyLeaguePositions\"");
    EXPECT_EQ(Member(*calls[0], "payload"), "\"\"");
    EXPECT_EQ(Member(*calls[0], "step"), "1");
    EXPECT_TRUE(LinesOf(run, "invoke").empty());

    // The list goes out after the refresh and again when the game ends (step 5), not in between.
    std::vector<std::string> publishedAt;
    for (const HostValue* event : LinesOf(run, "event")) {
        if (Member(*event, "event") != std::string("\"") + kNotificationEvent + "\"") continue;
        EXPECT_EQ(Member(*event, "uri"), "\"/yev-leagues/v2/notifications\"");
        EXPECT_EQ(Member(*event, "eventType"), "\"Update\"");
        EXPECT_EQ(Member(*event, "data"), "[]");
        publishedAt.push_back(Member(*event, "step"));
    }
    EXPECT_EQ(publishedAt, (std::vector<std::string>{"1", "5"})) << run.out;

    const std::vector<const HostValue*> shutdown = LinesOf(run, "shutdown");
    ASSERT_EQ(shutdown.size(), 1u);
    EXPECT_EQ(Member(*shutdown[0], "shutdown"), "\"done\"");
    EXPECT_EQ(Member(*shutdown[0], "stillSubscribed"), "[]");
    EXPECT_TRUE(LinesOf(run, "hostError").empty()) << run.out;
    EXPECT_TRUE(LinesOf(run, "failure").empty()) << run.out;
    // Log lines only when asked for.
    EXPECT_TRUE(LinesOf(run, "log").empty());
}

TEST(ScenarioRunnerTest, ExtraStepsRunLastAndStableOutputHidesUuids)
{
    ScenarioCommand command;
    command.scenarioPath = kExample;
    command.stable = true;
    command.run.log = true;
    command.run.extraSteps = {"GET /yev-leagues/v2/notifications"};
    const CommandRun run = RunJson(command);
    ASSERT_EQ(run.code, kExitOk) << run.err << run.out;

    const HostValue* extra = RequestLine(run, 6);
    ASSERT_NE(extra, nullptr) << run.out;
    EXPECT_EQ(Member(*extra, "status"), "200");

    // The service-proxy request's uuid shows in the plugin's log.
    EXPECT_FALSE(LinesOf(run, "log").empty());
    EXPECT_NE(run.out.find("<uuid>"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("00000000-0000-4000-8000-"), std::string::npos) << run.out;
    const std::vector<const HostValue*> memory = LinesOf(run, "memory");
    ASSERT_EQ(memory.size(), 1u);
    EXPECT_EQ(Member(*memory[0], "memory").find_first_of("0123456789"), std::string::npos) << run.out;
}

TEST(ScenarioRunnerTest, TokensAreMintedOnTheRunsClockWhenTheStepRuns)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(R"({
      "resources": {"/yev-test/v1/seeded": {"$jwt": {"expIn": 60}}},
      "steps": [
        {"advance": 100},
        {"set": "/yev-test/v1/later", "value": {"token": {"$jwt": {"expIn": 3600, "sub": "21"}}}}
      ]
    })",
                              &scenario, &error))
        << error;
    ScenarioRunOptions options;
    options.startTime = 1000000000;
    ScenarioRunner runner(scenario, options, nullptr);
    std::string pluginError;
    auto library = PluginLibrary::Open(YEV_PLUGIN_PATH, &pluginError);
    ASSERT_NE(library, nullptr) << pluginError;
    ASSERT_TRUE(runner.Run(library->LoadFunction(&pluginError), "tav-be-yev-leagues.so"))
        << testing::PrintToString(runner.Failures());

    ASSERT_EQ(runner.MintedTokens().size(), 2u);
    const HostValue* seeded = runner.Host().Resources().Find("/yev-test/v1/seeded");
    ASSERT_NE(seeded, nullptr);
    EXPECT_EQ(NativeText(seeded->Native()), runner.MintedTokens()[0]);
    const HostValue* later = runner.Host().Resources().Find("/yev-test/v1/later");
    ASSERT_NE(later, nullptr);
    const Vorn::NativeValue* token = NativeMember(later->Native(), "token");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(NativeText(*token), runner.MintedTokens()[1]);

    // The header segment, decoded: base64url of the JSON the minter wrote.
    const auto header = [](const std::string& minted) { return minted.substr(0, minted.find('.')); };
    // {"alg":"none","typ":"JWT","exp":1000000060} and ...,"exp":1000003700}
    EXPECT_EQ(header(runner.MintedTokens()[0]), "eyJhbGciOiJub25lIiwidHlwIjoiSldUIiwiZXhwIjoxMDAwMDAwMDYwfQ");
    EXPECT_EQ(header(runner.MintedTokens()[1]), "eyJhbGciOiJub25lIiwidHlwIjoiSldUIiwiZXhwIjoxMDAwMDAzNzAwfQ");
}

TEST(ScenarioRunnerTest, AScenarioThatDoesNotReadIsNamedWithItsStep)
{
    const std::string path = testing::TempDir() + "scenario_runner_test_bad.json";
    {
        std::ofstream file(path);
        file << R"({"steps": [{"request": "GET /yev-leagues/v2/notifications"}, {"advance": "soon"}]})";
    }
    ScenarioCommand command;
    command.scenarioPath = path;
    const CommandRun run = RunJson(command);
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_EQ(run.err, "tav-host: " + path + ": step 2: \"advance\" must be a number of seconds, not string\n");
    EXPECT_TRUE(run.out.empty());
    std::remove(path.c_str());
}

}  // namespace
}  // namespace TavHost

namespace TavHost {
namespace {

TEST(ScenarioRunnerMemoryTest, CountersAreReadAfterShutdownAndReportedLast)
{
    ScenarioCommand command;
    command.scenarioPath = kExample;
    command.pluginPath = YEV_PLUGIN_PATH;
    command.json = true;
    std::FILE* out = Vorn::Testing::TemporaryFile();
    std::FILE* err = Vorn::Testing::TemporaryFile();
    ScenarioOutcome outcome;
    const int code = RunScenarioCommand(command, out, err, &outcome);
    const std::string text = Testing::ReadAll(out);
    std::fclose(out);
    std::fclose(err);
    ASSERT_EQ(code, kExitOk) << text;
    ASSERT_TRUE(outcome.memoryAfterShutdown.has_value());

    // The shutdown line, then the memory line holding the figures the caller was handed.
    const size_t shutdown = text.find("{\"shutdown\"");
    const size_t memory = text.find("{\"memory\"");
    ASSERT_NE(shutdown, std::string::npos) << text;
    ASSERT_NE(memory, std::string::npos) << text;
    EXPECT_LT(shutdown, memory) << text;
    HostValue line;
    ASSERT_TRUE(ParseHostValueJson(text.substr(memory, text.find('\n', memory) - memory), &line)) << text;
    const Vorn::MemoryStatisticsRecord& counters = *outcome.memoryAfterShutdown;
    const MemoryInUse inUse = InUse(counters);
    EXPECT_EQ(inUse.bytes, counters.bytesAllocated - counters.bytesFreed);
    EXPECT_GT(counters.allocations, 0u);
    const HostValue figures = [&] {
        HostValue copy;
        std::string problem;
        HostValue::CopyOf(*NativeMember(line.Native(), "memory"), &copy, &problem);
        return copy;
    }();
    EXPECT_EQ(Member(figures, "bytesInUse"), std::to_string(inUse.bytes)) << text;
    EXPECT_EQ(Member(figures, "blocksInUse"), std::to_string(inUse.blocks)) << text;
    EXPECT_EQ(Member(figures, "frees"), std::to_string(counters.frees)) << text;
}

TEST(ScenarioRunnerMemoryTest, InUseIsNeverNegative)
{
    Vorn::MemoryStatisticsRecord counters{};
    counters.bytesAllocated = 10;
    counters.bytesFreed = 30;
    counters.allocations = 1;
    counters.frees = 2;
    EXPECT_EQ(InUse(counters), (MemoryInUse{0, 0}));
    counters.bytesFreed = 4;
    counters.frees = 0;
    EXPECT_EQ(InUse(counters), (MemoryInUse{6, 1}));
}

}  // namespace
}  // namespace TavHost

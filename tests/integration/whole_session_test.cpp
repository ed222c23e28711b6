// Every example scenario runs through the real plugin and its stable report must match the one
// checked in under expected/; the plugin's memory in use after Shutdown must match that of a run
// that only loads, starts and shuts it down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "example_run.h"
#include "host/host_demo.h"
#include "host/scenario_runner.h"
#include "support/native_system.h"

namespace TavHost {
namespace {

constexpr char kRegenerate[] = "scripts/regenerate-expected.sh";

std::filesystem::path ExamplesDir()
{
    return std::filesystem::path(YEV_SOURCE_DIR) / "examples";
}

std::filesystem::path ExpectedDir()
{
    return std::filesystem::path(YEV_SOURCE_DIR) / "tests" / "integration" / "expected";
}

// The examples present when the test binary starts, by file name.
std::vector<std::string> ExampleFiles()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesDir(), error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct SessionRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    ScenarioOutcome outcome;
};

SessionRun RunStable(const std::string& scenarioPath)
{
    ScenarioCommand command;
    command.scenarioPath = scenarioPath;
    command.pluginPath = YEV_PLUGIN_PATH;
    command.stable = true;
    std::FILE* out = Vorn::Testing::TemporaryFile();
    std::FILE* err = Vorn::Testing::TemporaryFile();
    SessionRun run;
    run.exitCode = RunScenarioCommand(command, out, err, &run.outcome);
    run.out = Testing::ReadAll(out);
    run.err = Testing::ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The first differing stretch of the two texts, with a little context, in unified style.
std::string FirstDifferences(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> want = Lines(expected);
    const std::vector<std::string> got = Lines(actual);
    size_t first = 0;
    while (first < want.size() && first < got.size() && want[first] == got[first]) ++first;
    // The common tail, so that one changed line shows as one.
    size_t tail = 0;
    while (tail < want.size() - first && tail < got.size() - first &&
           want[want.size() - 1 - tail] == got[got.size() - 1 - tail]) {
        ++tail;
    }
    constexpr size_t kContext = 3;
    constexpr size_t kMaxShown = 20;
    const size_t from = first > kContext ? first - kContext : 0;
    std::ostringstream diff;
    diff << "@@ line " << first + 1 << " @@\n";
    for (size_t i = from; i < first; ++i) diff << "  " << want[i] << "\n";
    const size_t wantEnd = want.size() - tail;
    const size_t gotEnd = got.size() - tail;
    for (size_t i = first; i < wantEnd && i < first + kMaxShown; ++i) diff << "- " << want[i] << "\n";
    if (wantEnd - first > kMaxShown) diff << "- ... " << wantEnd - first - kMaxShown << " more\n";
    for (size_t i = first; i < gotEnd && i < first + kMaxShown; ++i) diff << "+ " << got[i] << "\n";
    if (gotEnd - first > kMaxShown) diff << "+ ... " << gotEnd - first - kMaxShown << " more\n";
    for (size_t i = gotEnd; i < got.size() && i < gotEnd + kContext; ++i) diff << "  " << got[i] << "\n";
    return diff.str();
}

TEST(WholeSessionDiffTest, ShowsTheChangedLineBetweenContext)
{
    const std::string diff = FirstDifferences("a\nb\nc\nd\ne\n", "a\nb\nX\nd\ne\n");
    EXPECT_EQ(diff, "@@ line 3 @@\n  a\n  b\n- c\n+ X\n  d\n  e\n");
}

TEST(WholeSessionDiffTest, ShowsLinesThatAreMissingOrAddedAtTheEnd)
{
    EXPECT_EQ(FirstDifferences("a\nb\n", "a\n"), "@@ line 2 @@\n  a\n- b\n");
    EXPECT_EQ(FirstDifferences("a\n", "a\nb\n"), "@@ line 2 @@\n  a\n+ b\n");
}

class WholeSessionTest : public testing::TestWithParam<std::string> {};

SessionRun RunBaseline()
{
    // One file per process: ctest runs the tests side by side.
    const std::filesystem::path empty =
        std::filesystem::path(testing::TempDir()) / ("whole-session-baseline-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream file(empty);
        file << "{\"steps\": []}\n";
    }
    SessionRun run = RunStable(empty.string());
    std::filesystem::remove(empty);
    return run;
}

std::string Shown(const MemoryInUse& inUse)
{
    return std::to_string(inUse.bytes) + " bytes in " + std::to_string(inUse.blocks) + " blocks";
}

TEST_P(WholeSessionTest, ReportMatchesTheExpectedOneAndNoMemoryIsLeftAfterShutdown)
{
    const std::string name = GetParam();
    const std::filesystem::path expectedPath = ExpectedDir() / (std::filesystem::path(name).stem().string() + ".txt");

    // Load, start and shut down only, before and after the example: the page pool is
    // process-wide and keeps its bookkeeping once first used, so the run after the example is
    // the one whose figure the example must match; the one before shows what that state costs.
    const SessionRun before = RunBaseline();
    ASSERT_EQ(before.exitCode, kExitOk) << before.err << before.out;
    const SessionRun run = RunStable((ExamplesDir() / name).string());
    EXPECT_EQ(run.exitCode, kExitOk) << run.err << run.out;
    const SessionRun baseline = RunBaseline();
    ASSERT_EQ(baseline.exitCode, kExitOk) << baseline.err << baseline.out;

    std::ifstream file(expectedPath);
    ASSERT_TRUE(file.good()) << "no expected report " << expectedPath << "; write it with " << kRegenerate;
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(run.out == expected) << "the report of " << name << " differs from " << expectedPath
                                     << " (- expected, + now):\n"
                                     << FirstDifferences(expected, run.out)
                                     << "if the change is intended, regenerate with: " << kRegenerate;

    ASSERT_TRUE(before.outcome.memoryAfterShutdown.has_value()) << before.out;
    ASSERT_TRUE(run.outcome.memoryAfterShutdown.has_value()) << run.out;
    ASSERT_TRUE(baseline.outcome.memoryAfterShutdown.has_value()) << baseline.out;
    const MemoryInUse first = InUse(*before.outcome.memoryAfterShutdown);
    const MemoryInUse after = InUse(*run.outcome.memoryAfterShutdown);
    const MemoryInUse expectedInUse = InUse(*baseline.outcome.memoryAfterShutdown);
    EXPECT_EQ(after, expectedInUse) << "in use after the example's Shutdown: " << Shown(after)
                                    << "; after a run with no steps: " << Shown(expectedInUse)
                                    << " (before the example: " << Shown(first) << ")";
}

// Test names may hold letters, digits and underscores only.
std::string TestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, WholeSessionTest, testing::ValuesIn(ExampleFiles()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WholeSessionTest);

}  // namespace
}  // namespace TavHost

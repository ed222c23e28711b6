// The scenario format's document, examples/README.md, against the readers and the plugin: each
// object's table lists exactly the keys its reader takes, and every example scenario in it runs
// through tav-host without a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_demo.h"
#include "host/scenario.h"
#include "host/scenario_runner.h"
#include "support/read_all.h"

namespace TavHost {
namespace {

std::string Document()
{
    std::ifstream file(std::string(YEV_SOURCE_DIR) + "/examples/README.md", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The first cells, "| `key` |", of the table rows in the section under "### <heading>".
std::set<std::string> DocumentedKeys(const std::vector<std::string>& lines, const std::string& heading, bool* found)
{
    std::set<std::string> keys;
    *found = false;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.rfind("#", 0) == 0) {
            inside = line == "### " + heading;
            *found = *found || inside;
            continue;
        }
        if (!inside || line.rfind("| `", 0) != 0) continue;
        const size_t end = line.find("` |");
        if (end != std::string::npos) keys.insert(line.substr(3, end - 3));
    }
    return keys;
}

TEST(ScenarioDocumentTest, EachObjectsTableListsExactlyTheKeysItsReaderTakes)
{
    const std::vector<std::string> lines = Lines(Document());
    ASSERT_FALSE(lines.empty());
    for (const ScenarioKeySet* keys : AcceptedScenarioKeys()) {
        bool found = false;
        const std::set<std::string> documented = DocumentedKeys(lines, keys->object, &found);
        EXPECT_TRUE(found) << "no section \"### " << keys->object << "\"";
        const std::set<std::string> accepted(keys->keys.begin(), keys->keys.end());
        EXPECT_EQ(documented, accepted) << "the table of " << keys->object;
    }
}

// The fenced JSON blocks of the document.
std::vector<std::string> ExampleScenarios(const std::string& text)
{
    std::vector<std::string> blocks;
    const std::string open = "```json\n";
    size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        const size_t start = at + open.size();
        const size_t end = text.find("```", start);
        if (end == std::string::npos) break;
        blocks.push_back(text.substr(start, end - start));
        at = end + 3;
    }
    return blocks;
}

TEST(ScenarioDocumentTest, EveryExampleScenarioRunsThroughTavHost)
{
    const std::vector<std::string> scenarios = ExampleScenarios(Document());
    ASSERT_FALSE(scenarios.empty());
    // Beside the plugin: each build has its own directory.
    const std::filesystem::path directory = std::filesystem::path(YEV_PLUGIN_PATH).parent_path();
    for (size_t i = 0; i < scenarios.size(); ++i) {
        const std::filesystem::path path = directory / ("scenario-document-" + std::to_string(i + 1) + ".json");
        {
            std::ofstream file(path, std::ios::binary);
            file << scenarios[i];
        }
        ScenarioCommand command;
        command.scenarioPath = path.string();
        command.pluginPath = YEV_PLUGIN_PATH;
        command.json = true;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_NE(out, nullptr);
        ASSERT_NE(err, nullptr);
        const int code = RunScenarioCommand(command, out, err);
        const std::string report = Testing::ReadAll(out);
        const std::string errors = Testing::ReadAll(err);
        std::fclose(out);
        std::fclose(err);
        std::filesystem::remove(path);
        EXPECT_EQ(code, kExitOk) << "example " << i + 1 << ":\n" << scenarios[i] << "\n" << errors << report;
        EXPECT_THAT(report, testing::HasSubstr(R"({"shutdown":"done")")) << "example " << i + 1;
    }
}

}  // namespace
}  // namespace TavHost

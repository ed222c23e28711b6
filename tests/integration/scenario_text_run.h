// Runs a scenario written in a test through the real plugin, as tav-host does, and keeps the
// report's lines and what the host saw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_value.h"
#include "host/plugin_library.h"
#include "host/scenario.h"
#include "host/scenario_runner.h"

namespace TavHost::Testing {

struct ScenarioRun {
    bool ran = false;
    std::vector<std::string> failures;
    // Every report line as compact JSON, in order.
    std::vector<std::string> lines;
    std::vector<LogLine> logs;
    std::optional<Vorn::MemoryStatisticsRecord> memory;

    // The lines whose first key is `kind`, as compact JSON.
    std::vector<std::string> Lines(std::string_view kind) const
    {
        const std::string start = "{\"" + std::string(kind) + "\":";
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.compare(0, start.size(), start) == 0) found.push_back(line);
        }
        return found;
    }
    // The request lines of that "METHOD URL", in the order they were answered.
    std::vector<std::string> Answers(std::string_view request) const
    {
        const std::string key = "\"request\":\"" + std::string(request) + "\"";
        std::vector<std::string> found;
        for (const std::string& line : Lines("step")) {
            if (line.find(key) != std::string::npos) found.push_back(line);
        }
        return found;
    }
    // The log texts at that level (0 OKAY to 3 ALWAYS), in order.
    std::vector<std::string> Logs(int32_t level) const
    {
        std::vector<std::string> texts;
        for (const LogLine& line : logs) {
            if (line.level == level) texts.push_back(line.text);
        }
        return texts;
    }
    std::string Report() const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        for (const std::string& failure : failures) text += "failure: " + failure + "\n";
        return text;
    }
};

inline ScenarioRun RunScenarioText(std::string_view text)
{
    ScenarioRun run;
    Scenario scenario;
    std::string error;
    if (!ParseScenario(text, &scenario, &error)) {
        ADD_FAILURE() << error << "\n" << text;
        return run;
    }
    Vorn::PluginLoadFunction load = nullptr;
    const std::unique_ptr<PluginLibrary> library = PluginLibrary::OpenWithLoad(YEV_PLUGIN_PATH, &load, &error);
    if (library == nullptr) {
        ADD_FAILURE() << error;
        return run;
    }
    ScenarioRunOptions options;
    options.log = true;
    ScenarioRunner runner(scenario, options,
                          [&run](const Vorn::NativeValue& line) { run.lines.push_back(NativeToJson(line)); });
    run.ran = runner.Run(load, "tav-be-yev-leagues.so");
    run.failures = runner.Failures();
    run.logs = runner.Host().LogLines();
    run.memory = runner.MemoryAfterShutdown();
    return run;
}

}  // namespace TavHost::Testing

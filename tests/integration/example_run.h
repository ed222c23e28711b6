// Runs an example scenario through the real plugin as `tav-host --json` does and hands back the
// report's lines, sorted by kind, for the example tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host_demo.h"
#include "host/host_value.h"
#include "host/host_value_json.h"
#include "host/scenario_runner.h"
#include "support/native_system.h"
#include "support/read_all.h"

namespace TavHost::Testing {

struct ExampleReport {
    int exitCode = -1;
    std::string text;      // the whole report, for failure messages
    std::string errors;    // what went to stderr
    std::vector<std::string> statuses;  // of each request, in order
    std::vector<std::string> invokes;   // "destination.method" args
    std::vector<std::string> calls;     // "service.method" payload
    std::vector<HostValue> requests;    // the request lines themselves
    std::vector<std::string> events;    // "name uri eventType"
    std::vector<std::string> failures;  // failure and hostError lines
};

inline std::string Member(const HostValue& line, const char* name)
{
    const Vorn::NativeValue* member = NativeMember(line.Native(), name);
    return member != nullptr ? NativeToJson(*member) : "(absent)";
}

inline bool Has(const HostValue& line, const char* name)
{
    return NativeMember(line.Native(), name) != nullptr;
}

inline ExampleReport RunExample(const std::string& name)
{
    ScenarioCommand command;
    command.scenarioPath = std::string(YEV_SOURCE_DIR) + "/examples/" + name;
    command.pluginPath = YEV_PLUGIN_PATH;
    command.json = true;
    std::FILE* out = Vorn::Testing::TemporaryFile();
    std::FILE* err = Vorn::Testing::TemporaryFile();
    ExampleReport report;
    report.exitCode = RunScenarioCommand(command, out, err);
    report.text = ReadAll(out);
    report.errors = ReadAll(err);
    std::fclose(out);
    std::fclose(err);

    size_t start = 0;
    while (start < report.text.size()) {
        const size_t end = report.text.find('\n', start);
        HostValue line;
        EXPECT_TRUE(ParseHostValueJson(report.text.substr(start, end - start), &line)) << report.text;
        if (Has(line, "request")) {
            report.statuses.push_back(Member(line, "status"));
            report.requests.push_back(std::move(line));
        } else if (Has(line, "invoke")) {
            report.invokes.push_back(Member(line, "invoke") + " " + Member(line, "args"));
        } else if (Has(line, "call")) {
            report.calls.push_back(Member(line, "call") + " " + Member(line, "payload"));
        } else if (Has(line, "event")) {
            report.events.push_back(Member(line, "event") + " " + Member(line, "uri") + " " + Member(line, "eventType"));
        } else if (Has(line, "failure") || Has(line, "hostError")) {
            report.failures.push_back(report.text.substr(start, end - start));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return report;
}

}  // namespace TavHost::Testing

// Runs a scenario with a loaded plugin: the simulated host with its login gateway and game
// server, the resources seeded, the plugin loaded and started, each step run to idle, then
// Shutdown and the memory counters read after it. What happens goes out as report lines as it
// happens.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/game_server.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "host/scenario.h"
#include "host/token_minter.h"
#include "records/host_records.h"

namespace TavHost {

struct ScenarioRunOptions {
    // Over the scenario's own; neither: 18.0.0.
    std::optional<CoreVersion> coreVersion;
    // Report the plugin's log lines.
    bool log = false;
    // Echo the plugin's log to stderr as it arrives.
    bool echoLog = false;
    // Pass request URLs unchanged instead of as path and named arguments.
    bool raw = false;
    // "METHOD URL" each, run after the scenario's steps.
    std::vector<std::string> extraSteps;
    // Wall-clock seconds at the start of the run, the base of minted tokens; unset: the real time.
    std::optional<double> startTime;
};

// Each line is a structure whose first member names its kind:
//   {"start": bool, "plugin", "coreVersion", "step": 0}
//   {"step": N, "request": "GET /x", "status", "error": text or null, "value"}
//   {"step": N, "set" | "delete" | "lcdsMessage" | "advance": ...}  ("found" for delete)
//   {"step": N, "serviceProxyEvent": kind, "name": "service.method", "uuid"}
//   {"step": N, "together": count}, then the lines of its steps as they start and answer
//   {"event", "uri", "eventType", "data", "step"}      events the plugin sent
//   {"call": "service.method", "payload", "step"}     service-proxy calls it made
//   {"invoke": "destination.method", "args", "step"}  LCDS calls it made
//   {"job", "delay", "step"}                          jobs it scheduled
//   {"stream": "METHOD url", "reads", "bytes", "yields", "deletes", "failed", "step"}  streamed replies
//   {"log", "level", "step"}                          with ScenarioRunOptions::log
//   {"hostError", "step"}, {"failure", "step"}, {"shutdown", "stillSubscribed"},
//   {"memory": {"bytesInUse", "blocksInUse", then the plugin's six counters}}  read after Shutdown
// Within a step: the step's own line, then calls, invokes, events, streams, jobs, logs and host
// errors.
using ReportSink = std::function<void(const Vorn::NativeValue& line)>;

// The plugin's allocations still live, from its process-wide counters.
struct MemoryInUse {
    uint64_t bytes = 0;
    uint64_t blocks = 0;
    bool operator==(const MemoryInUse&) const = default;
};

MemoryInUse InUse(const Vorn::MemoryStatisticsRecord& counters);

class ScenarioRunner {
public:
    // The scenario must outlive the runner; a null sink reports nothing.
    ScenarioRunner(const Scenario& scenario, ScenarioRunOptions options, ReportSink sink);
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // The whole run. False when it did not go through: the scripts did not load, the plugin did
    // not load or start, a step's work never settled, or the host recorded an error.
    bool Run(Vorn::PluginLoadFunction load, const std::string& pluginName);

    // Messages of what went wrong, in order.
    const std::vector<std::string>& Failures() const { return failures_; }
    const std::vector<std::string>& MintedTokens() const { return minter_.Minted(); }
    const PluginHost& Host() const { return host_; }
    // The counters read after Shutdown through the callback copied before it, with no plugin
    // object; unset when the plugin was never loaded.
    const std::optional<Vorn::MemoryStatisticsRecord>& MemoryAfterShutdown() const { return memoryAfterShutdown_; }

private:
    struct Cursor {
        size_t events = 0;
        size_t calls = 0;
        size_t invokes = 0;
        size_t jobs = 0;
        size_t logs = 0;
        size_t errors = 0;
        size_t streams = 0;
    };

    bool Prepare();
    bool RunStep(const ScenarioStep& step, size_t number, PluginSession& session);
    // Reports the step and does what it does, without running the rounds it sets going.
    void StartStep(const ScenarioStep& step, size_t number, PluginSession& session);
    // Lines for what the host recorded since the last call.
    void ReportRecords(size_t step);
    void Fail(size_t step, std::string message);
    void Emit(std::vector<HostValue::Member> members);

    const Scenario& scenario_;
    ScenarioRunOptions options_;
    ReportSink sink_;
    double startTime_ = 0;
    PluginHost host_;
    GameServer server_;
    LoginGateway gateway_;
    StreamScripts streams_;
    TokenMinter minter_;
    Cursor cursor_;
    std::vector<std::string> failures_;
    std::optional<Vorn::MemoryStatisticsRecord> memoryAfterShutdown_;
};

struct ScenarioCommand {
    std::string scenarioPath;
    std::string pluginPath;
    bool json = false;
    bool stable = false;
    ScenarioRunOptions run;
};

// What a command's run left behind, for callers that check more than the report.
struct ScenarioOutcome {
    std::optional<Vorn::MemoryStatisticsRecord> memoryAfterShutdown;
};

// What tav-host does with a scenario: read it, open the plugin, run, print the report to out and
// failures to err. Returns tav-host's exit code; outcome, when given, is filled too.
int RunScenarioCommand(const ScenarioCommand& command, std::FILE* out, std::FILE* err,
                       ScenarioOutcome* outcome = nullptr);

}  // namespace TavHost

// tav-host: loads the plugin into the simulated host and reports what the host saw, or runs a
// scenario file with it.
#include <cstdio>
#include <string>

#include "host/host_demo.h"
#include "host/scenario_runner.h"

namespace {

TavHost::ScenarioCommand ScenarioCommandFor(const TavHost::DemoOptions& options)
{
    TavHost::ScenarioCommand command;
    command.scenarioPath = options.scenarioPath;
    command.pluginPath = options.pluginPath;
    command.json = options.json;
    command.stable = options.stable;
    command.run.log = options.log;
    command.run.echoLog = options.echoLog;
    command.run.raw = options.rawRequests;
    if (options.coreVersionGiven) command.run.coreVersion = options.coreVersion;
    command.run.extraSteps = options.requests;
    command.run.extraSteps.insert(command.run.extraSteps.end(), options.steps.begin(), options.steps.end());
    return command;
}

}  // namespace

int main(int argc, char** argv)
{
    TavHost::DemoOptions options;
    std::string error;
    if (!TavHost::ParseDemoArguments(argc, argv, YEV_DEFAULT_PLUGIN, &options, &error)) {
        std::fprintf(stderr, "tav-host: %s\n", error.c_str());
        TavHost::PrintDemoUsage(stderr);
        return TavHost::kExitUsage;
    }
    if (options.help) {
        TavHost::PrintDemoUsage(stdout);
        return TavHost::kExitOk;
    }
    if (!options.scenarioPath.empty()) {
        // The scenario's own core version holds unless the command line names one.
        return TavHost::RunScenarioCommand(ScenarioCommandFor(options), stdout, stderr);
    }
    return TavHost::RunDemo(options, stdout, stderr);
}

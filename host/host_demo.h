// What tav-host does without a scenario: load a plugin into the simulated host, start it, print
// what the host saw, and shut it down; and its command line. Kept out of main so tests can run it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/plugin_session.h"

namespace TavHost {

struct DemoOptions {
    std::string pluginPath;
    CoreVersion coreVersion;
    bool coreVersionGiven = false;  // --core-version was on the command line
    bool echoLog = false;
    bool help = false;
    // "METHOD URL" each, called in order once the plugin has started.
    std::vector<std::string> requests;
    // Pass the request URLs unchanged, query included, instead of as path and named arguments.
    bool rawRequests = false;

    // A scenario file to run instead; the options below go with it.
    std::string scenarioPath;
    bool json = false;    // one JSON object per line
    bool log = false;     // the plugin's log lines in the report
    bool stable = false;  // what varies from run to run replaced by placeholders
    // "METHOD URL" each, run after the scenario's steps (--request adds to these too).
    std::vector<std::string> steps;
};

// Exit codes of tav-host.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the plugin could not be loaded or broke the host's rules
inline constexpr int kExitUsage = 2;

// Reads tav-host's arguments (argv[0] is the program); false with a message on a usage error.
bool ParseDemoArguments(int argc, const char* const* argv, const std::string& defaultPlugin, DemoOptions* options,
                        std::string* error);
void PrintDemoUsage(std::FILE* out);

// Runs the whole demo, printing the report to out and errors to err; returns the exit code.
int RunDemo(const DemoOptions& options, std::FILE* out, std::FILE* err);

}  // namespace TavHost

#include "host/host_demo.h"

#include <cinttypes>
#include <memory>
#include <utility>

#include "host/plugin_host.h"
#include "host/plugin_library.h"
#include "host/registration_reader.h"
#include "host/scenario.h"
#include "host/scenario_report.h"

namespace TavHost {

namespace {

std::string FileName(const std::string& path)
{
    // Windows paths may use either separator.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The PRIu64 macros supply the right printf length for 64-bit counters on each platform; a fixed
// %lu would be wrong where long has 32 bits.
void PrintCounters(std::FILE* out, const char* title, const Vorn::MemoryStatisticsRecord& record)
{
    std::fprintf(out, "%s:\n", title);
    std::fprintf(out, "  peak in use: %" PRIu64 " bytes in %" PRIu64 " blocks\n", record.peakBytesInUse,
                 record.blocksInUseAtPeak);
    std::fprintf(out, "  allocated:   %" PRIu64 " bytes in %" PRIu64 " allocations\n", record.bytesAllocated,
                 record.allocations);
    std::fprintf(out, "  freed:       %" PRIu64 " bytes in %" PRIu64 " frees\n", record.bytesFreed, record.frees);
}

// Prints the host's records as they stand at the time of the call, so it belongs after the
// requests and the host rounds they cause. Each heading appears even without entries, with
// "(none)" under it, which keeps an empty section apart from one that was not printed.
void PrintWhatTheHostSaw(std::FILE* out, const PluginHost& host)
{
    std::fprintf(out, "subscriptions:\n");
    if (host.Subscribes().empty()) std::fprintf(out, "  (none)\n");
    for (const SubscribeRecord& subscribe : host.Subscribes()) {
        std::fprintf(out, "  %s flag %" PRIu32 "%s\n", subscribe.eventName.c_str(), subscribe.flag,
                     subscribe.replaced ? " (replaced)" : "");
    }
    std::fprintf(out, "requests:\n");
    if (host.Requests().empty()) std::fprintf(out, "  (none)\n");
    for (const RequestRecord& request : host.Requests()) {
        std::fprintf(out, "  %s %s -> status %" PRIu32 "%s%s\n", MethodText(request.method, "").c_str(),
                     request.url.c_str(), request.status, request.error ? ", error: " : "",
                     request.error ? request.error->c_str() : "");
    }
    std::fprintf(out, "events sent:\n");
    if (host.SentEvents().empty()) std::fprintf(out, "  (none)\n");
    for (const SentEvent& event : host.SentEvents()) {
        // The event's value is shown as JSON on the same line as its name, built from the host's
        // own record of what it sent.
        std::fprintf(out, "  %s %s\n", event.name.c_str(), NativeToJson(event.value.Native()).c_str());
    }
    std::fprintf(out, "jobs scheduled:\n");
    if (host.ScheduledJobs().empty()) std::fprintf(out, "  (none)\n");
    for (const ScheduleRecord& job : host.ScheduledJobs()) {
        std::fprintf(out, "  %s after %.3f s\n", job.name.c_str(), job.delaySeconds);
    }
    std::fprintf(out, "log:\n");
    if (host.LogLines().empty()) std::fprintf(out, "  (none)\n");
    for (const LogLine& line : host.LogLines()) {
        std::fprintf(out, "  %s| ", LogLevelWord(line.level));
        // The text comes from the plugin and goes out through fputs, so a percent sign in it is
        // not read as a format.
        std::fputs(line.text.c_str(), out);
        std::fputc('\n', out);
    }
}

// False with a message when the record cannot be read.
bool PrintRegistration(std::FILE* out, const PluginSession& session, std::string* error)
{
    std::vector<std::string> events;
    // The session's own finding about the record comes first; when it has one, neither the event
    // names nor the endpoints are looked at.
    if (!session.RegistrationError().empty()) {
        *error = session.RegistrationError();
        return false;
    }
    // The session must have a registration here, as the pointer is dereferenced; RunDemo tests it
    // for null before the call. Reading comes before the first print, so a record that fails
    // leaves no half-printed list.
    if (!ReadEventNames(*session.Registration(), &events, error)) return false;
    const std::vector<EndpointInfo>& endpoints = session.Endpoints();
    std::fprintf(out, "endpoints:\n");
    if (endpoints.empty()) std::fprintf(out, "  (none)\n");
    for (const EndpointInfo& endpoint : endpoints) {
        std::fprintf(out, "  %s %s (%s)\n", MethodText(endpoint.method, endpoint.methodText).c_str(),
                     endpoint.path.c_str(), endpoint.name.c_str());
    }
    std::fprintf(out, "events:\n");
    if (events.empty()) std::fprintf(out, "  (none)\n");
    for (const std::string& event : events) std::fprintf(out, "  %s\n", event.c_str());
    return true;
}



// Sends the requests in command-line order, and only RunDemo's check of `started` keeps them from
// a plugin that did not start.
void RunRequests(std::FILE* out, const DemoOptions& options, PluginHost& host, PluginSession& session)
{
    if (options.requests.empty()) return;
    std::fprintf(out, "answers:\n");
    for (const std::string& line : options.requests) {
        std::string method;
        std::string url;
        // The result is not tested because ParseDemoArguments accepts a --request only after the
        // same function has split it. Options filled in another way must keep to that form.
        ParseRequestLine(line, &method, &url);
        EndpointCallOptions call;
        call.raw = options.rawRequests;
        call.methodText = method;
        const HostResponse response = session.CallEndpoint(MethodCode(method), url, call);
        // Runs what the request left queued before the next one is sent, so the work of one
        // request does not mix with the next.
        host.RunUntilIdle();
        std::fprintf(out, "  %s %s -> %" PRIu32, method.c_str(), url.c_str(), response.ShownStatus());
        if (response.error) {
            std::fputs(", error: ", out);
            std::fputs(response.error->c_str(), out);
        }
        std::fputc('\n', out);
        // The body is printed only for a success; otherwise the status and the error text, if
        // there is one, are all that is shown.
        if (response.Succeeded()) PrintIndented(out, NativeToIndentedJson(response.value.Native()), "    ");
    }
}

// GET, POST, ...: upper-case letters only, so a second file name is never taken for one.
bool IsMethodWord(const std::string& word)
{
    if (word.empty()) return false;
    for (const char c : word) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

}  // namespace

void PrintDemoUsage(std::FILE* out)
{
    std::fputs(
        "usage: tav-host [--plugin PATH] [--core-version X.Y.Z] [--echo-log]\n"
        "                [--request \"METHOD URL\"]... [--raw]\n"
        "       tav-host [--plugin PATH] [--json] [--log] [--stable] [--core-version X.Y.Z]\n"
        "                [--echo-log] [--raw] SCENARIO [--step \"METHOD URL\"]... [METHOD URL]...\n"
        "  Without a scenario: loads the plugin into the simulated host, starts it, calls its\n"
        "  endpoints with the requests given, prints the answers and what the host saw, and\n"
        "  shuts it down.\n"
        "  With a scenario file: sets up the host as it says, runs its steps (requests, resource\n"
        "  changes, server messages, time advances), then each --step or METHOD URL pair in\n"
        "  order, and reports every answer with its status, the events the plugin sent, the\n"
        "  server calls it made, and its memory in use after Shutdown.\n"
        "  A query on a URL becomes named arguments; --raw passes the URLs unchanged.\n"
        "  --json      one JSON object per line instead of the report for people\n"
        "  --log       the plugin's log lines in the report too\n"
        "  --stable    uuids, minted tokens, job delays and memory figures as placeholders,\n"
        "              the scenario by its file name only, the plugin without its file suffix\n"
        "  --echo-log  the plugin's log to stderr as it arrives\n",
        out);
}

// Works on a local copy and writes `options` only at the end, so on false the caller's options are
// unchanged and `error` holds the reason. For `s.json GET /a --step "POST /b"` the scenario is
// s.json and the steps are "GET /a" and "POST /b", in the order of the command line.
bool ParseDemoArguments(int argc, const char* const* argv, const std::string& defaultPlugin, DemoOptions* options,
                        std::string* error)
{
    DemoOptions parsed;
    parsed.pluginPath = defaultPlugin;
    std::string pendingMethod;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
        } else if (argument == "--echo-log") {
            parsed.echoLog = true;
        } else if (argument == "--raw") {
            parsed.rawRequests = true;
        } else if (argument == "--json") {
            parsed.json = true;
        } else if (argument == "--log") {
            parsed.log = true;
        } else if (argument == "--stable") {
            parsed.stable = true;
        } else if (argument == "--plugin" || argument == "--core-version" || argument == "--request" ||
                   argument == "--step") {
            if (i + 1 >= argc) {
                *error = argument + " needs a value";
                return false;
            }
            // Taking the value moves `i` past it, so the loop does not read it again as an
            // argument of its own.
            const std::string value = argv[++i];
            std::string method;
            std::string url;
            if (argument == "--plugin") {
                parsed.pluginPath = value;
            } else if (argument == "--request" || argument == "--step") {
                // The split parts are thrown away; the call only checks the form. The whole line
                // is stored and split again when it is used.
                if (!ParseRequestLine(value, &method, &url)) {
                    *error = argument + " takes \"METHOD URL\", not '" + value + "'";
                    return false;
                }
                (argument == "--step" ? parsed.steps : parsed.requests).push_back(value);
            } else if (!ParseCoreVersion(value, &parsed.coreVersion)) {
                *error = "--core-version takes X.Y.Z with three numbers, not '" + value + "'";
                return false;
            }
            // Four options share this branch, so the old value is kept: a --plugin after
            // --core-version must not clear the flag. It also tells a version given on the command
            // line from an equal default.
            parsed.coreVersionGiven = parsed.coreVersionGiven || argument == "--core-version";
        } else if (!argument.empty() && argument[0] != '-') {
            // The method word came just before, perhaps with options in between, so this argument
            // is its URL. It is tested first, or the URL would be taken for a second scenario.
            if (!pendingMethod.empty()) {
                parsed.steps.push_back(pendingMethod + " " + argument);
                pendingMethod.clear();
                continue;
            }
            // After the scenario, METHOD URL as two words is one more step.
            if (!parsed.scenarioPath.empty() && IsMethodWord(argument)) {
                // Reached only once a scenario is known. In `GET /a` without one, "GET" itself
                // becomes the scenario path and "/a" is then refused as a second scenario.
                pendingMethod = argument;
                continue;
            }
            if (!parsed.scenarioPath.empty()) {
                *error = "one scenario at a time, not both '" + parsed.scenarioPath + "' and '" + argument + "'";
                return false;
            }
            parsed.scenarioPath = argument;
        } else {
            *error = "unknown argument '" + argument + "'";
            return false;
        }
    }
    // Only the end of the arguments shows that no URL follows, as in `s.json GET`.
    if (!pendingMethod.empty()) {
        *error = "the request " + pendingMethod + " needs a URL after it";
        return false;
    }
    if (parsed.scenarioPath.empty()) {
        // Checked after the loop because the scenario may come after these options. The first one
        // set in this order is named: --log with --json complains about --json.
        for (const auto& [set, name] : {std::pair{parsed.json, "--json"}, std::pair{parsed.log, "--log"},
                                        std::pair{parsed.stable, "--stable"},
                                        std::pair{!parsed.steps.empty(), "--step"}}) {
            if (set && !parsed.help) {
                *error = std::string(name) + " goes with a scenario file";
                return false;
            }
        }
    }
    // A default plugin from the caller satisfies this too; --help needs neither a plugin nor a
    // scenario.
    if (parsed.pluginPath.empty() && !parsed.help) {
        *error = "no plugin given (--plugin PATH)";
        return false;
    }
    *options = parsed;
    return true;
}

// Returns kExitOk only if the plugin started, shut down and left no errors with the host. A
// library that does not open or a failed load ends the run early.
int RunDemo(const DemoOptions& options, std::FILE* out, std::FILE* err)
{
    std::string error;
    Vorn::PluginLoadFunction load = nullptr;
    // `load` points into this library, so the library is declared before the host and the session.
    // Locals are destroyed in reverse order, which keeps the plugin's code loaded until both are
    // gone.
    const std::unique_ptr<PluginLibrary> library = PluginLibrary::OpenWithLoad(options.pluginPath, &load, &error);
    if (library == nullptr) {
        std::fprintf(err, "tav-host: %s\n", error.c_str());
        return kExitFailed;
    }

    HostOptions hostOptions;
    hostOptions.echoLog = options.echoLog;
    PluginHost host(hostOptions);
    PluginSession session(host, load, FileName(options.pluginPath));

    std::fprintf(out, "plugin: %s\n", options.pluginPath.c_str());
    std::fprintf(out, "core version: %s\n", FormatCoreVersion(options.coreVersion).c_str());
    // The plugin ends the process on a version it refuses; what was printed must be out by then.
    std::fflush(out);
    // Comes before all other session calls, since the version written back, the short name and the
    // registration are results of loading.
    if (!session.Load(options.coreVersion, &error)) {
        std::fprintf(err, "tav-host: loading %s failed: %s\n", options.pluginPath.c_str(), error.c_str());
        return kExitFailed;
    }
    std::fprintf(out, "version written back: %s\n", FormatCoreVersion(session.WrittenVersion()).c_str());
    std::fprintf(out, "short name: %s\n", session.ShortName().c_str());
    // A plugin without a registration is no failure here; it is still started and shut down.
    if (session.Registration() == nullptr) {
        std::fprintf(out, "registration: none\n");
    } else {
        const RegistrationCounts counts = session.Counts();
        std::fprintf(out, "registration: %" PRIu32 " functions, %" PRIu32 " types, %" PRIu32 " events\n",
                     counts.functions, counts.types, counts.events);
        // An unreadable record does not stop the run: it is reported to the host, and the plugin
        // is started all the same.
        if (!PrintRegistration(out, session, &error)) {
            host.ReportError("the registration record is inconsistent: " + error);
        }
    }

    // Start runs plugin code, and buffered output would be lost if that code ended the process.
    std::fflush(out);
    bool started = false;
    session.Start(&started);
    std::fprintf(out, "start: %s\n", started ? "true" : "false");
    // Lets work that Start queued finish first, so the requests meet a plugin that has settled.
    // This happens even when the start failed.
    host.RunUntilIdle();
    if (started) RunRequests(out, options, host, session);
    PrintWhatTheHostSaw(out, host);

    Vorn::MemoryStatisticsRecord counters{};
    if (session.ReadMemoryCounters(&counters)) PrintCounters(out, "memory counters", counters);

    Vorn::MemoryStatisticsRecord beforeShutdown{};
    // Read before Shutdown but printed after it, so the figures show what the plugin still held
    // when it was told to stop.
    const bool haveBefore = session.ReadMemoryCounters(&beforeShutdown);
    const bool shutDown = session.Shutdown();
    std::fprintf(out, "shutdown: %s\n", shutDown ? "done" : "refused");
    // A refused shutdown prints neither list, because what is still subscribed then says nothing
    // about the plugin's cleanup.
    if (shutDown) {
        std::fprintf(out, "unsubscribed:\n");
        if (host.Unsubscribes().empty()) std::fprintf(out, "  (none)\n");
        for (const UnsubscribeRecord& unsubscribe : host.Unsubscribes()) {
            std::fprintf(out, "  %s%s\n", unsubscribe.eventName.c_str(), unsubscribe.found ? "" : " (not subscribed)");
        }
        for (const std::string& left : session.LeftoverSubscriptions()) {
            std::fprintf(out, "still subscribed at shutdown: %s\n", left.c_str());
        }
    }
    if (haveBefore) PrintCounters(out, "memory counters just before shutdown", beforeShutdown);

    // Tested last, so that errors recorded at any stage, including shutdown, are listed. One is
    // enough to fail a run that otherwise went through.
    if (!host.Errors().empty()) {
        std::fprintf(err, "tav-host: the host recorded %zu errors:\n", host.Errors().size());
        for (const std::string& message : host.Errors()) {
            std::fputs("  ", err);
            std::fputs(message.c_str(), err);
            std::fputc('\n', err);
        }
        return kExitFailed;
    }
    return started && shutDown ? kExitOk : kExitFailed;
}

}  // namespace TavHost

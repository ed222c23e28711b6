#include "host/scenario_runner.h"

#include <ctime>
#include <memory>
#include <utility>

#include "host/endpoint_request.h"
#include "host/host_demo.h"
#include "host/host_response.h"
#include "host/plugin_library.h"
#include "host/registration_reader.h"
#include "host/scenario_report.h"

namespace TavHost {

namespace {

HostValue Number(size_t value)
{
    return HostValue::Unsigned(value);
}

HostValue TextOrNull(const std::optional<std::string>& text)
{
    return text ? HostValue::String(*text) : HostValue();
}

// A missing member gives an empty value, so an event line has its uri and eventType members even
// when the event itself lacks them.
HostValue MemberCopy(const Vorn::NativeValue& value, const char* name)
{
    const Vorn::NativeValue* member = NativeMember(value, name);
    HostValue copy;
    std::string problem;
    if (member != nullptr) HostValue::CopyOf(*member, &copy, &problem);
    return copy;
}

// The level as a word, without the padding the host's log lines have.
std::string LevelWord(int32_t level)
{
    std::string word = LogLevelWord(level);
    // For a word of nothing but spaces the search gives npos, and erase then clears the whole
    // word.
    word.erase(0, word.find_first_not_of(' '));
    return word;
}

std::string FileName(const std::string& path)
{
    // Windows paths may use either separator.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

HostOptions HostOptionsFor(const ScenarioRunOptions& options)
{
    HostOptions host;
    host.echoLog = options.echoLog;
    return host;
}

double WallClockNow()
{
    return static_cast<double>(std::time(nullptr));
}

}  // namespace

// Bytes and blocks are clamped separately: 100 bytes allocated and 120 freed give 0 bytes, while 5
// allocations and 3 frees still give 2 blocks.
MemoryInUse InUse(const Vorn::MemoryStatisticsRecord& counters)
{
    // Counters that ran backwards would show as a huge figure; clamp to none instead.
    MemoryInUse inUse;
    inUse.bytes = counters.bytesAllocated >= counters.bytesFreed ? counters.bytesAllocated - counters.bytesFreed : 0;
    inUse.blocks = counters.allocations >= counters.frees ? counters.allocations - counters.frees : 0;
    return inUse;
}

// The start time is read from the member options_, as the parameter has been moved from by then.
// The minter's clock is the start time plus the host's own time: a start of 1000 and a host time
// of 3600 read as 4600. The lambda holds this, so the runner must not be copied or moved while its
// minter is in use.
ScenarioRunner::ScenarioRunner(const Scenario& scenario, ScenarioRunOptions options, ReportSink sink)
    : scenario_(scenario),
      options_(std::move(options)),
      sink_(std::move(sink)),
      startTime_(options_.startTime.value_or(WallClockNow())),
      host_(HostOptionsFor(options_)),
      gateway_(host_, server_),
      minter_([this] { return startTime_ + host_.Now(); })
{
}

// The first member passed in names the line's kind for ScenarioReport, so its place matters. The
// sink gets a reference into a local value, good only during the call; a sink that wants to keep
// the line must copy it.
void ScenarioRunner::Emit(std::vector<HostValue::Member> members)
{
    const HostValue line = HostValue::Structure(std::move(members));
    if (sink_) sink_(line.Native());
}

// Failures before the first step are given step 0. The message is copied into the line before it
// is moved into the list.
void ScenarioRunner::Fail(size_t step, std::string message)
{
    Emit({{"failure", HostValue::String(message)}, {"step", Number(step)}});
    failures_.push_back(std::move(message));
}

void ScenarioRunner::ReportRecords(size_t step)
{
    const auto& calls = gateway_.ServiceProxyCalls();
    for (; cursor_.calls < calls.size(); ++cursor_.calls) {
        const ServiceProxyCall& call = calls[cursor_.calls];
        Emit({{"call", HostValue::String(call.service + "." + call.method)},
              {"payload", HostValue::String(call.payload)},
              {"step", Number(step)}});
    }
    const auto& invokes = gateway_.LcdsCalls();
    for (; cursor_.invokes < invokes.size(); ++cursor_.invokes) {
        const LcdsCall& call = invokes[cursor_.invokes];
        Emit({{"invoke", HostValue::String(call.destination + "." + call.method)},
              {"args", call.arguments.Clone()},
              {"step", Number(step)}});
    }
    const auto& events = host_.SentEvents();
    for (; cursor_.events < events.size(); ++cursor_.events) {
        const SentEvent& event = events[cursor_.events];
        const Vorn::NativeValue& value = event.value.Native();
        const bool resourceShaped = value.kind.Get() == Vorn::NativeKindStructure;
        Emit({{"event", HostValue::String(event.name)},
              {"uri", MemberCopy(value, "uri")},
              {"eventType", MemberCopy(value, "eventType")},
              // An event of another shape is shown whole.
              {"data", resourceShaped ? MemberCopy(value, "data") : event.value.Clone()},
              {"step", Number(step)}});
    }
    const auto& jobs = host_.ScheduledJobs();
    for (; cursor_.jobs < jobs.size(); ++cursor_.jobs) {
        const ScheduleRecord& job = jobs[cursor_.jobs];
        Emit({{"job", HostValue::String(job.name)},
              {"delay", HostValue::Float(job.delaySeconds)},
              {"step", Number(step)}});
    }
    const auto& logs = host_.LogLines();
    for (; cursor_.logs < logs.size(); ++cursor_.logs) {
        if (!options_.log) continue;
        const LogLine& line = logs[cursor_.logs];
        Emit({{"log", HostValue::String(line.text)},
              {"level", HostValue::String(LevelWord(line.level))},
              {"step", Number(step)}});
    }
    const auto& streams = host_.Streams();
    for (; cursor_.streams < streams.size(); ++cursor_.streams) {
        const StreamRecord& stream = streams[cursor_.streams];
        Emit({{"stream", HostValue::String(stream.request)},
              {"reads", Number(stream.reads)},
              {"bytes", Number(stream.bytes)},
              {"yields", Number(stream.yields)},
              {"deletes", Number(stream.deletes)},
              {"failed", HostValue::Bool(stream.failed)},
              {"step", Number(step)}});
    }
    const auto& errors = host_.Errors();
    for (; cursor_.errors < errors.size(); ++cursor_.errors) {
        Emit({{"hostError", HostValue::String(errors[cursor_.errors])}, {"step", Number(step)}});
    }
}

bool ScenarioRunner::Prepare()
{
    for (const auto& [path, value] : scenario_.resources) host_.SeedResource(path, minter_.Expand(value.Native()));
    // Answers are turned into their JSON text when loaded, so their tokens are minted now.
    std::string error;
    if (scenario_.serviceProxy.Kind() != Vorn::NativeKindEmpty &&
        !server_.LoadServiceProxyScripts(minter_.Expand(scenario_.serviceProxy.Native()).Native(), &error)) {
        Fail(0, error);
        return false;
    }
    if (scenario_.lcds.Kind() != Vorn::NativeKindEmpty &&
        !server_.LoadLcdsScripts(minter_.Expand(scenario_.lcds.Native()).Native(), &error)) {
        Fail(0, error);
        return false;
    }
    if (scenario_.streams.Kind() != Vorn::NativeKindEmpty && !streams_.Load(scenario_.streams.Native(), &error)) {
        Fail(0, error);
        return false;
    }
    // An error answer has no body to stream, and uses no form.
    host_.SetAnswerHook([this](const HostCall& call, HostAnswer& answer) {
        if (!answer.error) answer.stream = streams_.Next(call.method, call.path);
    });
    return true;
}

void ScenarioRunner::StartStep(const ScenarioStep& step, size_t number, PluginSession& session)
{
    switch (step.kind) {
        case ScenarioStep::Kind::Request: {
            EndpointCallOptions call;
            call.raw = options_.raw;
            call.methodText = step.method;
            const HostResponse response = session.CallEndpoint(MethodCode(step.method), step.url, call);
            // The answer is complete when the call returns; what it set going runs afterwards.
            Emit({{"step", Number(number)},
                  {"request", HostValue::String(step.method + " " + step.url)},
                  {"status", HostValue::Unsigned(response.ShownStatus())},
                  {"error", TextOrNull(response.error)},
                  {"value", response.Succeeded() ? response.value.Clone() : HostValue()}});
            break;
        }
        case ScenarioStep::Kind::Set:
            Emit({{"step", Number(number)}, {"set", HostValue::String(step.path)}});
            host_.SetResource(step.path, minter_.Expand(step.value.Native()));
            break;
        case ScenarioStep::Kind::Delete: {
            const bool found = host_.DeleteResource(step.path);
            Emit({{"step", Number(number)},
                  {"delete", HostValue::String(step.path)},
                  {"found", HostValue::Bool(found)}});
            break;
        }
        case ScenarioStep::Kind::LcdsMessage:
            Emit({{"step", Number(number)}, {"lcdsMessage", HostValue::String(step.typeName)}});
            host_.PushLcdsMessage(step.typeName, minter_.Expand(step.value.Native()), step.clientId, step.subtopic);
            break;
        case ScenarioStep::Kind::ServiceProxyEvent: {
            ServiceProxyEvent event = step.event;
            event.payload = step.payloadText ? *step.payloadText
                            : step.value.Kind() == Vorn::NativeKindEmpty
                                ? std::string()
                                : NativeToJson(minter_.Expand(step.value.Native()).Native());
            Emit({{"step", Number(number)},
                  {"serviceProxyEvent", HostValue::String(EventKindName(step.eventKind))},
                  {"name", HostValue::String(event.serviceName + "." + event.methodName)},
                  {"uuid", HostValue::String(event.uuid)}});
            switch (step.eventKind) {
                case ScenarioStep::EventKind::Uuid:
                    gateway_.PostUuidEvent(session.Handle(), event);
                    break;
                case ScenarioStep::EventKind::Method:
                    gateway_.PostMethodEvent(session.Handle(), event);
                    break;
                case ScenarioStep::EventKind::Async:
                    gateway_.PostAsyncEvent(session.Handle(), event);
                    break;
            }
            break;
        }
        case ScenarioStep::Kind::Together:
            Emit({{"step", Number(number)}, {"together", Number(step.together.size())}});
            // Each starts from a host task of one round: a request that waits lets the ones after
            // it start inside its wait.
            for (const ScenarioStep& inner : step.together) {
                host_.PostTask([this, &inner, number, &session] { StartStep(inner, number, session); });
            }
            break;
        case ScenarioStep::Kind::Advance:
            Emit({{"step", Number(number)}, {"advance", HostValue::Float(step.seconds)}});
            break;
    }
}

bool ScenarioRunner::RunStep(const ScenarioStep& step, size_t number, PluginSession& session)
{
    const std::string name = "step " + std::to_string(number) + " (" + DescribeStep(step) + ")";
    StartStep(step, number, session);
    const bool settled = step.kind == ScenarioStep::Kind::Advance ? host_.Advance(step.seconds) : host_.RunUntilIdle();
    ReportRecords(number);
    if (!settled) {
        Fail(number, name + ": the host's work did not settle within " +
                         std::to_string(host_.Options().maxRoundsUntilIdle) + " rounds");
    }
    return settled;
}

// Only a failure to prepare or to load returns early. Once the plugin is loaded, a failed start, a
// bad extra step or an unsettled step just skips the remaining steps, and the shutdown and its
// report still follow.
bool ScenarioRunner::Run(Vorn::PluginLoadFunction load, const std::string& pluginName)
{
    if (!Prepare()) return false;

    // The version in the options wins over the one in the scenario; a default CoreVersion serves
    // when neither gives one.
    const CoreVersion core = options_.coreVersion.value_or(scenario_.coreVersion.value_or(CoreVersion{}));
    PluginSession session(host_, load, pluginName);
    std::string error;
    if (!session.Load(core, &error)) {
        // What the host recorded while loading is shown first, as it may hold the cause of the
        // failure.
        ReportRecords(0);
        Fail(0, "loading the plugin failed: " + error);
        return false;
    }
    bool started = false;
    session.Start(&started);
    // Start-up work is finished before the start line goes out, and its records follow that line
    // under step 0.
    const bool settled = host_.RunUntilIdle();
    Emit({{"start", HostValue::Bool(started)},
          {"plugin", HostValue::String(pluginName)},
          {"coreVersion", HostValue::String(FormatCoreVersion(core))},
          {"step", Number(0)}});
    ReportRecords(0);
    if (!started) Fail(0, "the plugin did not start");
    if (!settled) Fail(0, "start-up: the host's work did not settle");

    bool ran = started && settled;
    std::vector<ScenarioStep> extra;
    for (const std::string& line : options_.extraSteps) {
        ScenarioStep step;
        // Extra steps are parsed before any step runs, so one malformed line also keeps the
        // scenario's own steps from running.
        if (!ParseRequestLine(line, &step.method, &step.url)) {
            Fail(0, "an extra step must be \"METHOD URL\", not '" + line + "'");
            ran = false;
            break;
        }
        extra.push_back(std::move(step));
    }
    size_t number = 0;
    for (const ScenarioStep& step : scenario_.steps) {
        if (!ran) break;
        ran = RunStep(step, ++number, session);
    }
    // Extra steps continue the scenario's numbering: with three steps in the file, the first extra
    // one is step 4.
    number = scenario_.steps.size();
    for (const ScenarioStep& step : extra) {
        if (!ran) break;
        ran = RunStep(step, ++number, session);
    }

    // The counters are process-wide, so they can be read once the plugin object is gone; the
    // callback record itself goes with it, hence the copy.
    const Vorn::PluginCallbacks* callbacks = session.Record().callbacks;
    // Null when the plugin gave no callback record; the memory line is then left out.
    const auto readCounters = callbacks != nullptr ? callbacks->GetMemoryCounters : nullptr;
    const bool shutDown = session.Shutdown();
    std::vector<HostValue> left;
    // Asked for after Shutdown, so the list holds what the plugin had not unsubscribed by then.
    // Leftovers are reported but do not fail the run here.
    for (const std::string& name : session.LeftoverSubscriptions()) left.push_back(HostValue::String(name));
    Emit({{"shutdown", HostValue::String(shutDown ? "done" : "refused")},
          {"stillSubscribed", HostValue::Collection(std::move(left))}});
    ReportRecords(number);
    if (!shutDown) Fail(number, "the plugin's Shutdown was refused");

    if (readCounters != nullptr) {
        Vorn::MemoryStatisticsRecord counters{};
        readCounters(nullptr, &counters);
        // Keeps the counters as read, while the line below also gives the clamped differences.
        memoryAfterShutdown_ = counters;
        const MemoryInUse inUse = InUse(counters);
        Emit({{"memory", HostValue::Structure({
                             {"bytesInUse", HostValue::Unsigned(inUse.bytes)},
                             {"blocksInUse", HostValue::Unsigned(inUse.blocks)},
                             {"peakBytesInUse", HostValue::Unsigned(counters.peakBytesInUse)},
                             {"blocksInUseAtPeak", HostValue::Unsigned(counters.blocksInUseAtPeak)},
                             {"bytesAllocated", HostValue::Unsigned(counters.bytesAllocated)},
                             {"allocations", HostValue::Unsigned(counters.allocations)},
                             {"bytesFreed", HostValue::Unsigned(counters.bytesFreed)},
                             {"frees", HostValue::Unsigned(counters.frees)},
                         })}});
    }

    // ReportRecords has already emitted each error as a line of its own, so this summary goes
    // straight into the list and not through Fail. It makes a run fail even when every step
    // settled.
    if (!host_.Errors().empty()) {
        failures_.push_back("the host recorded " + std::to_string(host_.Errors().size()) + " errors");
    }
    return failures_.empty();
}

// The report goes to out and the reasons for a failure to err. If the scenario cannot be read or
// the library cannot be opened, outcome is left as it was; after a run it is filled whether the
// run passed or not.
int RunScenarioCommand(const ScenarioCommand& command, std::FILE* out, std::FILE* err, ScenarioOutcome* outcome)
{
    Scenario scenario;
    std::string error;
    if (!ReadScenarioFile(command.scenarioPath, &scenario, &error)) {
        std::fprintf(err, "tav-host: %s\n", error.c_str());
        return kExitFailed;
    }
    Vorn::PluginLoadFunction load = nullptr;
    // Declared before the runner and so destroyed after it, which keeps the library object alive
    // for as long as the runner exists.
    const std::unique_ptr<PluginLibrary> library = PluginLibrary::OpenWithLoad(command.pluginPath, &load, &error);
    if (library == nullptr) {
        std::fprintf(err, "tav-host: %s\n", error.c_str());
        return kExitFailed;
    }

    // The runner wants its sink when it is built, and the report wants the runner's token list, so
    // neither can come first complete. The sink captures this pointer by reference and sees the
    // report once it is set, which must happen before Run.
    ScenarioReport* reportPointer = nullptr;
    ScenarioRunner runner(scenario, command.run, [&reportPointer](const Vorn::NativeValue& line) {
        if (reportPointer != nullptr) reportPointer->Print(line);
    });
    // The report gets the address of the runner's list, not a copy, so tokens minted during the
    // run are hidden as well.
    ScenarioReport report(out, ReportOptions{command.json, command.stable}, &runner.MintedTokens());
    reportPointer = &report;
    // Where the scenario lies differs between machines; its name does not.
    if (!command.json) {
        std::fprintf(out, "scenario: %s\n",
                     (command.stable ? FileName(command.scenarioPath) : command.scenarioPath).c_str());
    }
    // The plugin runs inside this process and may end it, so the heading is written out
    // beforehand.
    std::fflush(out);

    const bool ran = runner.Run(load, FileName(command.pluginPath));
    if (outcome != nullptr) outcome->memoryAfterShutdown = runner.MemoryAfterShutdown();
    if (ran) return kExitOk;
    for (const std::string& failure : runner.Failures()) std::fprintf(err, "tav-host: %s\n", failure.c_str());
    return kExitFailed;
}

}  // namespace TavHost

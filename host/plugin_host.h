// The simulated plugin host: one single-threaded event loop behind the host function table.
// Events and jobs are delivered in rounds (never inside the call that created them), waits and
// logs are recorded, and requests are routed to handlers that stand in for other plugins.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/endpoint_request.h"
#include "host/endpoint_table.h"
#include "host/host_response.h"
#include "host/host_value.h"
#include "host/resource_store.h"
#include "host/streamed_reply.h"
#include "records/host_records.h"

namespace TavHost {

struct HostOptions {
    // Echo every plugin log line to stderr as it arrives.
    bool echoLog = false;
    // A contract violation (a call after Shutdown, a bad wait nesting, ...) ends the process.
    // Off: it is recorded in Errors() and printed to stderr.
    bool abortOnViolation = false;
    // Consecutive Yields in which nothing at all happened before the host declares the plugin stuck:
    // nothing can change any more, so waiting longer would hang.
    size_t maxIdleYields = 1000;
    // Rounds that RunUntilIdle runs before it gives up.
    size_t maxRoundsUntilIdle = 10000;
    // Rounds nested inside plugin calls inside rounds.
    size_t maxRoundNesting = 64;
    // Plugin requests that the host passes on to plugin endpoints, nested inside each other.
    size_t maxForwardNesting = 16;
    // Run a job from inside the ScheduleJob that hands it over, whatever its delay: a plugin must
    // cope with that re-entrancy.
    bool runJobsAtOnce = false;
};

// One request a plugin made, as a handler sees it; valid only during the handler call.
struct HostCall {
    uint32_t method = 0;
    std::string methodText;  // for method 8
    std::string url;
    std::string path;           // url up to '?'
    std::string query;          // after the first '?', empty when there is none
    uint32_t pluginHandle = 0;  // the handle of the plugin whose table was called
    const Vorn::HostRequest* request = nullptr;

    size_t ArgumentCount() const;
    // Null past the end.
    const Vorn::NativeValue* Argument(size_t index) const;
    // Empty for a positional argument.
    std::string ArgumentName(size_t index) const;
};

// What a handler answers; the host turns it into the HostReply and keeps its buffers until the
// plugin calls the reply's release function.
struct HostAnswer {
    HostValue value;
    std::optional<std::string> error;
    uint32_t status = 0;
    // Set: the body goes out as a stream of this form (the value as JSON text unless the form
    // has its own text), not as the reply's value.
    std::optional<StreamForm> stream;

    static HostAnswer Value(HostValue value, uint32_t status = 0);
    static HostAnswer Error(std::string text, uint32_t status);
};

using HostRouteHandler = std::function<HostAnswer(const HostCall& call)>;

enum class RouteMatch { Exact, Prefix };

// Host-wide records, in call order.
struct SubscribeRecord {
    std::string eventName;
    uint32_t pluginHandle = 0;
    uint32_t flag = 0;
    bool replaced = false;  // an earlier subscription of the same (name, handle) was replaced
};
struct UnsubscribeRecord {
    std::string eventName;
    uint32_t pluginHandle = 0;
    bool found = false;
};
struct SentEvent {
    std::string name;
    HostValue value;
    uint32_t flags = 0;
    uint32_t pluginHandle = 0;
};
struct ScheduleRecord {
    std::string name;
    double delaySeconds = 0;
    uint32_t flag = 0;
    double due = 0;
};
struct LogLine {
    int32_t level = 0;
    std::string text;
    uint32_t pluginHandle = 0;
};
struct RequestRecord {
    uint32_t method = 0;
    std::string url;
    size_t argumentCount = 0;
    std::optional<std::string> error;
    uint32_t status = 0;
};
struct WaitRecord {
    std::string label;
    bool begin = true;  // false: the EndWait of that label
};

// The six-character word the host prints before a log line of that level.
const char* LogLevelWord(int32_t level);

class PluginHost {
public:
    enum class PluginState { Registered, Started, ShutDown };

    explicit PluginHost(HostOptions options = {});
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    const HostOptions& Options() const { return options_; }
    HostOptions& MutableOptions() { return options_; }

    // --- Plugins
    // A new plugin slot with its own HostApi (and function table, so every host function knows
    // its caller). The HostApi stays valid as long as the host.
    uint32_t AddPlugin(std::string name);
    Vorn::HostApi* Api(uint32_t pluginHandle);
    PluginState State(uint32_t pluginHandle) const;
    const std::string& PluginName(uint32_t pluginHandle) const;
    void SetState(uint32_t pluginHandle, PluginState state);
    // Drops the plugin's subscriptions and pending jobs after its Shutdown; returns the names of
    // the subscriptions it left behind.
    std::vector<std::string> DiscardPluginWork(uint32_t pluginHandle);

    // Every call into a plugin goes through here: it is refused (and reported) once the plugin
    // is shut down, and the host knows which plugin callbacks are on the stack.
    bool CallIntoPlugin(uint32_t pluginHandle, const char* what, const std::function<void()>& call);
    // Plugin callbacks on the stack right now, all plugins together.
    int PluginCallDepth() const { return pluginCallDepth_; }

    // --- Rounds and time
    // Runs one round: the events and host tasks queued before the round began, in order, then
    // the jobs due at its start. Returns whether anything ran.
    bool RunRound();
    bool HasPendingWork() const;
    // Runs rounds until nothing is pending; false (and an error) when the bound ran out.
    bool RunUntilIdle();
    // Moves the virtual clock forward, stopping at each job's due time to run until idle.
    bool Advance(double seconds);
    double Now() const { return now_; }

    // --- Events
    // Queues an event for the subscribers of its name; delivered in the next round.
    void PostEvent(std::string name, HostValue value, uint32_t flags = 0);
    // Delivers at once to the current subscribers (the host may do so inside a plugin's Request).
    void DeliverEvent(const std::string& name, const HostValue& value, uint32_t flags = 0);
    // The same for one plugin's subscription of that name only: answers meant for their caller.
    void PostEventTo(uint32_t pluginHandle, std::string name, HostValue value, uint32_t flags = 0);
    void DeliverEventTo(uint32_t pluginHandle, const std::string& name, const HostValue& value, uint32_t flags = 0);
    // Queues host work for the next round.
    void PostTask(std::function<void()> task);
    // Called at each Yield that found nothing to run, with the count of such Yields in a row; it
    // answers whether it queued work (then the Yield is not idle). The stand-in for what the
    // other plugins do when a wait goes on too long, such as timing out a request.
    using IdleYieldHandler = std::function<bool(size_t idleYields)>;
    void SetIdleYieldHandler(IdleYieldHandler handler) { idleYieldHandler_ = std::move(handler); }
    bool IsSubscribed(const std::string& eventName, uint32_t pluginHandle) const;
    size_t SubscriptionCount() const { return subscriptions_.size(); }

    // --- Requests
    // A handler for (method, path); method 0 accepts every method. An exact route wins over
    // prefix routes, the longest prefix over shorter ones.
    void AddRoute(uint32_t method, std::string path, RouteMatch match, HostRouteHandler handler);
    // Sees every answer to a plugin's request before it goes into the reply, and may change it
    // (a scenario streams some of them).
    using AnswerHook = std::function<void(const HostCall& call, HostAnswer& answer)>;
    void SetAnswerHook(AnswerHook hook) { answerHook_ = std::move(hook); }

    // --- Resources of the simulated plugins and server pushes
    // A GET of the path answers the value from now on; the resource event (Create when the path
    // held none, Update otherwise) goes to its subscribers in the next round.
    void SetResource(const std::string& path, HostValue value);
    // The same without an event: the state a scenario starts from, which a plugin reads when it
    // starts observing (an event as well would reach it as a second Create).
    void SeedResource(const std::string& path, HostValue value);
    // A GET of the path answers 404 from now on; a Delete event with empty data goes out in the
    // next round. False, and no event, when the path held nothing.
    bool DeleteResource(const std::string& path);
    const ResourceStore& Resources() const { return resources_; }
    // A message of the game server for the subscribers of its class, in the next round.
    void PushLcdsMessage(const std::string& typeName, HostValue body, const std::string& clientId = "",
                         const std::string& subtopic = "");

    // Replies filled by the host whose release function has not run yet.
    size_t OutstandingReplies() const { return outstandingReplies_.size(); }

    // --- Endpoints of loaded plugins
    // What the plugin's registration record lists; dropped at its Shutdown. A plugin's own
    // Request for a path that no simulated plugin serves goes to these endpoints.
    void SetEndpoints(uint32_t pluginHandle, std::vector<EndpointInfo> endpoints);
    const std::vector<EndpointInfo>& Endpoints(uint32_t pluginHandle) const { return endpoints_.Of(pluginHandle); }
    // Calls the endpoint of a started plugin that fits the method and the URL's path. Without
    // one the host answers itself: 404, or 405 when the path fits an endpoint of another method.
    HostResponse CallEndpoint(uint32_t method, std::string_view url, const EndpointCallOptions& options = {});
    // The same among one plugin's endpoints only.
    HostResponse CallEndpointOf(uint32_t pluginHandle, uint32_t method, std::string_view url,
                                const EndpointCallOptions& options = {});

    // --- What the host saw
    const std::vector<SubscribeRecord>& Subscribes() const { return subscribes_; }
    const std::vector<UnsubscribeRecord>& Unsubscribes() const { return unsubscribes_; }
    const std::vector<SentEvent>& SentEvents() const { return sentEvents_; }
    const std::vector<ScheduleRecord>& ScheduledJobs() const { return scheduled_; }
    const std::vector<std::string>& JobRuns() const { return jobRuns_; }
    const std::vector<LogLine>& LogLines() const { return logLines_; }
    const std::vector<RequestRecord>& Requests() const { return requests_; }
    const std::vector<WaitRecord>& Waits() const { return waits_; }
    // Streamed replies, in the order they were filled; each is complete once the plugin deleted
    // its stream or released the reply.
    const std::vector<StreamRecord>& Streams() const { return streamRecords_; }
    const std::vector<std::string>& WaitStack() const { return waitStack_; }
    size_t YieldCount() const { return yieldCount_; }
    size_t PendingJobCount() const { return jobs_.size(); }
    // Contract violations and host failures, in order.
    const std::vector<std::string>& Errors() const { return errors_; }

    // Records a violation: printed to stderr, and fatal when abortOnViolation is set.
    void ReportError(std::string message);
    // Ends the process with the message (a wait that can never finish, runaway nesting).
    [[noreturn]] void Fatal(const std::string& message);

    // The host functions, reached from the table through HostFunctionThunks.
    void OnRequest(uint32_t caller, Vorn::HostReply* reply, const Vorn::HostRequest* request);
    void OnFunction1(uint32_t caller, uint32_t first, uint32_t second);
    void OnSendEvent(uint32_t caller, const Vorn::HostEvent* event);
    void OnSubscribe(uint32_t caller, const char* eventName, uint32_t pluginHandle, Vorn::HostEventFunction callback,
                     void* context, uint32_t flag);
    void OnUnsubscribe(uint32_t caller, const char* eventName, uint32_t pluginHandle);
    void OnScheduleJob(uint32_t caller, const char* name, Vorn::HostJobFunction callback, void* context,
                       double delaySeconds, uint32_t flag);
    void OnYield(uint32_t caller);
    void OnBeginWait(uint32_t caller, const char* label, uint32_t zero);
    void OnEndWait(uint32_t caller);
    void OnLog(uint32_t caller, int32_t level, const char* message);
    void OnReleaseReply(Vorn::HostReply* reply);
    // For the stream callbacks, with the context of an open stream.
    bool OnStreamRead(void* context, char* buffer, uint32_t* size, bool* more);
    void OnStreamDelete(void* context);

    // The slot behind a table pointer; the table is the slot's first member.
    struct PluginSlot;
    static PluginSlot* SlotFromTable(const Vorn::HostFunctionTable* table);

private:
    struct Subscription {
        Vorn::HostEventFunction callback = nullptr;
        void* context = nullptr;
        uint32_t flag = 0;
        uint32_t owner = 0;  // the plugin whose table was called
    };
    struct QueuedWork {
        uint64_t sequence = 0;
        // An event delivery when task is empty.
        std::string eventName;
        HostValue value;
        uint32_t flags = 0;
        std::optional<uint32_t> target;  // none: every subscriber of the name
        std::function<void()> task;
    };
    struct Job {
        std::string name;
        Vorn::HostJobFunction callback = nullptr;
        void* context = nullptr;
        uint32_t pluginHandle = 0;
    };
    // Jobs in (due time, sequence) order.
    using JobKey = std::pair<double, uint64_t>;
    struct OutstandingReply {
        HostValue value;
        std::string error;
        void* stream = nullptr;  // the reply's stream, while it is open
    };
    struct OpenStream {
        StreamedBody body;
        size_t record = 0;  // into streamRecords_
        size_t yieldsAtStart = 0;
    };
    struct Route {
        uint32_t method = 0;
        std::string path;
        RouteMatch match = RouteMatch::Exact;
        HostRouteHandler handler;
    };

    // Checks that the calling plugin may use host functions; false after its Shutdown.
    bool CheckCaller(uint32_t caller, const char* function);
    const Route* FindRoute(uint32_t method, const std::string& path) const;
    HostAnswer Answer(const HostCall& call);
    HostResponse CallEndpointIn(std::optional<uint32_t> onlyPlugin, uint32_t method, std::string_view url,
                                const EndpointCallOptions& options);
    // A plugin's request passed on, unchanged, to the endpoint that fits it.
    HostAnswer ForwardToEndpoint(const HostCall& call, const EndpointLookup& lookup);
    void FillReply(Vorn::HostReply* reply, HostAnswer answer, std::string requestLine);
    // Puts the answer's body into the reply as a stream.
    void OpenStreamIn(Vorn::HostReply* reply, OutstandingReply& kept, HostAnswer& answer, std::string requestLine);
    void CloseStream(void* context);
    bool HasDueJob() const;
    void DeliverTo(const Subscription& subscription, const std::string& name, const HostValue& value, uint32_t flags);

    HostOptions options_;
    std::vector<std::unique_ptr<PluginSlot>> slots_;
    int pluginCallDepth_ = 0;
    size_t roundNesting_ = 0;
    size_t forwardNesting_ = 0;
    size_t idleYields_ = 0;
    size_t yieldCount_ = 0;
    double now_ = 0;
    uint64_t nextSequence_ = 1;

    std::map<std::pair<std::string, uint32_t>, Subscription> subscriptions_;
    std::deque<QueuedWork> queue_;
    std::map<JobKey, Job> jobs_;
    std::vector<Route> routes_;
    EndpointTable endpoints_;
    ResourceStore resources_;
    std::map<Vorn::HostReply*, OutstandingReply> outstandingReplies_;
    IdleYieldHandler idleYieldHandler_;
    AnswerHook answerHook_;
    std::map<void*, std::unique_ptr<OpenStream>> streams_;

    std::vector<SubscribeRecord> subscribes_;
    std::vector<UnsubscribeRecord> unsubscribes_;
    std::vector<SentEvent> sentEvents_;
    std::vector<ScheduleRecord> scheduled_;
    std::vector<std::string> jobRuns_;
    std::vector<LogLine> logLines_;
    std::vector<RequestRecord> requests_;
    std::vector<WaitRecord> waits_;
    std::vector<StreamRecord> streamRecords_;
    std::vector<std::string> waitStack_;
    std::vector<std::string> errors_;
};

// One plugin as the host knows it. The function table sits in a small holder whose address the
// table pointer is, so every host function finds its caller's slot.
struct PluginHost::PluginSlot {
    struct TableHolder {
        Vorn::HostFunctionTable table;
        PluginSlot* slot;
    };

    TableHolder holder{};
    PluginHost* host = nullptr;
    uint32_t handle = 0;
    std::string name;
    PluginState state = PluginState::Registered;
    Vorn::HostApi api{};
    int callDepth = 0;
};

}  // namespace TavHost

#include "host/plugin_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "host/endpoint_caller.h"
#include "host/host_function_table.h"

namespace TavHost {

namespace {

// Method 8 is the one named by text; the pointer returned then lives only as long as methodText.
// Numbers above 8 give an empty name.
const char* MethodName(uint32_t method, const std::string& methodText)
{
    static const char* const kNames[] = {"", "DELETE", "GET", "HEAD", "OPTIONS", "PATCH", "POST", "PUT"};
    if (method == 8) return methodText.c_str();
    return method < 8 ? kNames[method] : "";
}

constexpr uint32_t kMethodGet = 2;

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Keeps the count of plugin callbacks on the stack right, also when the call throws.
class DepthGuard {
public:
    DepthGuard(int& slotDepth, int& hostDepth) : slotDepth_(slotDepth), hostDepth_(hostDepth)
    {
        ++slotDepth_;
        ++hostDepth_;
    }
    ~DepthGuard()
    {
        --slotDepth_;
        --hostDepth_;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& slotDepth_;
    int& hostDepth_;
};

class NestingGuard {
public:
    explicit NestingGuard(size_t& nesting) : nesting_(nesting) { ++nesting_; }
    ~NestingGuard() { --nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    size_t& nesting_;
};

}  // namespace

// --- HostCall and HostAnswer

size_t HostCall::ArgumentCount() const
{
    if (request == nullptr || request->arguments.Get() == nullptr) return 0;
    return request->argumentCount.Get();
}

const Vorn::NativeValue* HostCall::Argument(size_t index) const
{
    if (index >= ArgumentCount()) return nullptr;
    return &request->arguments.Get()[index].value;
}

// A null name and an index out of range both give "", which ArgumentReader takes to mean
// positional.
std::string HostCall::ArgumentName(size_t index) const
{
    if (index >= ArgumentCount()) return {};
    const char* name = request->arguments.Get()[index].name.Get();
    return name != nullptr ? name : "";
}

HostAnswer HostAnswer::Value(HostValue value, uint32_t status)
{
    HostAnswer answer;
    answer.value = std::move(value);
    answer.status = status;
    return answer;
}

// The presence of the error, not its text, marks a failure: FillReply reports an empty error text
// as an error as well.
HostAnswer HostAnswer::Error(std::string text, uint32_t status)
{
    HostAnswer answer;
    answer.error = std::move(text);
    answer.status = status;
    return answer;
}

// --- Plugins

PluginHost::PluginHost(HostOptions options) : options_(options) {}

PluginHost::~PluginHost()
{
    // Replies the plugin never released and streams it never deleted: they go with the host.
    for (auto& entry : outstandingReplies_) UnregisterReplyOwner(entry.first);
    for (auto& entry : streams_) UnregisterStreamOwner(entry.first);
}

// Goes back from the table a plugin was given to its slot. The cast works only for a table that
// sits at the start of a TableHolder, such as the one AddPlugin fills in.
PluginHost::PluginSlot* PluginHost::SlotFromTable(const Vorn::HostFunctionTable* table)
{
    return reinterpret_cast<const PluginSlot::TableHolder*>(table)->slot;
}

// Handles are positions plus one: the first plugin gets 1 and sits in slots_[0], and 0 is no
// plugin. The lookups below rely on that, so slots must not be removed or reordered. Each slot is
// allocated on its own because its api and holder point into it and must not move when slots_
// grows.
uint32_t PluginHost::AddPlugin(std::string name)
{
    auto slot = std::make_unique<PluginSlot>();
    slot->holder.table = MakeHostFunctionTable();
    slot->holder.slot = slot.get();
    slot->host = this;
    slot->handle = static_cast<uint32_t>(slots_.size() + 1);
    slot->name = std::move(name);
    slot->api.functions = &slot->holder.table;
    slot->api.pluginHandle = slot->handle;
    slots_.push_back(std::move(slot));
    return slots_.back()->handle;
}

Vorn::HostApi* PluginHost::Api(uint32_t pluginHandle)
{
    if (pluginHandle == 0 || pluginHandle > slots_.size()) return nullptr;
    return &slots_[pluginHandle - 1]->api;
}

// An unknown handle counts as shut down, which lets CheckCaller refuse it without a test of its
// own.
PluginHost::PluginState PluginHost::State(uint32_t pluginHandle) const
{
    if (pluginHandle == 0 || pluginHandle > slots_.size()) return PluginState::ShutDown;
    return slots_[pluginHandle - 1]->state;
}

const std::string& PluginHost::PluginName(uint32_t pluginHandle) const
{
    static const std::string kUnknown = "<unknown plugin>";
    if (pluginHandle == 0 || pluginHandle > slots_.size()) return kUnknown;
    return slots_[pluginHandle - 1]->name;
}

void PluginHost::SetState(uint32_t pluginHandle, PluginState state)
{
    if (pluginHandle == 0 || pluginHandle > slots_.size()) return;
    slots_[pluginHandle - 1]->state = state;
}

// Goes by the owner, the plugin that made the subscription, not by the handle in the key. Events
// already queued for the plugin stay in the queue; with the subscription gone they find no
// receiver and are dropped. The names of the removed subscriptions are returned, while jobs go
// without a trace in the result.
std::vector<std::string> PluginHost::DiscardPluginWork(uint32_t pluginHandle)
{
    std::vector<std::string> left;
    for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
        if (it->second.owner == pluginHandle) {
            left.push_back(it->first.first);
            it = subscriptions_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        it = it->second.pluginHandle == pluginHandle ? jobs_.erase(it) : std::next(it);
    }
    // They point into the plugin's registration record, which is gone with it.
    endpoints_.Remove(pluginHandle);
    return left;
}

// Callbacks for events and jobs enter the plugin here. False means the call was not made; an
// exception from it passes through to the caller. Waits are compared with the count before the
// call, not with zero, because the call may itself run inside an open wait: with 1 open before and
// 2 after, the callback left one behind. That is reported, but the stack is left as it is.
bool PluginHost::CallIntoPlugin(uint32_t pluginHandle, const char* what, const std::function<void()>& call)
{
    if (pluginHandle == 0 || pluginHandle > slots_.size()) {
        ReportError(std::string(what) + " for an unknown plugin handle " + std::to_string(pluginHandle));
        return false;
    }
    PluginSlot& slot = *slots_[pluginHandle - 1];
    if (slot.state == PluginState::ShutDown) {
        ReportError(std::string(what) + " into plugin " + Quoted(slot.name) + " after its Shutdown");
        return false;
    }
    const size_t waitDepth = waitStack_.size();
    {
        DepthGuard depth(slot.callDepth, pluginCallDepth_);
        call();
    }
    if (waitStack_.size() != waitDepth) {
        ReportError(std::string(what) + " of plugin " + Quoted(slot.name) + " returned with " +
                    std::to_string(waitStack_.size()) + " waits open where it found " + std::to_string(waitDepth));
    }
    return true;
}

bool PluginHost::CheckCaller(uint32_t caller, const char* function)
{
    if (State(caller) == PluginState::ShutDown) {
        ReportError(std::string(function) + " called by plugin " + Quoted(PluginName(caller)) + " after its Shutdown");
        return false;
    }
    return true;
}

// --- Errors

void PluginHost::ReportError(std::string message)
{
    std::fputs("tav-host: error: ", stderr);
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
    errors_.push_back(std::move(message));
    if (options_.abortOnViolation) std::abort();
}

// Never returns, which RunRound and OnYield count on to break an endless nesting or wait.
void PluginHost::Fatal(const std::string& message)
{
    std::fputs("tav-host: fatal: ", stderr);
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

// --- Rounds and time

bool PluginHost::HasDueJob() const
{
    return !jobs_.empty() && jobs_.begin()->first.first <= now_;
}

// Jobs due later do not count, so RunUntilIdle can finish with some still scheduled.
bool PluginHost::HasPendingWork() const
{
    return !queue_.empty() || HasDueJob();
}

bool PluginHost::RunRound()
{
    if (roundNesting_ >= options_.maxRoundNesting) {
        Fatal("rounds nested " + std::to_string(roundNesting_) + " deep inside plugin calls");
    }
    NestingGuard nesting(roundNesting_);
    // Work queued from here on belongs to the next round. Nested rounds (a Yield inside a callback
    // of this round) take older work first, so the order stays first in, first out.
    const uint64_t limit = nextSequence_;
    // Fixed for the whole round, like the limit: a callback that moves the clock does not bring
    // more jobs into this round.
    const double roundNow = now_;
    bool did = false;

    // With a limit of 10, items 8 and 9 run; an item 10 posted by either stays queued and keeps
    // HasPendingWork true.
    while (!queue_.empty() && queue_.front().sequence < limit) {
        QueuedWork work = std::move(queue_.front());
        // Taken off the queue before it runs: a nested round started from the callback would
        // otherwise run the same item again. The job loop below erases its entry first for the
        // same reason.
        queue_.pop_front();
        did = true;
        if (work.task) {
            try {
                work.task();
            } catch (const std::exception& error) {
                ReportError(std::string("host task failed: ") + error.what());
            }
        } else if (work.target) {
            DeliverEventTo(*work.target, work.eventName, work.value, work.flags);
        } else {
            DeliverEvent(work.eventName, work.value, work.flags);
        }
    }

    for (;;) {
        // Searched anew for each job, since a callback can add, run or discard jobs and leave an
        // iterator invalid. A job that schedules itself again with no delay gets a sequence at or
        // above the limit and so runs once per round instead of keeping this loop going.
        auto due = jobs_.begin();
        while (due != jobs_.end() && due->first.first <= roundNow && due->first.second >= limit) ++due;
        if (due == jobs_.end() || due->first.first > roundNow) break;
        Job job = std::move(due->second);
        jobs_.erase(due);
        did = true;
        jobRuns_.push_back(job.name);
        CallIntoPlugin(job.pluginHandle, "job callback", [&] { job.callback(job.context); });
    }

    if (did) idleYields_ = 0;
    return did;
}

bool PluginHost::RunUntilIdle()
{
    size_t rounds = 0;
    while (HasPendingWork()) {
        // With a limit of 3, three rounds run and the error comes only if work is still pending
        // after them. This ends work that keeps queuing more work.
        if (rounds++ >= options_.maxRoundsUntilIdle) {
            ReportError("work still pending after " + std::to_string(options_.maxRoundsUntilIdle) + " rounds");
            return false;
        }
        RunRound();
    }
    return true;
}

bool PluginHost::Advance(double seconds)
{
    // Written this way round so that NaN is refused along with negative values.
    if (!(seconds >= 0)) {
        ReportError("the clock cannot move by " + std::to_string(seconds) + " seconds");
        return false;
    }
    const double target = now_ + seconds;
    // What is due now runs at the present time, before the clock moves. On a failure the clock
    // stays where the work got stuck.
    if (!RunUntilIdle()) return false;
    // The clock stops at each due time instead of jumping to the target, so a job sees the time it
    // was due and its follow-ups land in order. Advancing 10 seconds from 0 with a job at 4 that
    // schedules another after 3 runs them at 4 and 7, then sets the clock to 10.
    while (!jobs_.empty() && jobs_.begin()->first.first <= target) {
        now_ = std::max(now_, jobs_.begin()->first.first);
        if (!RunUntilIdle()) return false;
    }
    now_ = target;
    return RunUntilIdle();
}

// --- Events and tasks

void PluginHost::PostEvent(std::string name, HostValue value, uint32_t flags)
{
    QueuedWork work;
    work.sequence = nextSequence_++;
    work.eventName = std::move(name);
    work.value = std::move(value);
    work.flags = flags;
    queue_.push_back(std::move(work));
}

void PluginHost::PostEventTo(uint32_t pluginHandle, std::string name, HostValue value, uint32_t flags)
{
    QueuedWork work;
    work.sequence = nextSequence_++;
    work.eventName = std::move(name);
    work.value = std::move(value);
    work.flags = flags;
    // Having a target is what makes RunRound deliver to this one handle instead of to every
    // subscriber.
    work.target = pluginHandle;
    queue_.push_back(std::move(work));
}

void PluginHost::PostTask(std::function<void()> task)
{
    QueuedWork work;
    work.sequence = nextSequence_++;
    work.task = std::move(task);
    queue_.push_back(std::move(work));
}

void PluginHost::DeliverEvent(const std::string& name, const HostValue& value, uint32_t flags)
{
    // Subscribers as they are now; one removed by an earlier callback gets nothing.
    std::vector<uint32_t> handles;
    // Keys sort by name, then handle, so the subscribers of one name lie side by side and are
    // called in ascending handle order.
    for (auto it = subscriptions_.lower_bound({name, 0}); it != subscriptions_.end() && it->first.first == name; ++it) {
        handles.push_back(it->first.second);
    }
    for (const uint32_t handle : handles) {
        // Looked up again for each handle, as callbacks can change the table. A handle first
        // subscribed during this delivery is not in the list and gets only later events.
        const auto found = subscriptions_.find({name, handle});
        if (found == subscriptions_.end()) continue;
        DeliverTo(found->second, name, value, flags);
    }
}

// Calls back at once, not through the queue; without a subscription the event is dropped without
// an error.
void PluginHost::DeliverEventTo(uint32_t pluginHandle, const std::string& name, const HostValue& value, uint32_t flags)
{
    const auto found = subscriptions_.find({name, pluginHandle});
    if (found != subscriptions_.end()) DeliverTo(found->second, name, value, flags);
}

void PluginHost::DeliverTo(const Subscription& subscription, const std::string& name, const HostValue& value,
                           uint32_t flags)
{
    // A copy: the callback may unsubscribe or subscribe again.
    const Subscription called = subscription;
    Vorn::HostEvent event{};
    event.name = name.c_str();
    event.value = value.Native();
    event.flags = flags;
    event.context = called.context;
    CallIntoPlugin(called.owner, "event callback", [&] { called.callback(&event); });
}

bool PluginHost::IsSubscribed(const std::string& eventName, uint32_t pluginHandle) const
{
    return subscriptions_.count({eventName, pluginHandle}) != 0;
}

// --- Resources and server pushes

void PluginHost::SetResource(const std::string& path, HostValue value)
{
    HostValue data = value.Clone();
    const ResourceChange change = resources_.Set(path, std::move(value));
    PostEvent(ResourceEventName(path), ResourceEventValue(path, change, std::move(data)));
}

// Unlike SetResource this queues no event, so subscribers do not learn of the value.
void PluginHost::SeedResource(const std::string& path, HostValue value)
{
    resources_.Set(path, std::move(value));
}

bool PluginHost::DeleteResource(const std::string& path)
{
    if (!resources_.Remove(path)) return false;
    PostEvent(ResourceEventName(path), ResourceEventValue(path, ResourceChange::Delete, HostValue()));
    return true;
}

void PluginHost::PushLcdsMessage(const std::string& typeName, HostValue body, const std::string& clientId,
                                 const std::string& subtopic)
{
    PostEvent(LcdsEventName(typeName), LcdsEventValue(typeName, std::move(body), clientId, subtopic));
}

// --- Requests

void PluginHost::AddRoute(uint32_t method, std::string path, RouteMatch match, HostRouteHandler handler)
{
    routes_.push_back(Route{method, std::move(path), match, std::move(handler)});
}

// An exact match wins at once, whatever prefixes were seen before; among prefixes the longest
// wins, and the earlier of two equally long ones. For "/a/b/c", the prefix "/a/b/" beats "/a/".
// Method 0 on a route takes every method. The result points into routes_, so it must not be used
// after a route is added.
const PluginHost::Route* PluginHost::FindRoute(uint32_t method, const std::string& path) const
{
    const Route* best = nullptr;
    for (const Route& route : routes_) {
        if (route.method != 0 && route.method != method) continue;
        if (route.match == RouteMatch::Exact) {
            if (route.path == path) return &route;
            continue;
        }
        // Plain text comparison that knows no segments: the prefix "/a/b" also takes "/a/bc".
        if (path.compare(0, route.path.size(), route.path) != 0) continue;
        if (best == nullptr || route.path.size() > best->path.size()) best = &route;
    }
    return best;
}

HostAnswer PluginHost::Answer(const HostCall& call)
{
    // A path that was ever a resource is the store's to answer, also once it is deleted.
    if (call.method == kMethodGet && resources_.Knows(call.path)) {
        if (const HostValue* value = resources_.Find(call.path)) return HostAnswer::Value(value->Clone());
        return HostAnswer::Error("Resource not found: " + call.path, 404);
    }
    const Route* route = FindRoute(call.method, call.path);
    if (route == nullptr) {
        const EndpointLookup lookup = endpoints_.Find(call.method, call.methodText, call.path);
        if (lookup.endpoint != nullptr) return ForwardToEndpoint(call, lookup);
        return HostAnswer::Error(
            std::string("No handler for ") + MethodName(call.method, call.methodText) + " " + call.url, 404);
    }
    // A copy: the handler may call back into the plugin, which may add routes.
    const HostRouteHandler handler = route->handler;
    // An exception becomes a 500 answer here, so it does not unwind through the plugin code that
    // made the request.
    try {
        return handler(call);
    } catch (const std::exception& error) {
        ReportError("handler for " + call.url + " failed: " + error.what());
        return HostAnswer::Error(std::string("Host handler failed: ") + error.what(), 500);
    }
}

HostAnswer PluginHost::ForwardToEndpoint(const HostCall& call, const EndpointLookup& lookup)
{
    // Stops a plugin whose endpoint requests itself, directly or through others, from recursing
    // without end; the caller gets a 508 answer.
    if (forwardNesting_ >= options_.maxForwardNesting) {
        ReportError("requests passed on to plugin endpoints nested " + std::to_string(forwardNesting_) + " deep, at " +
                    call.url);
        return HostAnswer::Error("Requests nested too deep at " + call.url, 508);
    }
    if (State(lookup.pluginHandle) != PluginState::Started) {
        return HostAnswer::Error("Plugin " + Quoted(PluginName(lookup.pluginHandle)) + " is not started", 503);
    }
    const Vorn::HostRequest& original = *call.request;
    EndpointCallOptions options;
    options.raw = true;
    options.methodText = call.methodText;
    for (size_t i = 0; i < call.ArgumentCount(); ++i) {
        EndpointArgument argument;
        const char* name = original.arguments.Get()[i].name.Get();
        if (name != nullptr) argument.name = name;
        std::string problem;
        if (!HostValue::CopyOf(*call.Argument(i), &argument.value, &problem)) {
            return HostAnswer::Error("Argument " + std::to_string(i) + " cannot be read: " + problem, 400);
        }
        options.arguments.push_back(std::move(argument));
    }
    const Vorn::HostHeader* headers = original.headers.Get();
    for (uint32_t i = 0; headers != nullptr && i < original.headerCount.Get(); ++i) {
        const char* name = headers[i].name.Get();
        const char* value = headers[i].value.Get();
        options.headers.emplace_back(name != nullptr ? name : "", value != nullptr ? value : "");
    }
    if (const char* type = original.contentType.Get()) options.contentType = type;
    if (const void* body = original.body.Get()) {
        options.body = std::string(static_cast<const char*>(body), original.bodySize.Get());
    }

    // A copy: the call may run nested work that changes the table.
    const EndpointInfo endpoint = *lookup.endpoint;
    EndpointRequest request(call.method, call.url, options);
    NestingGuard nesting(forwardNesting_);
    HostResponse response = CallPluginEndpoint(*this, lookup.pluginHandle, endpoint, request);
    HostAnswer answer;
    answer.value = std::move(response.value);
    answer.error = std::move(response.error);
    answer.status = response.status;
    return answer;
}

// --- Endpoints

void PluginHost::SetEndpoints(uint32_t pluginHandle, std::vector<EndpointInfo> endpoints)
{
    endpoints_.Set(pluginHandle, std::move(endpoints));
}

HostResponse PluginHost::CallEndpoint(uint32_t method, std::string_view url, const EndpointCallOptions& options)
{
    return CallEndpointIn(std::nullopt, method, url, options);
}

HostResponse PluginHost::CallEndpointOf(uint32_t pluginHandle, uint32_t method, std::string_view url,
                                        const EndpointCallOptions& options)
{
    return CallEndpointIn(pluginHandle, method, url, options);
}

HostResponse PluginHost::CallEndpointIn(std::optional<uint32_t> onlyPlugin, uint32_t method, std::string_view url,
                                        const EndpointCallOptions& options)
{
    EndpointRequest request(method, url, options);
    const EndpointLookup lookup = endpoints_.Find(method, request.MethodText(), request.MatchPath(), onlyPlugin);
    // Only the refusals name the request.
    const auto shown = [&] {
        return MethodName(method, request.MethodText()) + std::string(" ") + request.MatchPath();
    };
    if (lookup.endpoint == nullptr) {
        return lookup.pathKnown ? HostResponse::FromHost(405, "No endpoint takes " + shown())
                                : HostResponse::FromHost(404, "No endpoint for " + shown());
    }
    if (State(lookup.pluginHandle) != PluginState::Started) {
        return HostResponse::FromHost(
            503, "Plugin " + Quoted(PluginName(lookup.pluginHandle)) + " is not started; no request for " + shown());
    }
    const EndpointInfo endpoint = *lookup.endpoint;
    return CallPluginEndpoint(*this, lookup.pluginHandle, endpoint, request);
}

void PluginHost::FillReply(Vorn::HostReply* reply, HostAnswer answer, std::string requestLine)
{
    std::memset(reply, 0, sizeof *reply);
    OutstandingReply& kept = outstandingReplies_[reply];
    if (answer.stream) {
        OpenStreamIn(reply, kept, answer, std::move(requestLine));
    } else {
        kept.value = std::move(answer.value);
    }
    kept.error = answer.error.value_or(std::string());
    reply->result.value = kept.value.Native();
    if (answer.error) {
        reply->result.error.Set(kept.error.data());
        reply->result.errorOwned = 1;
    }
    reply->status.Set(answer.status);
    reply->release.Set(HostReplyReleaseFunction());
    RegisterReplyOwner(reply, this);
}

void PluginHost::OpenStreamIn(Vorn::HostReply* reply, OutstandingReply& kept, HostAnswer& answer,
                              std::string requestLine)
{
    std::string body = answer.stream->text ? *answer.stream->text : NativeToJson(answer.value.Native());
    auto stream = std::make_unique<OpenStream>(
        OpenStream{StreamedBody(std::move(body), *answer.stream), streamRecords_.size(), yieldCount_});
    streamRecords_.push_back(StreamRecord{});
    streamRecords_.back().request = std::move(requestLine);
    void* context = stream.get();
    reply->streamRead.Set(HostStreamReadFunction());
    reply->streamDelete.Set(HostStreamDeleteFunction());
    reply->streamSize.Set(stream->body.AnnouncedSize());
    reply->streamContext.Set(context);
    kept.stream = context;
    streams_.emplace(context, std::move(stream));
    RegisterStreamOwner(context, this);
}

bool PluginHost::OnStreamRead(void* context, char* buffer, uint32_t* size, bool* more)
{
    // Only registered contexts get here, and they are the open streams.
    OpenStream& stream = *streams_.at(context);
    StreamRecord& record = streamRecords_[stream.record];
    std::string problem;
    if (stream.body.Read(buffer, size, more, record, &problem)) return true;
    if (!problem.empty()) ReportError(problem + ", for " + record.request);
    return false;
}

void PluginHost::OnStreamDelete(void* context)
{
    ++streamRecords_[streams_.at(context)->record].deletes;
    CloseStream(context);
}

void PluginHost::CloseStream(void* context)
{
    const auto found = streams_.find(context);
    if (found == streams_.end()) return;
    streamRecords_[found->second->record].yields = yieldCount_ - found->second->yieldsAtStart;
    UnregisterStreamOwner(context);
    streams_.erase(found);
}

void PluginHost::OnRequest(uint32_t caller, Vorn::HostReply* reply, const Vorn::HostRequest* request)
{
    if (!CheckCaller(caller, "Request")) return;
    if (reply == nullptr) {
        ReportError("Request without a reply record");
        return;
    }
    if (const auto unreleased = outstandingReplies_.find(reply); unreleased != outstandingReplies_.end()) {
        ReportError("Request into a reply whose release function has not run");
        UnregisterReplyOwner(reply);
        CloseStream(unreleased->second.stream);
        outstandingReplies_.erase(unreleased);
    }
    const size_t index = requests_.size();
    requests_.push_back(RequestRecord{});

    HostAnswer answer;
    std::string requestLine;
    if (request == nullptr || request->url.Get() == nullptr) {
        ReportError(request == nullptr ? "Request without a request record" : "Request without a url");
        answer = HostAnswer::Error("Request without a url", 400);
    } else {
        HostCall call;
        call.method = request->method.Get();
        if (const char* text = request->methodText.Get()) call.methodText = text;
        call.url = request->url.Get();
        const size_t question = call.url.find('?');
        call.path = call.url.substr(0, question);
        if (question != std::string::npos) call.query = call.url.substr(question + 1);
        call.pluginHandle = caller;
        call.request = request;
        requests_[index].method = call.method;
        requests_[index].url = call.url;
        requests_[index].argumentCount = call.ArgumentCount();
        answer = Answer(call);
        if (answerHook_) answerHook_(call, answer);
        requestLine = std::string(MethodName(call.method, call.methodText)) + " " + call.url;
    }
    requests_[index].error = answer.error;
    requests_[index].status = answer.status;
    FillReply(reply, std::move(answer), std::move(requestLine));
}

void PluginHost::OnReleaseReply(Vorn::HostReply* reply)
{
    UnregisterReplyOwner(reply);
    const auto found = outstandingReplies_.find(reply);
    // The release frees everything the reply holds, a stream still open included.
    if (found != outstandingReplies_.end()) {
        CloseStream(found->second.stream);
        outstandingReplies_.erase(found);
    }
    // Nothing in the reply points anywhere valid any more.
    std::memset(reply, 0, sizeof *reply);
}

// --- The other host functions

void PluginHost::OnFunction1(uint32_t caller, uint32_t first, uint32_t second)
{
    if (!CheckCaller(caller, "host entry 1")) return;
    ReportError("host entry 1 called with " + std::to_string(first) + ", " + std::to_string(second) +
                "; this host has no such operation");
}

void PluginHost::OnSendEvent(uint32_t caller, const Vorn::HostEvent* event)
{
    if (!CheckCaller(caller, "SendEvent")) return;
    if (event == nullptr || event->name == nullptr) {
        ReportError(event == nullptr ? "SendEvent without an event" : "SendEvent without an event name");
        return;
    }
    SentEvent sent;
    sent.name = event->name;
    sent.flags = event->flags;
    sent.pluginHandle = caller;
    std::string problem;
    // An event whose value cannot be copied is kept in sentEvents_ for the record but not queued
    // for delivery.
    if (!HostValue::CopyOf(event->value, &sent.value, &problem)) {
        ReportError("SendEvent " + Quoted(sent.name) + ": " + problem);
        sentEvents_.push_back(std::move(sent));
        return;
    }
    // Queued rather than delivered, so subscribers, the sender among them, hear of it in a later
    // round and not inside this call.
    PostEvent(sent.name, sent.value.Clone(), sent.flags);
    sentEvents_.push_back(std::move(sent));
}

void PluginHost::OnSubscribe(uint32_t caller, const char* eventName, uint32_t pluginHandle,
                             Vorn::HostEventFunction callback, void* context, uint32_t flag)
{
    if (!CheckCaller(caller, "Subscribe")) return;
    if (eventName == nullptr || callback == nullptr) {
        ReportError(eventName == nullptr ? "Subscribe without an event name" : "Subscribe without a callback");
        return;
    }
    // Only reported: the subscription is stored under the handle given, while its owner is the
    // caller, whose state CallIntoPlugin checks and whose subscriptions DiscardPluginWork removes.
    if (pluginHandle != caller) {
        ReportError("Subscribe " + Quoted(eventName) + " with handle " + std::to_string(pluginHandle) +
                    " from the plugin of handle " + std::to_string(caller));
    }
    SubscribeRecord record;
    record.eventName = eventName;
    record.pluginHandle = pluginHandle;
    record.flag = flag;
    // Creates an empty entry when there is none. Null callbacks were refused above, so a non-null
    // one here means an earlier subscription of the same name and handle is being replaced.
    Subscription& stored = subscriptions_[{record.eventName, pluginHandle}];
    record.replaced = stored.callback != nullptr;
    stored = Subscription{callback, context, flag, caller};
    subscribes_.push_back(std::move(record));
}

void PluginHost::OnUnsubscribe(uint32_t caller, const char* eventName, uint32_t pluginHandle)
{
    if (!CheckCaller(caller, "Unsubscribe")) return;
    if (eventName == nullptr) {
        ReportError("Unsubscribe without an event name");
        return;
    }
    UnsubscribeRecord record;
    record.eventName = eventName;
    record.pluginHandle = pluginHandle;
    record.found = subscriptions_.erase({record.eventName, pluginHandle}) != 0;
    unsubscribes_.push_back(std::move(record));
}

void PluginHost::OnScheduleJob(uint32_t caller, const char* name, Vorn::HostJobFunction callback, void* context,
                               double delaySeconds, uint32_t flag)
{
    if (!CheckCaller(caller, "ScheduleJob")) return;
    const std::string jobName = name != nullptr ? name : "";
    if (name == nullptr) ReportError("ScheduleJob without a name");
    if (callback == nullptr) {
        ReportError("ScheduleJob " + Quoted(jobName) + " without a callback");
        return;
    }
    // Catches NaN as well as negative delays. The job still runs, with no delay; a NaN in a key
    // would break the ordering of jobs_.
    if (!(delaySeconds >= 0)) {
        ReportError("ScheduleJob " + Quoted(jobName) + " with the delay " + std::to_string(delaySeconds));
        delaySeconds = 0;
    }
    if (flag != 0) ReportError("ScheduleJob " + Quoted(jobName) + " with the flag " + std::to_string(flag));
    const double due = now_ + delaySeconds;
    scheduled_.push_back(ScheduleRecord{jobName, delaySeconds, flag, due});
    // The callback runs before ScheduleJob returns and ignores the delay; such a job never enters
    // jobs_.
    if (options_.runJobsAtOnce) {
        jobRuns_.push_back(jobName);
        CallIntoPlugin(caller, "job callback", [&] { callback(context); });
        return;
    }
    // Numbered from the same counter as queued work: jobs due at the same time run in the order
    // they were scheduled, and RunRound can compare them with its limit.
    jobs_.emplace(JobKey{due, nextSequence_++}, Job{jobName, callback, context, caller});
}

void PluginHost::OnYield(uint32_t caller)
{
    if (!CheckCaller(caller, "Yield")) return;
    ++yieldCount_;
    if (RunRound()) return;
    ++idleYields_;
    // True from the handler, as after LoginGateway has posted its timeout answers, starts the
    // count over.
    if (idleYieldHandler_ && idleYieldHandler_(idleYields_)) {
        idleYields_ = 0;
        return;
    }
    // The clock does not move on a yield, so further yields alone cannot bring scheduled jobs due;
    // the process ends here, naming the innermost open wait, instead of hanging.
    if (idleYields_ >= options_.maxIdleYields) {
        const std::string waiting = waitStack_.empty() ? std::string("outside any wait") : Quoted(waitStack_.back());
        Fatal("plugin " + Quoted(PluginName(caller)) + " yielded " + std::to_string(idleYields_) +
              " times in a row with nothing left to run (" + waiting + "); it would wait forever");
    }
}

// One stack serves all plugins, so a wait opened inside a nested callback lies on top of the outer
// ones. waits_ keeps both ends in order, true for a begin and false for an end.
void PluginHost::OnBeginWait(uint32_t caller, const char* label, uint32_t zero)
{
    if (!CheckCaller(caller, "BeginWait")) return;
    const std::string text = label != nullptr ? label : "";
    if (label == nullptr) ReportError("BeginWait without a label");
    if (zero != 0) ReportError("BeginWait " + Quoted(text) + " with the word " + std::to_string(zero));
    waitStack_.push_back(text);
    waits_.push_back(WaitRecord{text, true});
}

void PluginHost::OnEndWait(uint32_t caller)
{
    if (!CheckCaller(caller, "EndWait")) return;
    if (waitStack_.empty()) {
        ReportError("EndWait without a BeginWait");
        return;
    }
    waits_.push_back(WaitRecord{waitStack_.back(), false});
    waitStack_.pop_back();
}

void PluginHost::OnLog(uint32_t caller, int32_t level, const char* message)
{
    if (!CheckCaller(caller, "Log")) return;
    LogLine line;
    line.level = level;
    line.text = message != nullptr ? message : "";
    line.pluginHandle = caller;
    if (message == nullptr) ReportError("Log without a message");
    if (options_.echoLog) {
        // The text is data: written as it is, never used as a format.
        std::fputs(LogLevelWord(level), stderr);
        std::fputs("| ", stderr);
        std::fputs(line.text.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    logLines_.push_back(std::move(line));
}

const char* LogLevelWord(int32_t level)
{
    // Each word is six characters wide, so the echoed lines stay aligned.
    static const char* const kWords[] = {"  OKAY", "  WARN", " ERROR", "ALWAYS"};
    return level >= 0 && level < 4 ? kWords[level] : "   ???";
}

}  // namespace TavHost

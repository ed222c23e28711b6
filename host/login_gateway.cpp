#include "host/login_gateway.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace TavHost {

namespace {

// The number the host uses for POST: MethodName in plugin_host.cpp has it at index 6.
constexpr uint32_t kMethodPost = 6;
constexpr uint32_t kBadArguments = 400;
constexpr uint32_t kUnscripted = 404;

constexpr char kUuidEventName[] = "OnServiceProxyUuidEvent";
constexpr char kMethodEventName[] = "OnServiceProxyMethodEvent";
constexpr char kAsyncEventName[] = "OnServiceProxyAsyncEvent";

// Reads a gateway call's positional arguments; the first one that does not fit leaves a message
// naming it, and the call is answered with that as a 400 error.
class ArgumentReader {
public:
    ArgumentReader(const HostCall& call, const char* request, std::initializer_list<const char*> names)
        : call_(call), request_(request), names_(names)
    {
    }

    // Has to come first: the readers below index names_ without a check, and a missing argument is
    // null to them, which would make them fail without a message for Refusal.
    bool CheckCount()
    {
        if (call_.ArgumentCount() == names_.size()) return true;
        std::string list;
        for (const char* name : names_) list += (list.empty() ? "" : ", ") + std::string(name);
        problem_ = std::string("The ") + request_ + " takes " + std::to_string(names_.size()) +
                   " positional arguments (" + list + "), got " + std::to_string(call_.ArgumentCount());
        return false;
    }

    std::optional<std::string> Text(size_t index)
    {
        const Vorn::NativeValue* value = Positional(index);
        if (value == nullptr) return std::nullopt;
        const std::optional<std::string_view> text = NativeText(*value);
        if (!text) {
            WrongKind(index, "a string", *value);
            return std::nullopt;
        }
        return std::string(*text);
    }

    // Refuses a number that would lose bits in the cast: 4294967295 passes, 4294967296 is answered
    // as the wrong kind.
    std::optional<uint32_t> Handle(size_t index)
    {
        const Vorn::NativeValue* value = Positional(index);
        if (value == nullptr) return std::nullopt;
        const std::optional<uint64_t> number = NativeUnsigned(*value);
        if (!number || *number > UINT32_MAX) {
            WrongKind(index, "an unsigned 32-bit number", *value);
            return std::nullopt;
        }
        return static_cast<uint32_t>(*number);
    }

    // A deep copy: the plugin frees its arguments when the request returns.
    std::optional<HostValue> Collection(size_t index)
    {
        const Vorn::NativeValue* value = Positional(index);
        if (value == nullptr) return std::nullopt;
        if (value->kind.Get() != Vorn::NativeKindCollection) {
            WrongKind(index, "a collection", *value);
            return std::nullopt;
        }
        HostValue copy;
        std::string problem;
        if (!HostValue::CopyOf(*value, &copy, &problem)) {
            problem_ = Named(index) + " cannot be read: " + problem;
            return std::nullopt;
        }
        return copy;
    }

    HostAnswer Refusal() const { return HostAnswer::Error(problem_, kBadArguments); }

private:
    std::string Named(size_t index) const
    {
        return "Argument " + std::to_string(index) + " (" + names_[index] + ") of the " + request_;
    }
    // Null means the refusal text is already set, given that CheckCount passed. A name is refused
    // even when it equals the expected one, as only the position counts here.
    const Vorn::NativeValue* Positional(size_t index)
    {
        const std::string name = call_.ArgumentName(index);
        if (!name.empty()) {
            problem_ = Named(index) + " must be positional, not named '" + name + "'";
            return nullptr;
        }
        return call_.Argument(index);
    }
    void WrongKind(size_t index, const char* expected, const Vorn::NativeValue& value)
    {
        problem_ = Named(index) + " must be " + expected + ", not " + NativeKindName(value.kind.Get());
    }

    const HostCall& call_;
    const char* request_;
    // A copy of the list: the array behind an initializer_list is gone once the constructor call
    // ends.
    std::vector<const char*> names_;
    std::string problem_;
};

// Counter based, in the usual 8-4-4-4-12 form.
std::string MakeUuid(uint64_t counter)
{
    char text[40];
    // Twelve hex digits hold 48 bits, so higher counter bits are dropped to keep the length fixed.
    // Counter 26 ends in 00000000001a.
    const uint64_t low = counter & 0xFFFFFFFFFFFFu;
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012" PRIx64, low);
    return text;
}

// The answer event after `rounds` host rounds: each round but the last only passes it on.
void PostAfterRounds(PluginHost& host, uint32_t pluginHandle, HostValue value, size_t copies, size_t rounds)
{
    // 0 and 1 mean the same: the event is queued now and arrives in the next round. With rounds =
    // 3 the first round's task queues another, the second round's task posts the event and the
    // third round delivers it, since work queued during a round waits for the next.
    if (rounds <= 1) {
        for (size_t i = 0; i < copies; ++i) host.PostEventTo(pluginHandle, kUuidEventName, value.Clone());
        return;
    }
    host.PostTask([&host, pluginHandle, value = std::move(value), copies, rounds]() mutable {
        PostAfterRounds(host, pluginHandle, std::move(value), copies, rounds - 1);
    });
}

}  // namespace

HostValue ServiceProxyEventValue(const ServiceProxyEvent& event)
{
    return HostValue::Structure({
        {"uuid", HostValue::String(event.uuid)},
        {"serviceName", HostValue::String(event.serviceName)},
        {"methodName", HostValue::String(event.methodName)},
        {"payload", HostValue::String(event.payload)},
        {"status", HostValue::String(event.status)},
        {"error", HostValue::String(event.error)},
    });
}

LoginGateway::LoginGateway(PluginHost& host, GameServer& server) : host_(host), server_(server)
{
    // Both handlers hold `this`, so the gateway must stay alive and in place for as long as the
    // host may route requests to it.
    host_.AddRoute(kMethodPost, kServiceProxyUuidRequestPath, RouteMatch::Exact,
                   [this](const HostCall& call) { return OnUuidRequest(call); });
    host_.AddRoute(kMethodPost, kLcdsInvokePath, RouteMatch::Exact,
                   [this](const HostCall& call) { return OnInvoke(call); });
}

HostAnswer LoginGateway::OnUuidRequest(const HostCall& call)
{
    ArgumentReader reader(call, "service-proxy uuid request", {"service", "method", "plugin handle", "payload"});
    if (!reader.CheckCount()) return reader.Refusal();
    std::optional<std::string> service = reader.Text(0);
    if (!service) return reader.Refusal();
    std::optional<std::string> method = reader.Text(1);
    if (!method) return reader.Refusal();
    const std::optional<uint32_t> pluginHandle = reader.Handle(2);
    if (!pluginHandle) return reader.Refusal();
    std::optional<std::string> payload = reader.Text(3);
    if (!payload) return reader.Refusal();

    if (*pluginHandle != call.pluginHandle) {
        // The answer goes where the request says; a plugin naming another one will not get it.
        host_.ReportError("service-proxy uuid request from plugin '" + host_.PluginName(call.pluginHandle) +
                          "' (handle " + std::to_string(call.pluginHandle) + ") names the plugin handle " +
                          std::to_string(*pluginHandle));
    }

    const std::string key = *service + "." + *method;
    // By index: an inline answer may let the plugin make further calls before this one returns.
    const size_t callIndex = serviceProxyCalls_.size();
    serviceProxyCalls_.push_back(ServiceProxyCall{*service, *method, *pluginHandle, *payload, {}});

    const std::optional<ServiceProxyScript> script = server_.NextServiceProxyAnswer(key);
    if (!script) return HostAnswer::Error("No game-server answer scripted for " + key, kUnscripted);
    if (script->requestError) return HostAnswer::Error(*script->requestError, script->requestStatus);

    std::string uuid;
    if (script->requestUuid) {
        uuid = *script->requestUuid;
    } else if (script->repeatUuid && lastUuid_) {
        uuid = *lastUuid_;
    } else {
        uuid = MakeUuid(nextUuid_++);
    }
    lastUuid_ = uuid;
    serviceProxyCalls_[callIndex].uuid = uuid;

    ServiceProxyEvent event;
    event.uuid = script->uuid.value_or(uuid);
    event.serviceName = std::move(*service);
    event.methodName = std::move(*method);
    event.payload = script->payloadText;
    event.status = script->status;
    event.error = script->error;
    HostValue value = ServiceProxyEventValue(event);

    if (answerTimeout_ != 0 && (script->delivery == Delivery::Never || event.uuid != uuid)) {
        ServiceProxyEvent timedOut = event;
        timedOut.uuid = uuid;
        timedOut.payload.clear();
        timedOut.status = kAnswerTimedOutStatus;
        timedOut.error = kAnswerTimedOut;
        unanswered_.emplace_back(*pluginHandle, std::move(timedOut));
    }
    switch (script->delivery) {
        case Delivery::Inline:
            for (size_t i = 0; i < script->copies; ++i) host_.DeliverEventTo(*pluginHandle, kUuidEventName, value);
            break;
        case Delivery::AfterYields:
            PostAfterRounds(host_, *pluginHandle, std::move(value), script->copies, script->yields);
            break;
        case Delivery::Never:
            break;
    }
    return HostAnswer::Value(HostValue::String(uuid));
}

HostAnswer LoginGateway::OnInvoke(const HostCall& call)
{
    ArgumentReader reader(call, "LCDS invoke request", {"destination", "method", "argument list"});
    if (!reader.CheckCount()) return reader.Refusal();
    std::optional<std::string> destination = reader.Text(0);
    if (!destination) return reader.Refusal();
    std::optional<std::string> method = reader.Text(1);
    if (!method) return reader.Refusal();
    std::optional<HostValue> arguments = reader.Collection(2);
    if (!arguments) return reader.Refusal();

    const std::string key = *destination + "." + *method;
    lcdsCalls_.push_back(LcdsCall{std::move(*destination), std::move(*method), std::move(*arguments)});

    const std::optional<LcdsScript> script = server_.NextLcdsAnswer(key);
    if (!script) return HostAnswer::Error("No game-server answer scripted for " + key, kUnscripted);
    if (script->error) return HostAnswer::Error(*script->error, script->status);
    return HostAnswer::Value(HostValue::Structure({
        {"typeName", HostValue::String(script->typeName)},
        {"body", script->body.Clone()},
    }));
}

void LoginGateway::SetAnswerTimeout(size_t idleYields)
{
    answerTimeout_ = idleYields;
    // The handler reads answerTimeout_ when it runs, so a later 0 switches it off. With a timeout
    // of 3, the third idle yield in a row posts the timeouts that are waiting, and the true it
    // returns makes the host count from zero again. A timeout above the host's maxIdleYields never
    // gets its turn, as the host ends the process first.
    host_.SetIdleYieldHandler(
        [this](size_t idle) { return answerTimeout_ != 0 && idle >= answerTimeout_ && TimeOutUnanswered(); });
}

bool LoginGateway::TimeOutUnanswered()
{
    if (unanswered_.empty()) return false;
    // Posting only queues, so no plugin code runs in this loop and unanswered_ cannot change under
    // it. All waiting requests time out together, however recent.
    for (const auto& [pluginHandle, event] : unanswered_) PostUuidEvent(pluginHandle, event);
    unanswered_.clear();
    return true;
}

void LoginGateway::PostUuidEvent(uint32_t pluginHandle, const ServiceProxyEvent& event)
{
    host_.PostEventTo(pluginHandle, kUuidEventName, ServiceProxyEventValue(event));
}

void LoginGateway::PostMethodEvent(uint32_t pluginHandle, const ServiceProxyEvent& event)
{
    host_.PostEventTo(pluginHandle, kMethodEventName, ServiceProxyEventValue(event));
}

void LoginGateway::PostAsyncEvent(uint32_t pluginHandle, const ServiceProxyEvent& event)
{
    host_.PostEventTo(pluginHandle, kAsyncEventName, ServiceProxyEventValue(event));
}

}  // namespace TavHost

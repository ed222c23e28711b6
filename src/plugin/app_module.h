// The plugin base class: the lifecycle with the host (version check, registration, start,
// shutdown) and the host calls over the host's function table.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "binding/static_type_info.h"
#include "core/api_version.h"
#include "core/format.h"
#include "plugin/event_dispatcher.h"
#include "records/host_records.h"
#include "plugin/plugin_name.h"
#include "plugin/resource_event.h"

namespace Vorn {

class ApiDispatcher;
class BindingResult;
class BindingTypeBuilder;
struct BindingTypeRecord;
struct BindingTypeRef;
class PluginLogTarget;

// The failure of a wait that cannot begin because the plugin has not started.
inline constexpr char kWaitWithoutHost[] = "Wait not begun: the plugin has not started";

// The fields of a named host request: field name to text.
using NamedRequestFields = std::unordered_map<std::string, std::string>;

class AppModule : public EventDispatcher {
public:
    AppModule();
    ~AppModule() override;

    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    void ClearSubscriptions() override;

    void HostRequest(HostReply* reply, const Vorn::HostRequest* request) override;
    void HostFunction1(uint32_t first, uint32_t second) override;
    void HostSendEvent(const HostEvent* event) override;
    void HostSubscribe(const char* eventName, uint32_t pluginHandle, HostEventFunction callback, void* context,
                       uint32_t flag) override;
    void HostUnsubscribe(const char* eventName, uint32_t pluginHandle) override;
    void HostScheduleJob(const char* jobName, HostJobFunction callback, void* context, double delaySeconds,
                         uint32_t flag) override;
    void HostYield() override;
    void HostBeginWait(const std::string& label, uint32_t zero) override;
    void HostEndWait() override;

    // Hands the job to the host to run once, not before `due` (a point of the steady clock in
    // nanoseconds); a due time not in the future runs as soon as the host can.
    void ScheduleJob(const std::string& name, std::function<void()> job, int64_t due);

    // Yields to the host until the future is ready, inside one host wait, and returns its value.
    template <typename T>
    MaybeType<Failure, T> Await(std::future<MaybeType<Failure, T>> future);

    // One host round inside a wait of its own.
    void YieldOnce();

    // Synchronous requests on the host's local API (the templates are in plugin/host_request.h).
    // The forms with a reply leave it to the caller, who releases it; the others release it.
    template <typename... Args>
    void SendHostRequest(MaybeType<Failure, void>& result, HostReply& reply, uint32_t method, const std::string& url,
                         const Args&... args);
    void SendHostRequestNamed(MaybeType<Failure, void>& result, HostReply& reply, uint32_t method,
                              const std::string& url, const NamedRequestFields& fields);
    template <typename T, typename... Args>
    void SendHostRequestAs(MaybeType<Failure, T>& result, uint32_t method, const std::string& url,
                           const Args&... args);
    template <typename... Args>
    void SendHostRequestResult(MaybeType<Failure, void>& result, uint32_t method, const std::string& url,
                               const Args&... args);
    void SendHostRequestNamedResult(MaybeType<Failure, void>& result, uint32_t method, const std::string& url,
                                    const NamedRequestFields& fields);
    // Reads the reply's streamed body to its end and parses it as JSON; deletes the stream.
    void ReadStreamedResponse(BindingResult& result, const HostReply& reply);
    void PackNamedRequestArgs(MaybeType<Failure, void>& result, std::vector<HostArgument>& arguments,
                              const NamedRequestFields& fields);
    bool HasHost() const { return host_ != nullptr; }

    // Events (the templates are in plugin/event_handlers.h, plugin/resource_observers.h and
    // plugin/lcds_events.h). Keeps the handler under the name, replacing an earlier one, and
    // subscribes at the host on every call.
    template <typename T>
    void AddEventHandler(const char* eventName, std::function<void(const T&)> handler, uint32_t flag);
    // Observes a path or a '*' pattern; a path is read at once and its value given as a Create.
    template <typename T>
    void ObserveResource(const std::string& uri, std::function<void(const ResourceEvent<T>&)> handler);
    // Sends the event under its resource's own event name and, when it differs, under eventName.
    MaybeType<Failure, void> SendEvent(const char* eventName, const PluginResourceEvent& event, uint32_t flags);
    template <typename T>
    void PublishJsonApiEvent(PluginResourceEventType eventType, const std::string& uri, const T& value);
    void PublishResourceDeleted(const std::string& uri);
    // Messages of the server class typeName reach the handler in a job of their own.
    template <typename T>
    void AddLcdsEventHandler(const std::string& typeName, std::function<void(const T&)> handler);

    // Service-proxy calls (the templates are in plugin/service_proxy.h): the request is posted at
    // once and answered with a uuid; the result comes later as an event.
    template <typename T, typename Args>
    void CallServiceProxyAndWait(MaybeType<Failure, T>& result, const std::string& service, const std::string& method,
                                 const Args& args);
    template <typename T, typename Args>
    std::future<MaybeType<Failure, T>> CallServiceProxy(const std::string& service, const std::string& method,
                                                        const Args& args, const std::string& requestKey,
                                                        const std::string& secondText);
    // Empty when the request is under way, else why it is not.
    template <typename Args>
    std::string SendServiceProxyRequest(const std::string& service, const std::string& method, const Args& args,
                                        const std::string& requestKey, const std::string& secondText,
                                        ServiceProxyCompletion completion);

    // LCDS invocations (the templates are in plugin/lcds_invocation.h): the result comes in the
    // request's reply, so the future is ready when InvokeLcds returns.
    template <typename T, typename... Args>
    void InvokeLcdsAndWait(MaybeType<Failure, T>& result, const std::string& destination, const std::string& method,
                           const Args&... arguments);
    template <typename T, typename... Args>
    std::future<MaybeType<Failure, T>> InvokeLcds(const std::string& destination, const std::string& method,
                                                  const Args&... arguments);
    template <typename... Args>
    void ConvertLcdsArguments(MaybeType<Failure, void>& result, std::vector<BindingProperty>& list,
                              const Args&... arguments);
    // Marks the value, and the members of it whose types have server class names, with "__class".
    void AddDtoClassNames(BindingProperty& value, const BindingTypeRef& type) const;
    void AddDtoClassNamesToValue(BindingProperty& value, const BindingTypeRecord& record) const;
    // Registers an LCDS record type and its server class name; the caller adds the fields.
    template <typename T>
    BindingTypeBuilder RegisterLcdsType(const std::string& serverClassName, const std::string& registeredName);

    // The registration hook: registers the plugin's types and routes.
    virtual void RegisterApi() {}
    // The start hook; its answer is the answer of Start.
    virtual bool OnStart() { return true; }

    // Checks the core's version (ending the process when it is incompatible), registers
    // everything and writes the plugin's answer back into the record.
    void Initialize(PluginInitRecord* record, const char* shortName);
    bool Start(HostApi* host);

    ApiDispatcher* GetApiDispatcher() const { return apiDispatcher_.get(); }
    const ApiVersion& GetCoreVersion() const { return coreVersion_; }
    const PluginName& GetPluginName() const { return pluginName_; }
    const std::string& GetNamePrefix() const { return namePrefix_; }
    const std::vector<std::string>& GetTags() const { return tags_; }
    const PluginCallbacks& GetPluginCallbacks() const { return callbacks_; }
    const HostRegistrationRecord& GetHostRegistrationRecord() const { return registrationRecord_; }

private:
    // The sender's steps after the arguments became the payload text.
    std::string SendServiceProxyPayload(const std::string& service, const std::string& method,
                                        const std::string& payload, const std::string& requestKey,
                                        const std::string& secondText, ServiceProxyCompletion completion);

    // From here on the registry is the plugin's: it holds the host's types and events.
    void RegisterHostTypes(BindingTypeRegistry& registry);
    const HostFunctionTable* HostFunctions() const;
    // False, with one log line naming the call, before Start: there is no table to call through.
    bool CanCallHost(const char* call) const;

    ApiVersion coreVersion_{};
    std::unique_ptr<PluginLogTarget> logTarget_;
    PluginName pluginName_;
    std::string namePrefix_;
    std::vector<std::string> tags_;
    std::unique_ptr<ApiDispatcher> apiDispatcher_;
    HostApi* host_ = nullptr;
    PluginCallbacks callbacks_{};
    HostRegistrationRecord registrationRecord_{};
};

// Ends the process with the report of a wait whose promise broke; never returns.
[[noreturn]] void FailBrokenWait();

template <typename T>
MaybeType<Failure, T> AppModule::Await(std::future<MaybeType<Failure, T>> future)
{
    try {
        bool begun = false;
        while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            if (!begun) {
                // Nothing could ever fulfil the future without a host.
                if (!CanCallHost("BeginWait")) {
                    return Failure::FromStatic(kWaitWithoutHost);
                }
                HostBeginWait(Format("Wait: future<%1>", StaticTypeIdNamed<MaybeType<Failure, T>>().GetName()), 0);
                begun = true;
            }
            HostYield();
        }
        if (begun) {
            HostEndWait();
        }
        return future.get();
    } catch (const std::future_error&) {
        FailBrokenWait();
    }
}

// The three entries of the plugin's callback record.
bool PluginStartCallback(void* plugin, HostApi* host);
void PluginShutdownCallback(void* plugin);
void GetMemoryCounters(void* plugin, MemoryStatisticsRecord* record);

}  // namespace Vorn

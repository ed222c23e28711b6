#include "plugin/app_module.h"

#include <exception>

#include "api/api_dispatcher.h"
#include "api/function_name.h"
#include "core/assertion_report.h"
#include "core/format.h"
#include "core/log.h"
#include "core/log_interface.h"
#include "core/page_pool.h"
#include "platform/process.h"
#include "plugin/host_types.h"
#include "plugin/steady_clock.h"
#include "plugin/plugin_api_version.h"
#include "plugin/plugin_log_target.h"

namespace Vorn {

namespace {

// The exit code of a process ended by a fatal condition.
constexpr int kFatalExitCode = 3;

ApiVersion ReadCoreVersion(const PluginInitRecord& record)
{
    return ApiVersion{record.major, record.minor, record.patch, {}, {}};
}

}  // namespace

AppModule::AppModule() : apiDispatcher_(std::make_unique<ApiDispatcher>())
{
    LogStart();
    callbacks_.Start = &PluginStartCallback;
    callbacks_.Shutdown = &PluginShutdownCallback;
    callbacks_.GetMemoryCounters = &GetMemoryCounters;
}

// The dispatcher goes first, while the other members still exist. LogStop pairs with the
// constructor's LogStart and comes last, after the log target is gone.
AppModule::~AppModule()
{
    apiDispatcher_.reset();
    tags_.clear();
    namePrefix_.clear();
    pluginName_ = PluginName{};
    logTarget_.reset();
    LogStop();
}

void AppModule::Initialize(PluginInitRecord* record, const char* shortName)
{
    // The core's version is copied out first, because the same three fields of the record are
    // overwritten with the plugin's version below.
    const ApiVersion core = ReadCoreVersion(*record);
    if (!IsApiVersionCompatible(PluginApiVersion(), core)) {
        ReportAssertion("ALE-EECF0606", "", "", 0, "");
        Platform::TerminateProcess(kFatalExitCode);
    }
    coreVersion_ = core;
    pluginName_ = PluginName(shortName, BackendPluginType());
    tags_ = {"Plugins", "Plugin " + pluginName_.GetShortName()};
    namePrefix_ = FunctionNameFromEndpoint("", pluginName_.GetShortName());
    // The host's types go in before RegisterApi, so the plugin's own registrations can build on
    // them. The host is given the registration record only after both have run.
    RegisterHostTypes(*apiDispatcher_);
    RegisterApi();
    apiDispatcher_->RegisterApiWithHost(registrationRecord_);

    const ApiVersion& plugin = PluginApiVersion();
    record->major = plugin.major;
    record->minor = plugin.minor;
    record->patch = plugin.patch;
    // From here on the record points into this object: the callbacks, the short name's text and
    // the registration record stay valid only while the module lives and its name is unchanged.
    record->callbacks = &callbacks_;
    record->plugin = this;
    record->shortName = pluginName_.GetShortName().c_str();
    record->registration = &registrationRecord_;
}

bool AppModule::Start(HostApi* host)
{
    // The host is stored before anything else because the Host methods reach the function table
    // through it. The user agent uses the version and name set by Initialize, which must therefore
    // have run.
    host_ = host;
    InstallPluginLogTarget(logTarget_, host->functions);
    const std::string userAgent =
        Format("VornClient/%1 (%2)", FormatApiVersion(coreVersion_), pluginName_.GetShortName());
    Setup(host->pluginHandle, pluginName_.GetShortName(), userAgent);
    return OnStart();
}

void AppModule::ScheduleJob(const std::string& name, std::function<void()> job, int64_t due)
{
    // Without a host the job could never run: it is not kept.
    if (!CanCallHost("ScheduleJob")) {
        return;
    }
    const int64_t remaining = due - SteadyClockNow();
    const double delay = remaining > 0 ? static_cast<double>(remaining) * 1e-9 : 0.0;
    ScheduledJob* entry = nullptr;
    {
        std::lock_guard lock(jobsMutex_);
        const uint64_t id = nextJobId_++;
        entry = &scheduledJobs_.try_emplace(id, ScheduledJob{this, id, std::move(job)}).first->second;
    }
    // The host may run the job from inside this call, so no lock is held across it.
    HostScheduleJob(name.c_str(), &HostJobCallback, entry, delay, 0);
}

void AppModule::YieldOnce()
{
    if (!CanCallHost("Yield")) {
        return;
    }
    HostBeginWait("Wait: yield", 0);
    HostYield();
    HostEndWait();
}

// Await comes here when its future throws std::future_error, as when a promise is destroyed
// without a value. There is then no result to return, so the process ends.
void FailBrokenWait()
{
    ReportAssertion("ALE-6D828C10", "", "", 0, "");
    Platform::TerminateProcess(kFatalExitCode);
}

void AppModule::RegisterHostTypes(BindingTypeRegistry& registry)
{
    // Only the address is kept, so the registry must outlive every later use of registry_.
    registry_ = &registry;
    RegisterHostTypesAndEvents(registry);
}

void AppModule::ClearSubscriptions()
{
    EventDispatcher::ClearSubscriptions();
}

bool AppModule::CanCallHost(const char* call) const
{
    if (host_ != nullptr) {
        return true;
    }
    Log(WARN, DBG, "Host %s not called: the plugin has not started", call);
    return false;
}

// Requires a stored host: host_ is null until Start runs, and it is not checked here. HasHost
// tells whether it is set.
const HostFunctionTable* AppModule::HostFunctions() const
{
    return host_->functions;
}

// The table is passed as the first argument of its own function, as in the other forwarding
// methods below. The parameter type is qualified because inside the class the bare name
// HostRequest means this method.
void AppModule::HostRequest(HostReply* reply, const Vorn::HostRequest* request)
{
    HostFunctions()->Request(HostFunctions(), reply, request);
}

void AppModule::HostFunction1(uint32_t first, uint32_t second)
{
    HostFunctions()->Function1(HostFunctions(), first, second);
}

void AppModule::HostSendEvent(const HostEvent* event)
{
    HostFunctions()->SendEvent(HostFunctions(), event);
}

void AppModule::HostSubscribe(const char* eventName, uint32_t pluginHandle, HostEventFunction callback, void* context,
                              uint32_t flag)
{
    if (!CanCallHost("Subscribe")) {
        return;
    }
    HostFunctions()->Subscribe(HostFunctions(), eventName, pluginHandle, callback, context, flag);
}

void AppModule::HostUnsubscribe(const char* eventName, uint32_t pluginHandle)
{
    if (!CanCallHost("Unsubscribe")) {
        return;
    }
    HostFunctions()->Unsubscribe(HostFunctions(), eventName, pluginHandle);
}

void AppModule::HostScheduleJob(const char* jobName, HostJobFunction callback, void* context, double delaySeconds,
                                uint32_t flag)
{
    if (!CanCallHost("ScheduleJob")) {
        return;
    }
    HostFunctions()->ScheduleJob(HostFunctions(), jobName, callback, context, delaySeconds, flag);
}

void AppModule::HostYield()
{
    if (!CanCallHost("Yield")) {
        return;
    }
    HostFunctions()->Yield(HostFunctions());
}

void AppModule::HostBeginWait(const std::string& label, uint32_t zero)
{
    if (!CanCallHost("BeginWait")) {
        return;
    }
    HostFunctions()->BeginWait(HostFunctions(), label.c_str(), zero);
}

void AppModule::HostEndWait()
{
    if (!CanCallHost("EndWait")) {
        return;
    }
    HostFunctions()->EndWait(HostFunctions());
}

bool PluginStartCallback(void* plugin, HostApi* host)
{
    if (plugin == nullptr || host == nullptr) {
        return false;
    }
    // The host calls this through a plain function pointer, so exceptions stop here: they are
    // logged and reported to the host as a failed start.
    try {
        return static_cast<AppModule*>(plugin)->Start(host);
    } catch (const std::exception& error) {
        Log(ERROR, DBG, "Start failed: %s", error.what());
    } catch (...) {
        Log(ERROR, DBG, "%s", "Start failed");
    }
    return false;
}

void PluginShutdownCallback(void* plugin)
{
    if (plugin == nullptr) {
        return;
    }
    auto* module = static_cast<AppModule*>(plugin);
    // The module is marked as finalizing before its subscriptions are cleared, so the mark is
    // already set while that runs.
    module->SetFinalizing();
    try {
        module->ClearSubscriptions();
    } catch (...) {
        // The object goes regardless; nothing may reach the host.
    }
    // The plugin pointer held by the host is dead after this. The page pool is asked to release
    // its regions only once the module's destructor has finished with its memory.
    delete module;
    PagePool::Instance().ReleaseKeptRegions();
}

}  // namespace Vorn

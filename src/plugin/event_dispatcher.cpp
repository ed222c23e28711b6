/*
 * Sets up and tears down the plugin's link to the host's events, and tracks its scheduled jobs.
 * Setup stores the handle and registers three service-proxy handlers, each forwarding to a member
 * of this object. ClearSubscriptions reverses this by the names in the handler table and leaves
 * scheduled jobs alone. Job and service-proxy tables have separate mutexes.
 */
#include "plugin/event_dispatcher.h"

#include "plugin/app_module.h"
#include "plugin/event_handlers.h"

namespace Vorn {

// Withdraws nothing from the host: HostUnsubscribe is pure virtual here, so ClearSubscriptions
// must run while the derived object still exists.
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::ClearSubscriptions()
{
    // Taken out first, so nothing the host does during Unsubscribe can change the walk.
    auto handlers = std::move(eventHandlers_);
    // A moved-from map has unspecified contents; clearing makes it certainly empty.
    eventHandlers_.clear();
    for (const auto& entry : handlers) {
        HostUnsubscribe(entry.first.c_str(), pluginHandle_);
    }
    // Completions still pending are dropped uncalled; they are destroyed outside the lock.
    std::unordered_map<std::string, ServiceProxyCompletion> pending;
    std::unordered_map<std::string, ServiceProxyHandler> asyncHandlers;
    {
        std::lock_guard lock(serviceProxyMutex_);
        pending.swap(pendingServiceProxyRequests_);
        asyncHandlers.swap(asyncServiceProxyHandlers_);
        // The index holds iterators into the order list, so both are emptied under one lock.
        receivedServiceProxyResponses_.clear();
        receivedServiceProxyOrder_.clear();
    }
    lcdsHandlers_.clear();
    exactObservers_.clear();
    wildcardObservers_.clear();
}

void EventDispatcher::RemoveScheduledJob(uint64_t id)
{
    // The callable is destroyed outside the lock: it may own things whose destruction schedules.
    ScheduledJob finished;
    {
        std::lock_guard lock(jobsMutex_);
        const auto entry = scheduledJobs_.find(id);
        // An unknown or already removed id is ignored.
        if (entry == scheduledJobs_.end()) {
            return;
        }
        finished = std::move(entry->second);
        scheduledJobs_.erase(entry);
    }
}

size_t EventDispatcher::GetScheduledJobCount() const
{
    std::lock_guard lock(jobsMutex_);
    return scheduledJobs_.size();
}

void EventDispatcher::Setup(uint32_t pluginHandle, const std::string& shortName, const std::string& userAgent)
{
    // Must precede the AddEventHandler calls, which pass this handle to HostSubscribe.
    pluginHandle_ = pluginHandle;
    shortName_ = shortName;
    userAgent_ = userAgent;
    // Copies the current pointer; a later change of registry_ is not followed.
    observerRegistry_ = registry_;
    auto* module = static_cast<AppModule*>(this);
    requester_ = module;
    module->AddEventHandler<PluginServiceProxyResponse>(
        "OnServiceProxyUuidEvent", [this](const PluginServiceProxyResponse& response) { OnServiceProxyUuidEvent(response); },
        1);
    module->AddEventHandler<PluginServiceProxyResponse>(
        "OnServiceProxyMethodEvent",
        [this](const PluginServiceProxyResponse& response) { OnServiceProxyMethodEvent(response); }, 1);
    module->AddEventHandler<PluginServiceProxyResponse>(
        "OnServiceProxyAsyncEvent", [this](const PluginServiceProxyResponse& response) { OnServiceProxyAsyncEvent(response); },
        1);
}

}  // namespace Vorn

// The plugin's side of the host's events: what it needs to subscribe, and the host calls every
// plugin object makes (implemented by AppModule over the host's function table).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "plugin/event_handler_holder.h"
#include "plugin/host_records.h"
#include "plugin/resource_observer_base.h"
#include "plugin/scheduled_job.h"

namespace Vorn {

class EventDispatcher : public ResourceObserverBase {
public:
    // Counted subscription to the host event of a resource path: the host is subscribed when the
    // first path of an event name comes and unsubscribed when the last one goes.
    void Subscribe(const std::string& uri) override;
    void Unsubscribe(const std::string& uri) override;

    virtual ~EventDispatcher();

    // Withdraws every subscription and empties the handler and observer tables.
    virtual void ClearSubscriptions();

    // The host calls, in the order of the host's function table. No result is read from the host.
    virtual void HostRequest(HostReply* reply, const Vorn::HostRequest* request) = 0;
    virtual void HostFunction1(uint32_t first, uint32_t second) = 0;
    virtual void HostSendEvent(const HostEvent* event) = 0;
    virtual void HostSubscribe(const char* eventName, uint32_t pluginHandle, HostEventFunction callback,
                               void* context, uint32_t flag) = 0;
    virtual void HostUnsubscribe(const char* eventName, uint32_t pluginHandle) = 0;
    virtual void HostScheduleJob(const char* jobName, HostJobFunction callback, void* context, double delaySeconds,
                                 uint32_t flag) = 0;
    virtual void HostYield() = 0;
    virtual void HostBeginWait(const std::string& label, uint32_t zero) = 0;
    virtual void HostEndWait() = 0;

    // Keeps the host's handle of this plugin and its names, and points the observers at the
    // type registry and at this module.
    void Setup(uint32_t pluginHandle, const std::string& shortName, const std::string& userAgent);

    uint32_t GetPluginHandle() const { return pluginHandle_; }
    const std::string& GetUserAgent() const { return userAgent_; }
    bool IsFinalizing() const { return finalizing_; }
    void SetFinalizing() { finalizing_ = true; }

    // A resource event to its exact observer, then to every '*' observer whose pattern matches.
    void HandleJsonApiEvent(const PluginResourceEvent& event);
    // An LCDS message of a registered class becomes a job that calls the class's handler.
    void OnLcdsEvent(const PluginLcdsEvent& event);

    // The holders, shared so that a call keeps its handler alive while tables change under it.
    std::shared_ptr<EventHandlerHolder> FindEventHandler(const std::string& eventName) const;
    std::shared_ptr<const LcdsEventHandler> FindLcdsHandler(const std::string& typeName) const;
    uint32_t GetSubscriptionCount(const std::string& eventName) const;
    BindingTypeRegistry* GetTypeRegistry() const { return registry_; }
    BindingTypeRegistry* GetObserverRegistry() const { return observerRegistry_; }

    // Drops a job that has run; its callable is destroyed with it.
    void RemoveScheduledJob(uint64_t id);
    size_t GetScheduledJobCount() const;

protected:
    EventDispatcher() = default;

    BindingTypeRegistry* registry_ = nullptr;
    uint32_t pluginHandle_ = 0;
    std::string shortName_;
    std::string userAgent_;
    // Entries keep their address until they have run: the host holds it as the job's context.
    std::unordered_map<uint64_t, ScheduledJob> scheduledJobs_;
    uint64_t nextJobId_ = 1;
    mutable std::mutex jobsMutex_;
    bool finalizing_ = false;

    // No locks: the host runs no two callbacks of one plugin at once.
    std::unordered_map<std::string, std::shared_ptr<EventHandlerHolder>> eventHandlers_;
    std::unordered_map<std::string, uint32_t> subscriptionCounts_;
    std::unordered_map<std::string, std::shared_ptr<const ResourceObserver>> exactObservers_;
    std::unordered_map<std::string, std::shared_ptr<const ResourceObserver>> wildcardObservers_;
    std::unordered_map<std::string, std::shared_ptr<const LcdsEventHandler>> lcdsHandlers_;
};

}  // namespace Vorn

// The plugin's side of the host's events: what it needs to subscribe, and the host calls every
// plugin object makes (implemented by AppModule over the host's function table).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "plugin/event_handler_holder.h"
#include "records/host_records.h"
#include "plugin/host_types.h"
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

    // Keeps the host's handle of this plugin and its names, points the observers at the type
    // registry and at this module, and subscribes to the three service-proxy events.
    void Setup(uint32_t pluginHandle, const std::string& shortName, const std::string& userAgent);

    // Service-proxy answers (plugin/service_proxy.cpp): kept until a request of their key is
    // pending, then paired with it.
    void OnServiceProxyUuidEvent(const PluginServiceProxyResponse& response);
    void OnServiceProxyMethodEvent(const PluginServiceProxyResponse& response);
    void OnServiceProxyAsyncEvent(const PluginServiceProxyResponse& response);
    // Completes at most one pending request whose answer has come.
    void FulfillServiceProxyRequests();
    bool IsServiceProxyPending(const std::string& id) const;
    size_t GetPendingServiceProxyCount() const;
    size_t GetReceivedServiceProxyCount() const;
    // Answers that no request claims are kept up to this many, the oldest dropped first.
    static constexpr size_t kMaxReceivedServiceProxyResponses = 256;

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

    // Called once with the answer, under the service-proxy mutex.
    using ServiceProxyCompletion = std::function<void(const PluginServiceProxyResponse&)>;
    using ServiceProxyHandler = std::function<void(const PluginServiceProxyResponse&)>;
    // Stores the answer under its key (replacing one already there) and pairs what it can.
    void ReceiveServiceProxyResponse(const std::string& key, const PluginServiceProxyResponse& response);
    // Guards the pending, received and async-handler tables.
    mutable std::mutex serviceProxyMutex_;
    std::unordered_map<std::string, ServiceProxyCompletion> pendingServiceProxyRequests_;
    // Received answers in arrival order, with an index by key.
    std::list<std::pair<std::string, PluginServiceProxyResponse>> receivedServiceProxyOrder_;
    std::unordered_map<std::string, std::list<std::pair<std::string, PluginServiceProxyResponse>>::iterator>
        receivedServiceProxyResponses_;
    std::unordered_map<std::string, ServiceProxyHandler> asyncServiceProxyHandlers_;

    // The server class names of LCDS record types, by registered type name and by type id;
    // filled at registration, read-only afterwards.
    std::unordered_map<std::string, std::string> lcdsClassNamesByTypeName_;
    std::unordered_map<uint32_t, std::string> lcdsClassNamesByTypeId_;

    // No locks: the host runs no two callbacks of one plugin at once.
    std::unordered_map<std::string, std::shared_ptr<EventHandlerHolder>> eventHandlers_;
    std::unordered_map<std::string, uint32_t> subscriptionCounts_;
    std::unordered_map<std::string, std::shared_ptr<const ResourceObserver>> exactObservers_;
    std::unordered_map<std::string, std::shared_ptr<const ResourceObserver>> wildcardObservers_;
    std::unordered_map<std::string, std::shared_ptr<const LcdsEventHandler>> lcdsHandlers_;
};

}  // namespace Vorn

#include "plugin/event_dispatcher.h"

#include "plugin/app_module.h"

namespace Vorn {

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::ClearSubscriptions()
{
    // Taken out first, so nothing the host does during Unsubscribe can change the walk.
    auto handlers = std::move(eventHandlers_);
    eventHandlers_.clear();
    for (const auto& entry : handlers) {
        HostUnsubscribe(entry.first.c_str(), pluginHandle_);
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
    pluginHandle_ = pluginHandle;
    shortName_ = shortName;
    userAgent_ = userAgent;
    observerRegistry_ = registry_;
    requester_ = static_cast<AppModule*>(this);
}

}  // namespace Vorn

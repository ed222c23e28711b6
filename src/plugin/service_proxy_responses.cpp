// The dispatcher's side of service-proxy calls: answers kept until their request is pending, and
// the pairing of the two in whichever order they come.
#include <mutex>
#include <utility>

#include "core/log.h"
#include "plugin/event_dispatcher.h"
#include "plugin/service_proxy.h"

namespace Vorn {

void EventDispatcher::OnServiceProxyUuidEvent(const PluginServiceProxyResponse& response)
{
    ReceiveServiceProxyResponse(response.uuid, response);
}

void EventDispatcher::OnServiceProxyMethodEvent(const PluginServiceProxyResponse& response)
{
    ReceiveServiceProxyResponse(FormatServiceMethodName(response.serviceName, response.methodName), response);
}

void EventDispatcher::ReceiveServiceProxyResponse(const std::string& key, const PluginServiceProxyResponse& response)
{
    {
        std::lock_guard lock(serviceProxyMutex_);
        const auto known = receivedServiceProxyResponses_.find(key);
        if (known != receivedServiceProxyResponses_.end()) {
            receivedServiceProxyOrder_.erase(known->second);
            receivedServiceProxyResponses_.erase(known);
        }
        // Answers nobody claims (duplicates, answers for other callers) must not pile up; the
        // newest stay, so an answer that beats its uuid reply is still there when it is claimed.
        if (receivedServiceProxyOrder_.size() >= kMaxReceivedServiceProxyResponses) {
            receivedServiceProxyResponses_.erase(receivedServiceProxyOrder_.front().first);
            receivedServiceProxyOrder_.pop_front();
        }
        receivedServiceProxyOrder_.emplace_back(key, response);
        try {
            receivedServiceProxyResponses_.emplace(key, std::prev(receivedServiceProxyOrder_.end()));
        } catch (...) {
            // The two tables must agree: an answer without its index entry would never be found.
            receivedServiceProxyOrder_.pop_back();
            throw;
        }
    }
    FulfillServiceProxyRequests();
}

void EventDispatcher::OnServiceProxyAsyncEvent(const PluginServiceProxyResponse& response)
{
    const std::string key = FormatServiceMethodName(response.serviceName, response.methodName);
    std::lock_guard lock(serviceProxyMutex_);
    const auto handler = asyncServiceProxyHandlers_.find(key);
    if (handler == asyncServiceProxyHandlers_.end()) {
        Log(ERROR, DBG, "%s: Could not find registered handler for async service proxy event %s", shortName_.c_str(),
            key.c_str());
        return;
    }
    handler->second(response);
}

void EventDispatcher::FulfillServiceProxyRequests()
{
    std::lock_guard lock(serviceProxyMutex_);
    for (auto received = receivedServiceProxyOrder_.begin(); received != receivedServiceProxyOrder_.end();
         ++received) {
        const auto pending = pendingServiceProxyRequests_.find(received->first);
        if (pending == pendingServiceProxyRequests_.end()) {
            continue;
        }
        // Both entries leave the tables before the completion runs, so nothing can pair them twice.
        const ServiceProxyCompletion completion = std::move(pending->second);
        pendingServiceProxyRequests_.erase(pending);
        const std::pair<std::string, PluginServiceProxyResponse> answer = std::move(*received);
        receivedServiceProxyResponses_.erase(answer.first);
        receivedServiceProxyOrder_.erase(received);

        completion(answer.second);
        Log(ALWAYS, DBG, "%s: Fulfilled service proxy request: %s", shortName_.c_str(), answer.first.c_str());
        return;
    }
}

bool EventDispatcher::IsServiceProxyPending(const std::string& id) const
{
    std::lock_guard lock(serviceProxyMutex_);
    return pendingServiceProxyRequests_.count(id) != 0;
}

size_t EventDispatcher::GetPendingServiceProxyCount() const
{
    std::lock_guard lock(serviceProxyMutex_);
    return pendingServiceProxyRequests_.size();
}

size_t EventDispatcher::GetReceivedServiceProxyCount() const
{
    std::lock_guard lock(serviceProxyMutex_);
    return receivedServiceProxyOrder_.size();
}

}  // namespace Vorn

/*
 * Routes resource events between the host and the plugin. Subscriptions are counted per event
 * name, so the handler is added with the first and removed with the last. An incoming event goes
 * to the observer of its exact path first, then to those whose pattern matches. Outgoing events
 * are converted to a native value and sent under the name made from their URI, then under the
 * caller's name if that differs.
 */
#include "plugin/resource_observers.h"

#include <exception>
#include <vector>

#include "binding/native_value.h"
#include "binding/native_value_conversion.h"
#include "plugin/event_handlers.h"
#include "plugin/json_api_event.h"

namespace Vorn {

namespace {

constexpr char kJsonApiEventName[] = "OnJsonApiEvent";
constexpr char kEventNotNative[] = "Couldn't convert the event to a native value";
constexpr char kEventNoHost[] = "Event not sent: the plugin is not started";

}  // namespace

void EventDispatcher::Subscribe(const std::string& uri)
{
    const std::string name = MakeJsonApiEventName(uri);
    if (++subscriptionCounts_[name] == 1) {
        static_cast<AppModule*>(this)->AddEventHandler<PluginResourceEvent>(
            name.c_str(), [this](const PluginResourceEvent& event) { HandleJsonApiEvent(event); }, 0);
    }
}

void EventDispatcher::Unsubscribe(const std::string& uri)
{
    const std::string name = MakeJsonApiEventName(uri);
    const auto count = subscriptionCounts_.find(name);
    // The entry stays at 0 after the last unsubscribe, so a surplus call has to stop here before
    // the count drops below zero.
    if (count == subscriptionCounts_.end() || count->second == 0) {
        return;
    }
    if (--count->second == 0) {
        HostUnsubscribe(name.c_str(), pluginHandle_);
        eventHandlers_.erase(name);
    }
}

void EventDispatcher::HandleJsonApiEvent(const PluginResourceEvent& event)
{
    std::string key;
    // front() needs a non-empty string, so emptiness is tested first. Only the lookup key gets the
    // slash: "a/b" is looked up as "/a/b", while observers still see "a/b".
    if (event.uri.empty() || event.uri.front() != '/') {
        key.reserve(event.uri.size() + 1);
        key.push_back('/');
    }
    key.append(event.uri);

    // Every observer is held by this call while it runs: one may observe or replace paths.
    if (const auto exact = exactObservers_.find(key); exact != exactObservers_.end()) {
        const std::shared_ptr<const ResourceObserver> observer = exact->second;
        (*observer)(event);
    }
    if (wildcardObservers_.empty()) {
        return;
    }
    // Matches are collected before any is called, because an observer that changes
    // wildcardObservers_ would upset the loop over it.
    std::vector<std::shared_ptr<const ResourceObserver>> matching;
    for (const auto& [pattern, observer] : wildcardObservers_) {
        if (MatchesResourcePattern(pattern, key)) {
            matching.push_back(observer);
        }
    }
    for (const auto& observer : matching) {
        (*observer)(event);
    }
}

// The shared pointer keeps the holder alive for the caller even if Unsubscribe erases the entry
// meanwhile.
std::shared_ptr<EventHandlerHolder> EventDispatcher::FindEventHandler(const std::string& eventName) const
{
    const auto entry = eventHandlers_.find(eventName);
    return entry != eventHandlers_.end() ? entry->second : nullptr;
}

uint32_t EventDispatcher::GetSubscriptionCount(const std::string& eventName) const
{
    const auto entry = subscriptionCounts_.find(eventName);
    return entry != subscriptionCounts_.end() ? entry->second : 0;
}

MaybeType<Failure, void> AppModule::SendEvent(const char* eventName, const PluginResourceEvent& event, uint32_t flags)
{
    // Declared outside the try so that the catch block can free it.
    NativeValue native{};
    try {
        BindingResult converted;
        ToBindingProperty(converted, event, registry_);
        if (!converted.IsOk()) {
            return Failure(converted.GetError(), 0);
        }
        if (!HasHost()) {
            return Failure(kEventNoHost, 0);
        }
        const std::string name = MakeJsonApiEventName(event.uri);
        if (!ValueToNative(nullptr, &native, converted.GetValue(), registry_)) {
            return Failure(kEventNotNative, 0);
        }
        // The record borrows the text of name and the native value, so both must last until the
        // second send is done.
        HostEvent record{name.c_str(), native, flags, nullptr};
        HostSendEvent(&record);
        if (eventName != nullptr && name != eventName) {
            record.name = eventName;
            HostSendEvent(&record);
        }
        FreeNativeValue(&native);
        return MaybeType<Failure, void>::Success();
    } catch (const std::exception& error) {
        FreeNativeValue(&native);
        return Failure(error.what(), 0);
    }
}

void AppModule::PublishResourceDeleted(const std::string& uri)
{
    const PluginResourceEvent event{uri, PluginResourceEventType::Delete, BindingProperty{}};
    SendEvent(kJsonApiEventName, event, 0);
}

}  // namespace Vorn

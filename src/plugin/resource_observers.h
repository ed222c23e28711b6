// Typed resource observers (a first read given as a Create, then every event of the path) and
// the publishing of this plugin's own resource changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "api/http_method.h"
#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/native_value_conversion.h"
#include "plugin/app_module.h"
#include "plugin/host_request.h"
#include "plugin/host_types.h"
#include "plugin/resource_event.h"

namespace Vorn {

// The observer kept for a path: converts the event's data to T and calls the handler. Data that
// does not convert drops the event; nothing thrown leaves.
template <typename T>
class OnObservedResourceUpdate {
public:
    OnObservedResourceUpdate(const AppModule* module, std::function<void(const ResourceEvent<T>&)> handler)
        : module_(module), handler_(std::move(handler))
    {
    }

    void operator()(const PluginResourceEvent& event) const noexcept
    {
        try {
            ResourceEvent<T> typed{event.uri, event.eventType, T{}};
            if (event.eventType != PluginResourceEventType::Delete) {
                if constexpr (std::is_same_v<T, BindingProperty>) {
                    typed.data.CopyFrom(event.data);
                } else {
                    BindingResult status;
                    FromBindingProperty(status, typed.data, event.data, kNativeValueName,
                                        module_->GetObserverRegistry());
                    if (!status.IsOk()) {
                        return;
                    }
                }
            }
            handler_(typed);
        } catch (...) {
            // The event is dropped.
        }
    }

private:
    const AppModule* module_;
    std::function<void(const ResourceEvent<T>&)> handler_;
};

template <typename T>
void AppModule::ObserveResource(const std::string& uri, std::function<void(const ResourceEvent<T>&)> handler)
{
    auto observer = std::make_shared<const ResourceObserver>(OnObservedResourceUpdate<T>(this, std::move(handler)));
    const bool wildcard = uri.find('*') != std::string::npos;
    (wildcard ? wildcardObservers_ : exactObservers_)[uri] = observer;
    // Subscribed before the read, so a change during the read is not missed.
    Subscribe(uri);
    if (wildcard) {
        return;
    }
    MaybeType<Failure, BindingProperty> read;
    SendHostRequestAs<BindingProperty>(read, kHttpMethodGet, uri);
    if (read.IsFailure()) {
        return;
    }
    const PluginResourceEvent created{uri, PluginResourceEventType::Create, read.TakeValue()};
    (*observer)(created);
}

template <typename T>
void AppModule::PublishJsonApiEvent(PluginResourceEventType eventType, const std::string& uri, const T& value)
{
    BindingResult converted;
    ToBindingProperty(converted, value, registry_);
    if (!converted.IsOk()) {
        return;
    }
    const PluginResourceEvent event{uri, eventType, std::move(converted.GetValue())};
    SendEvent("OnJsonApiEvent", event, 0);
}

}  // namespace Vorn

// The generic event-handler table: the host callback that turns an event's payload into T and
// calls the handler kept under the event's name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/native_value_conversion.h"
#include "plugin/app_module.h"
#include "plugin/event_handler_holder.h"
#include "records/host_records.h"

namespace Vorn {

// Given to the host at Subscribe, with the module as context. A payload that does not convert,
// a name without a handler and a malformed event are dropped silently; nothing thrown leaves.
template <typename T>
void HostEventCallback(const HostEvent* event) noexcept
{
    if (event == nullptr || event->name == nullptr || event->context == nullptr) {
        return;
    }
    try {
        const auto* module = static_cast<const AppModule*>(event->context);
        // The call holds its own reference: a nested callback may replace the table entry.
        const std::shared_ptr<EventHandlerHolder> holder = module->FindEventHandler(event->name);
        const auto* handler = dynamic_cast<const TypedEventHandler<T>*>(holder.get());
        if (handler == nullptr) {
            return;
        }
        BindingProperty value;
        if (!NativeToValue(nullptr, value, event->value, kNativeResultName)) {
            return;
        }
        T payload{};
        BindingResult status;
        FromBindingProperty(status, payload, value, kNativeResultName, module->GetTypeRegistry());
        if (!status.IsOk()) {
            return;
        }
        (*handler)(payload);
    } catch (...) {
        // The event is dropped; the host never sees an exception.
    }
}

template <typename T>
void AppModule::AddEventHandler(const char* eventName, std::function<void(const T&)> handler, uint32_t flag)
{
    eventHandlers_[eventName] = std::make_shared<TypedEventHandler<T>>(std::move(handler));
    HostSubscribe(eventName, GetPluginHandle(), &HostEventCallback<T>, this, flag);
}

}  // namespace Vorn

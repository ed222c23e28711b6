// LCDS messages: a typed handler per server class, reached through a job made for each message.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "binding/native_value_conversion.h"
#include "plugin/app_module.h"
#include "plugin/event_handlers.h"
#include "plugin/host_types.h"

namespace Vorn {

inline constexpr char LcdsEventNamePrefix[] = "OnLcdsEvent_";

// "OnLcdsEvent_" and the class name, every '.' made '_'.
std::string MakeLcdsEventName(std::string_view typeName);

// Runs the class's handler, looked up again, with the job's own copy of the message.
void RunLcdsEventJob(const EventDispatcher& dispatcher, const PluginLcdsEvent& event);

// The handler kept for one class: converts the body to T and calls the typed handler. A body that
// does not convert drops the message; nothing thrown leaves.
template <typename T>
class OnLcdsEventAs {
public:
    OnLcdsEventAs(const AppModule* module, std::string typeName, std::function<void(const T&)> handler)
        : module_(module), typeName_(std::move(typeName)), handler_(std::move(handler))
    {
    }

    void operator()(const PluginLcdsEvent& event) const noexcept
    {
        try {
            T message{};
            BindingResult status;
            FromBindingProperty(status, message, event.body, kNativeValueName, module_->GetTypeRegistry());
            if (status.IsOk()) {
                handler_(message);
            }
        } catch (...) {
            // The message is dropped.
        }
    }

private:
    const AppModule* module_;
    std::string typeName_;
    std::function<void(const T&)> handler_;
};

template <typename T>
void AppModule::AddLcdsEventHandler(const std::string& typeName, std::function<void(const T&)> handler)
{
    lcdsHandlers_[typeName] = std::make_shared<const LcdsEventHandler>(OnLcdsEventAs<T>(this, typeName, std::move(handler)));
    AddEventHandler<PluginLcdsEvent>(
        MakeLcdsEventName(typeName).c_str(), [this](const PluginLcdsEvent& event) { OnLcdsEvent(event); }, 1);
}

}  // namespace Vorn

#include "plugin/event_dispatcher.h"

#include "plugin/app_module.h"

namespace Vorn {

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::ClearSubscriptions() {}

void EventDispatcher::Setup(uint32_t pluginHandle, const std::string& shortName, const std::string& userAgent)
{
    pluginHandle_ = pluginHandle;
    shortName_ = shortName;
    userAgent_ = userAgent;
    observerRegistry_ = registry_;
    requester_ = static_cast<AppModule*>(this);
}

}  // namespace Vorn

#include "plugin/lcds_events.h"

#include <algorithm>

#include "core/format.h"
#include "plugin/steady_clock.h"

namespace Vorn {

std::string MakeLcdsEventName(std::string_view typeName)
{
    std::string name(LcdsEventNamePrefix);
    name.append(typeName);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

std::shared_ptr<const LcdsEventHandler> EventDispatcher::FindLcdsHandler(const std::string& typeName) const
{
    const auto entry = lcdsHandlers_.find(typeName);
    return entry != lcdsHandlers_.end() ? entry->second : nullptr;
}

void EventDispatcher::OnLcdsEvent(const PluginLcdsEvent& event)
{
    if (lcdsHandlers_.find(event.typeName) == lcdsHandlers_.end()) {
        return;
    }
    // The job keeps its own deep copy: the host's record is gone once the callback returns.
    auto message = std::make_shared<const PluginLcdsEvent>(event);
    static_cast<AppModule*>(this)->ScheduleJob(
        Format("Event: OnLcdsEvent (%1)", event.typeName),
        [this, message] { RunLcdsEventJob(*this, *message); }, SteadyClockNow());
}

void RunLcdsEventJob(const EventDispatcher& dispatcher, const PluginLcdsEvent& event)
{
    // Held by the job while it runs: the handler may replace itself.
    if (const std::shared_ptr<const LcdsEventHandler> handler = dispatcher.FindLcdsHandler(event.typeName)) {
        (*handler)(event);
    }
}

}  // namespace Vorn

// The shared holders of the event tables: one handler per event name (its payload type fixed by
// the host callback subscribed for that name), resource observers and LCDS class handlers.
#pragma once

#include <functional>
#include <utility>

namespace Vorn {

struct PluginLcdsEvent;
struct PluginResourceEvent;

// The untyped face of an event handler; the host callback finds its own payload type by cast.
class EventHandlerHolder {
public:
    virtual ~EventHandlerHolder() = default;
};

template <typename T>
class TypedEventHandler final : public EventHandlerHolder {
public:
    explicit TypedEventHandler(std::function<void(const T&)> handler) : handler_(std::move(handler)) {}

    void operator()(const T& payload) const { handler_(payload); }

private:
    std::function<void(const T&)> handler_;
};

using ResourceObserver = std::function<void(const PluginResourceEvent&)>;
using LcdsEventHandler = std::function<void(const PluginLcdsEvent&)>;

}  // namespace Vorn

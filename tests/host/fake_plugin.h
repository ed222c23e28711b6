// A stand-in plugin for the host's tests: plain functions that call the host through the table
// it was given, and callbacks that record or run what the test wants when the host calls back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/host_value.h"
#include "host/plugin_host.h"
#include "records/host_records.h"

namespace TavHost::Testing {

class FakePlugin {
public:
    explicit FakePlugin(PluginHost& host, std::string name = "fake")
        : host_(host), handle_(host.AddPlugin(std::move(name))), api_(host.Api(handle_))
    {
        host_.SetState(handle_, PluginHost::PluginState::Started);
    }

    uint32_t Handle() const { return handle_; }
    Vorn::HostApi* Api() const { return api_; }
    const Vorn::HostFunctionTable* Table() const { return api_->functions; }

    void Subscribe(const char* name, Vorn::HostEventFunction callback, void* context, uint32_t flag = 0) const
    {
        Table()->Subscribe(Table(), name, handle_, callback, context, flag);
    }
    void Unsubscribe(const char* name) const { Table()->Unsubscribe(Table(), name, handle_); }
    void SendEvent(const char* name, const Vorn::NativeValue& value, uint32_t flags = 0) const
    {
        Vorn::HostEvent event{};
        event.name = name;
        event.value = value;
        event.flags = flags;
        Table()->SendEvent(Table(), &event);
    }
    void ScheduleJob(const char* name, Vorn::HostJobFunction callback, void* context, double delay,
                     uint32_t flag = 0) const
    {
        Table()->ScheduleJob(Table(), name, callback, context, delay, flag);
    }
    void Yield() const { Table()->Yield(Table()); }
    void BeginWait(const char* label) const { Table()->BeginWait(Table(), label, 0); }
    void EndWait() const { Table()->EndWait(Table()); }
    void Log(int32_t level, const char* text) const { Table()->Log(Table(), level, text); }
    void Request(Vorn::HostReply* reply, const Vorn::HostRequest* request) const
    {
        Table()->Request(Table(), reply, request);
    }

private:
    PluginHost& host_;
    uint32_t handle_;
    Vorn::HostApi* api_;
};

// What an event callback saw.
struct ReceivedEvent {
    std::string name;
    std::string valueJson;
    uint32_t flags = 0;
};

// Context of RecordEvent: every event delivered to it, in order, plus a shared trace.
struct EventLog {
    std::string tag;
    std::vector<ReceivedEvent> events;
    std::vector<std::string>* trace = nullptr;
};

inline void RecordEvent(const Vorn::HostEvent* event)
{
    auto* log = static_cast<EventLog*>(event->context);
    log->events.push_back({event->name, NativeToJson(event->value), event->flags});
    if (log->trace != nullptr) log->trace->push_back(log->tag + ":" + event->name);
}

// Context of RunEventAction and RunJobAction: what the callback does.
struct EventAction {
    std::function<void(const Vorn::HostEvent*)> action;
};
inline void RunEventAction(const Vorn::HostEvent* event)
{
    static_cast<EventAction*>(event->context)->action(event);
}

struct JobAction {
    std::function<void()> action;
};
inline void RunJobAction(void* context)
{
    static_cast<JobAction*>(context)->action();
}

}  // namespace TavHost::Testing

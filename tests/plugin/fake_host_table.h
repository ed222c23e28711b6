// A host function table made of plain functions that record what the plugin asks of the host.
// The table is the first member, so each entry finds its host from the table pointer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "binding/native_value_conversion.h"
#include "records/host_records.h"

namespace Vorn {

struct FakeHostJob {
    std::string name;
    HostJobFunction callback = nullptr;
    void* context = nullptr;
    double delay = 0;
    uint32_t flag = 0;
};

struct FakeHostSubscription {
    HostEventFunction callback = nullptr;
    void* context = nullptr;
    uint32_t flag = 0;
};

// An event the plugin sent, copied during the call (the plugin frees its record right after).
struct FakeHostSentEvent {
    std::string name;
    BindingProperty value;
    uint32_t flags = 0;
    bool nullContext = false;
};

struct FakeHost {
    HostFunctionTable table{};
    HostApi api{};
    // The live subscriptions by event name; a repeated Subscribe replaces the earlier one.
    std::map<std::string, FakeHostSubscription> subscriptions;
    std::vector<FakeHostSentEvent> sentEvents;
    std::vector<std::pair<int32_t, std::string>> logLines;
    std::vector<std::string> calls;
    std::vector<FakeHostJob> jobs;
    // Runs inside every Yield, standing in for the work the host does in its round.
    std::function<void()> onYield;
    // Runs inside ScheduleJob, to check that a job may run before ScheduleJob returns.
    bool runJobsAtOnce = false;
    // Answers every Request; without it a request is recorded and its reply left as it came.
    std::function<void(HostReply* reply, const HostRequest* request)> onRequest;

    static FakeHost& From(const HostFunctionTable* table)
    {
        return *reinterpret_cast<FakeHost*>(const_cast<HostFunctionTable*>(table));
    }

    FakeHost()
    {
        table.Log = [](const HostFunctionTable* t, int32_t level, const char* message) {
            From(t).logLines.emplace_back(level, message);
        };
        table.Yield = [](const HostFunctionTable* t) {
            FakeHost& host = From(t);
            host.calls.push_back("Yield");
            if (host.onYield) {
                host.onYield();
            }
        };
        table.BeginWait = [](const HostFunctionTable* t, const char* label, uint32_t zero) {
            From(t).calls.push_back(std::string("BeginWait ") + label + " " + std::to_string(zero));
        };
        table.EndWait = [](const HostFunctionTable* t) { From(t).calls.push_back("EndWait"); };
        table.Unsubscribe = [](const HostFunctionTable* t, const char* name, uint32_t handle) {
            From(t).calls.push_back(std::string("Unsubscribe ") + name + " " + std::to_string(handle));
            From(t).subscriptions.erase(name);
        };
        table.ScheduleJob = [](const HostFunctionTable* t, const char* name, HostJobFunction callback, void* context,
                               double delay, uint32_t flag) {
            FakeHost& host = From(t);
            host.jobs.push_back({name, callback, context, delay, flag});
            if (host.runJobsAtOnce) {
                callback(context);
            }
        };
        table.Request = [](const HostFunctionTable* t, HostReply* reply, const HostRequest* request) {
            FakeHost& host = From(t);
            host.calls.push_back(std::string("Request ") + request->url.Get());
            if (host.onRequest) {
                host.onRequest(reply, request);
            }
        };
        table.Subscribe = [](const HostFunctionTable* t, const char* name, uint32_t handle, HostEventFunction callback,
                             void* context, uint32_t flag) {
            FakeHost& host = From(t);
            host.calls.push_back(std::string("Subscribe ") + name + " " + std::to_string(handle) + " " +
                                 std::to_string(flag));
            host.subscriptions[name] = {callback, context, flag};
        };
        table.SendEvent = [](const HostFunctionTable* t, const HostEvent* event) {
            FakeHost& host = From(t);
            FakeHostSentEvent sent;
            sent.name = event->name;
            NativeToValue(nullptr, sent.value, event->value, kNativeResultName);
            sent.flags = event->flags;
            sent.nullContext = event->context == nullptr;
            host.sentEvents.push_back(std::move(sent));
        };
        api.functions = &table;
        api.pluginHandle = 77;
    }

    // Delivers an event to the callback subscribed under `name`, as the host would; false when
    // nothing is subscribed under it.
    bool Deliver(const std::string& name, const NativeValue& value, uint32_t flags = 0)
    {
        const auto entry = subscriptions.find(name);
        if (entry == subscriptions.end()) {
            return false;
        }
        const FakeHostSubscription subscription = entry->second;
        const HostEvent event{name.c_str(), value, flags, subscription.context};
        subscription.callback(&event);
        return true;
    }

    // Runs the job the plugin scheduled as index i, as the host would when it comes due.
    void RunJob(size_t i) { jobs.at(i).callback(jobs.at(i).context); }
};

}  // namespace Vorn

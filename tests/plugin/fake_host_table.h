// A host function table made of plain functions that record what the plugin asks of the host.
// The table is the first member, so each entry finds its host from the table pointer.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/host_records.h"

namespace Vorn {

struct FakeHostJob {
    std::string name;
    HostJobFunction callback = nullptr;
    void* context = nullptr;
    double delay = 0;
    uint32_t flag = 0;
};

struct FakeHost {
    HostFunctionTable table{};
    HostApi api{};
    std::vector<std::pair<int32_t, std::string>> logLines;
    std::vector<std::string> calls;
    std::vector<FakeHostJob> jobs;
    // Runs inside every Yield, standing in for the work the host does in its round.
    std::function<void()> onYield;
    // Runs inside ScheduleJob, to check that a job may run before ScheduleJob returns.
    bool runJobsAtOnce = false;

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
        };
        table.ScheduleJob = [](const HostFunctionTable* t, const char* name, HostJobFunction callback, void* context,
                               double delay, uint32_t flag) {
            FakeHost& host = From(t);
            host.jobs.push_back({name, callback, context, delay, flag});
            if (host.runJobsAtOnce) {
                callback(context);
            }
        };
        api.functions = &table;
        api.pluginHandle = 77;
    }

    // Runs the job the plugin scheduled as index i, as the host would when it comes due.
    void RunJob(size_t i) { jobs.at(i).callback(jobs.at(i).context); }
};

}  // namespace Vorn

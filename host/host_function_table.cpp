/*
 * Each table entry is a plain function that passes its call to the PluginHost behind the table,
 * and Guarded is the one way there: it finds the slot from the table, hands over the slot's handle
 * as the caller and turns an exception into a reported error. A release gets a reply and no table,
 * so a map from reply address to host stands in for the table there. A reply has to be registered
 * before its release function runs, or the release is refused. The map is shared by every host in
 * the process and has no lock of its own.
 */
#include "host/host_function_table.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include "host/plugin_host.h"

namespace TavHost {

using Vorn::HostFunctionTable;

namespace {

// Runs one host function for the slot behind the table; whatever goes wrong stays on this side.
template <class Body>
void Guarded(const char* function, const HostFunctionTable* table, Body&& body)
{
    // Without a table there is no slot and so no host to report to, which leaves stderr as the
    // outlet.
    if (table == nullptr) {
        std::fprintf(stderr, "tav-host: %s called with a null function table\n", function);
        return;
    }
    // The slot gives both the host to call and the handle of the calling plugin, so no entry takes
    // the caller's identity from its other arguments.
    PluginHost::PluginSlot* slot = PluginHost::SlotFromTable(table);
    try {
        body(*slot->host, slot->handle);
    } catch (const std::exception& error) {
        // Building or storing the report can throw as well, so it has a guard of its own; the
        // fallback prints the function name without building a std::string.
        try {
            slot->host->ReportError(std::string(function) + " failed in the host: " + error.what());
        } catch (...) {
            std::fprintf(stderr, "tav-host: %s failed in the host\n", function);
        }
    } catch (...) {
        try {
            slot->host->ReportError(std::string(function) + " failed in the host");
        } catch (...) {
            std::fprintf(stderr, "tav-host: %s failed in the host\n", function);
        }
    }
}

void Request(const HostFunctionTable* table, Vorn::HostReply* reply, const Vorn::HostRequest* request)
{
    Guarded("Request", table, [&](PluginHost& host, uint32_t caller) { host.OnRequest(caller, reply, request); });
}

void Function1(const HostFunctionTable* table, uint32_t first, uint32_t second)
{
    Guarded("host entry 1", table, [&](PluginHost& host, uint32_t caller) { host.OnFunction1(caller, first, second); });
}

void SendEvent(const HostFunctionTable* table, const Vorn::HostEvent* event)
{
    Guarded("SendEvent", table, [&](PluginHost& host, uint32_t caller) { host.OnSendEvent(caller, event); });
}

void Subscribe(const HostFunctionTable* table, const char* eventName, uint32_t pluginHandle,
               Vorn::HostEventFunction callback, void* context, uint32_t flag)
{
    // The handle the plugin passed and the one found from its table both go on, so the host can
    // tell them apart.
    Guarded("Subscribe", table, [&](PluginHost& host, uint32_t caller) {
        host.OnSubscribe(caller, eventName, pluginHandle, callback, context, flag);
    });
}

void Unsubscribe(const HostFunctionTable* table, const char* eventName, uint32_t pluginHandle)
{
    Guarded("Unsubscribe", table,
            [&](PluginHost& host, uint32_t caller) { host.OnUnsubscribe(caller, eventName, pluginHandle); });
}

void ScheduleJob(const HostFunctionTable* table, const char* name, Vorn::HostJobFunction callback, void* context,
                 double delaySeconds, uint32_t flag)
{
    Guarded("ScheduleJob", table, [&](PluginHost& host, uint32_t caller) {
        host.OnScheduleJob(caller, name, callback, context, delaySeconds, flag);
    });
}

void Yield(const HostFunctionTable* table)
{
    Guarded("Yield", table, [&](PluginHost& host, uint32_t caller) { host.OnYield(caller); });
}

void BeginWait(const HostFunctionTable* table, const char* label, uint32_t zero)
{
    Guarded("BeginWait", table, [&](PluginHost& host, uint32_t caller) { host.OnBeginWait(caller, label, zero); });
}

void EndWait(const HostFunctionTable* table)
{
    Guarded("EndWait", table, [&](PluginHost& host, uint32_t caller) { host.OnEndWait(caller); });
}

void Log(const HostFunctionTable* table, int32_t level, const char* message)
{
    Guarded("Log", table, [&](PluginHost& host, uint32_t caller) { host.OnLog(caller, level, message); });
}

std::map<Vorn::HostReply*, PluginHost*>& ReplyOwners()
{
    // Built on first use, so registering works whatever the order of static initialisation.
    static std::map<Vorn::HostReply*, PluginHost*> owners;
    return owners;
}

void ReleaseReply(Vorn::HostReply* reply)
{
    try {
        auto& owners = ReplyOwners();
        // Only the address is compared and the reply is not read, so a pointer to a reply that is
        // already gone can still be looked up.
        const auto found = owners.find(reply);
        if (found == owners.end()) {
            // Not ours, or released twice: freeing anything now could free it twice.
            std::fprintf(stderr, "tav-host: release of a reply the host does not hold\n");
            return;
        }
        found->second->OnReleaseReply(reply);
    } catch (...) {
        std::fprintf(stderr, "tav-host: releasing a reply failed in the host\n");
    }
}

}  // namespace

HostFunctionTable MakeHostFunctionTable()
{
    // Value initialisation leaves no member of the table indeterminate, even one that is not
    // assigned below.
    HostFunctionTable table{};
    table.Request = &Request;
    table.Function1 = &Function1;
    table.SendEvent = &SendEvent;
    table.Subscribe = &Subscribe;
    table.Unsubscribe = &Unsubscribe;
    table.ScheduleJob = &ScheduleJob;
    table.Yield = &Yield;
    table.BeginWait = &BeginWait;
    table.EndWait = &EndWait;
    table.Log = &Log;
    return table;
}

Vorn::HostReplyRelease HostReplyReleaseFunction()
{
    return &ReleaseReply;
}

void RegisterReplyOwner(Vorn::HostReply* reply, PluginHost* host)
{
    // Registering an address again replaces its owner, which matters when a later reply reuses the
    // address.
    ReplyOwners()[reply] = host;
}

void UnregisterReplyOwner(Vorn::HostReply* reply)
{
    // Erasing a reply that is not registered does nothing.
    ReplyOwners().erase(reply);
}

}  // namespace TavHost

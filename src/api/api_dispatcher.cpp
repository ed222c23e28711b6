/*
 * Keeps one route entry per binding function and turns the set into the record the host reads at
 * registration. The entry map is guarded by a mutex, while the host tables and contexts are not.
 * Registration works from a snapshot, builds the native tables, then the function table, and
 * lastly gives each function record its callback and context.
 */
#include "api/api_dispatcher.h"

#include <cstring>

#include "api/request_serving.h"
#include "api/route_entry.h"
#include "binding/binding_type_records.h"

namespace Vorn {

ApiDispatcher::ApiDispatcher()
{
    Reset();
}

ApiDispatcher::~ApiDispatcher()
{
    RemoveAllRouteEntries();
}

RouteEntry* ApiDispatcher::FindRouteEntry(const BindingFunctionRecord* function) const
{
    std::lock_guard lock(routeMutex_);
    const auto found = routeEntries_.find(function);
    return found != routeEntries_.end() ? found->second.get() : nullptr;
}

RouteEntry* ApiDispatcher::AddRouteEntry(const BindingFunctionRecord* function)
{
    auto entry = std::make_unique<RouteEntry>();
    entry->function = function;
    if (function != nullptr) {
        entry->argumentLocations.assign(function->parameters.size(), 0);
        entry->pattern.Compile(function->name);
    }
    std::lock_guard lock(routeMutex_);
    // An existing entry wins: emplace then leaves the map unchanged and the new entry is
    // discarded.
    auto [position, added] = routeEntries_.emplace(function, std::move(entry));
    return position->second.get();
}

ApiDispatcher::RouteEntryMap ApiDispatcher::SnapshotRouteEntries() const
{
    std::lock_guard lock(routeMutex_);
    RouteEntryMap copy;
    copy.reserve(routeEntries_.size());
    for (const auto& [function, entry] : routeEntries_) {
        copy.emplace(function, entry.get());
    }
    return copy;
}

void ApiDispatcher::RemoveAllRouteEntries()
{
    // Walking a snapshot lets the map shrink during the loop. An entry that has gone in the
    // meantime is skipped.
    for (const auto& [function, entry] : SnapshotRouteEntries()) {
        std::unique_ptr<RouteEntry> removed;
        {
            std::lock_guard lock(routeMutex_);
            const auto found = routeEntries_.find(function);
            if (found == routeEntries_.end()) {
                continue;
            }
            removed = std::move(found->second);
            routeEntries_.erase(found);
        }
        // The handler and entry are destroyed outside the lock, so a destructor that calls back
        // into the route lookups can't deadlock on the non-recursive mutex. The function goes last
        // because the entry points to it.
        removed->handler.reset();
        removed.reset();
        RemoveFunction(function);
    }
}

void ApiDispatcher::RegisterApiWithHost(HostRegistrationRecord& record)
{
    RouteEntriesByName routes;
    for (const auto& [function, entry] : SnapshotRouteEntries()) {
        if (function != nullptr) {
            // When two functions share a name, the first one met is kept, and the snapshot's order
            // is unspecified.
            routes.emplace(function->name, entry);
        }
    }
    hostContexts_.clear();
    // Must come before BuildHostFunctionTable, which looks up each route's native function entry
    // in these tables.
    const NativeApiTables& native = BuildNativeApiHelp(hostTables_.native, *this);
    BuildHostFunctionTable(hostTables_, routes);

    std::memset(&record, 0, sizeof(record));
    record.functions.Set(hostTables_.functions.empty() ? nullptr : hostTables_.functions.data());
    record.functionCount.Set(static_cast<uint32_t>(hostTables_.functions.size()));
    record.types.Set(native.types.Get());
    record.typeCount.Set(native.typeCount.Get());
    record.events.Set(native.events.Get());
    record.eventCount.Set(native.eventCount.Get());

    hostContexts_.reserve(routes.size());
    for (const auto& [name, entry] : routes) {
        // The host receives the address of this element. Pointers to unordered_map elements
        // survive later insertions, but not the clear at the next registration.
        hostContexts_.emplace(name, HostContext{this, entry});
    }
    for (size_t i = 0; i < hostTables_.functions.size(); ++i) {
        HttpFunctionInfo& info = hostTables_.functions[i];
        const auto found = hostContexts_.find(hostTables_.routes[i]->function->name);
        info.requestCallback.Set(&OnHostHttpRequest);
        info.function.hostContext.Set(found != hostContexts_.end() ? &found->second : nullptr);
    }
}

const HostContext* ApiDispatcher::FindHostContext(std::string_view functionName) const
{
    const auto found = hostContexts_.find(std::string(functionName));
    return found != hostContexts_.end() ? &found->second : nullptr;
}

}  // namespace Vorn

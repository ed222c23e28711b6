// The plugin's type registry, extended with its routes and the tables that hand them to the host
// once, at initialisation.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "api/api_host_tables.h"
#include "api/host_context.h"
#include "binding/binding_type_registry.h"
#include "records/host_records.h"

namespace Vorn {

struct RouteEntry;

class ApiDispatcher : public BindingTypeRegistry {
public:
    using RouteEntryMap = std::unordered_map<const BindingFunctionRecord*, RouteEntry*>;

    // Starts with the built-in types registered.
    ApiDispatcher();
    // Removes every route (its handler, entry and function), then the host tables.
    ~ApiDispatcher() override;

    ApiDispatcher(const ApiDispatcher&) = delete;
    ApiDispatcher& operator=(const ApiDispatcher&) = delete;

    // The entry of that function, or null.
    RouteEntry* FindRouteEntry(const BindingFunctionRecord* function) const;
    // A new empty entry for the function, with one undeclared location per parameter. An entry
    // that exists for the function is returned as it is.
    RouteEntry* AddRouteEntry(const BindingFunctionRecord* function);
    // A copy of the function-to-entry map.
    RouteEntryMap SnapshotRouteEntries() const;
    void RemoveAllRouteEntries();

    // Fills the record with the routes, types and events; what it points to belongs to the
    // dispatcher and stays unchanged until it is destroyed or this runs again.
    void RegisterApiWithHost(HostRegistrationRecord& record);

    // The context the host is given for the function of that name, or null.
    const HostContext* FindHostContext(std::string_view functionName) const;

private:
    std::unordered_map<const BindingFunctionRecord*, std::unique_ptr<RouteEntry>> routeEntries_;
    mutable std::mutex routeMutex_;
    std::unordered_map<std::string, HostContext> hostContexts_;
    ApiHostTables hostTables_;
};

}  // namespace Vorn

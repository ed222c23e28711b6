// The packed tables through which the routes reach the host: one HttpFunctionInfo per route with
// its argument locations and text lists, beside the registry's function, type and event tables.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/native_api_tables.h"
#include "records/host_records.h"

namespace Vorn {

struct RouteEntry;

// Owns every array the host is pointed at; they stay valid and unchanged until the next build or
// destruction.
struct ApiHostTables {
    NativeApiTableSet native;
    std::vector<HttpFunctionInfo> functions;
    std::vector<RouteEntry*> routes;                            // the route of each function record, in array order
    std::vector<std::vector<ArgumentLocationEntry>> locations;  // one array per route
    std::vector<std::vector<HostTextListEntry>> textLists;      // one array per route
    std::vector<std::vector<const char*>> texts;                // the text pointer arrays
};

// Routes by the name of their function.
using RouteEntriesByName = std::unordered_map<std::string, RouteEntry*>;

// One HttpFunctionInfo per route (in the map's order), each beginning with a copy of the native
// function entry of its name and linked to the next. The context word and request callback are
// left for the caller.
void BuildHostFunctionTable(ApiHostTables& tables, const RouteEntriesByName& routes);

}  // namespace Vorn

// One registered route: its function, handler, path and method, the argument locations handed
// to the host, and its compiled path pattern.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/route_handler.h"
#include "api/route_pattern.h"

namespace Vorn {

struct BindingFunctionRecord;

struct RouteEntry {
    const BindingFunctionRecord* function = nullptr;  // not owned
    std::unique_ptr<RouteHandler> handler;
    std::string path;                                 // the route template, one trailing '/' removed
    uint32_t method = 0;                              // HttpMethod; 0 accepts any method
    std::string methodText;                           // for method 8 only
    uint8_t flag = 0;                                 // copied to the host; never set here
    std::vector<std::vector<std::string>> textLists;  // copied to the host; never set here
    std::vector<int32_t> argumentLocations;           // ArgumentLocation, one per parameter
    // What requests are matched against: the path, or the function's name while there is none.
    RoutePattern pattern;
};

}  // namespace Vorn

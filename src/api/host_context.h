// What the host hands back in every request for one endpoint: the dispatcher and the route.
#pragma once

namespace Vorn {

class ApiDispatcher;
struct RouteEntry;

struct HostContext {
    ApiDispatcher* dispatcher = nullptr;
    RouteEntry* entry = nullptr;
};

}  // namespace Vorn

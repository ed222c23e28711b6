// Serving one request from the host: the route is matched against the url, the arguments are
// bound, the endpoint is called and its answer is written into the reply.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "api/route.h"
#include "records/host_records.h"

namespace Vorn {

struct BindingFunctionRecord;
struct RouteEntry;

// The routing state of one request.
struct RequestMatch {
    uint32_t method = 0;
    std::string_view methodText;  // for method 8 only
    std::string_view path;        // the whole url
    const BindingFunctionRecord* function = nullptr;
    RouteEntry* entry = nullptr;
    PathParameters pathParameters;
};

// The request callback of every endpoint. Nothing is thrown to the host: a failure inside becomes
// a 500 "Internal server error" reply.
void OnHostHttpRequest(HostReply* reply, const HostRequest* request);

// The route of the request's context, then HandleApiRequest with it alone.
void HandleHostRequest(HostReply* reply, const HostRequest* request);

// Empties the reply and sets its release function, then matches and calls the function, or
// answers "Invalid function" with status 404.
void HandleApiRequest(HostReply* reply, const HostRequest* request, std::span<const Route> routes);

// The route that matches the path and fits the method: the first without captures, else the one
// whose captures are shortest in total (the earliest of equals).
bool FindRouteForRequest(RequestMatch& match, std::span<const Route> routes);

// Binds the arguments in order (headers, path, query, host arguments, body), calls the endpoint
// while everything bound and converted, and writes the answer, failure or not.
void CallApiFunction(HostReply* reply, const HostRequest* request, RequestMatch& match);

}  // namespace Vorn

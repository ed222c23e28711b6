// The matcher of one route for one request: the route's function and entry and the entry's
// compiled pattern, and the path parameters a match yields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Vorn {

class RoutePattern;
struct BindingFunctionRecord;
struct RouteEntry;

// One URL-decoded capture under its parameter name (which views the route's own parameter).
struct PathParameter {
    std::string_view name;
    std::string value;
};
using PathParameters = std::vector<PathParameter>;

class Route {
public:
    // Matched against the entry's pattern: its path, or its function's name while it has none.
    Route(const BindingFunctionRecord* function, RouteEntry* entry) noexcept : function_(function), entry_(entry) {}

    const BindingFunctionRecord* GetFunction() const noexcept { return function_; }
    RouteEntry* GetEntry() const noexcept { return entry_; }
    const RoutePattern& GetPattern() const noexcept;

private:
    const BindingFunctionRecord* function_;
    RouteEntry* entry_;
};

// Whether the whole path (query included, not decoded) matches the route; then `parameters`
// holds each capture URL-decoded under its name, a repeated name keeping the later capture.
bool MatchRoute(PathParameters& parameters, std::string_view path, const Route& route);

}  // namespace Vorn

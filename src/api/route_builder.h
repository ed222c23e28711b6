// The builder a route registration returns: sets the route's path and method, adds tags and
// declares the parameters in order. A builder for a route that already existed is inert, so the
// first definition stands; it still counts the parameters it is given.
#pragma once

#include <cstdint>
#include <string_view>

#include "binding/binding_function_builder.h"

namespace Vorn {

struct BindingFunctionRecord;
struct BindingTypeRef;
struct RouteEntry;

class RouteBuilder {
public:
    // Inert when `inert` is set or there is no entry.
    RouteBuilder(BindingFunctionRecord* record, uint32_t nextParameterIndex, bool inert, RouteEntry* entry) noexcept
        : function_(entry != nullptr ? record : nullptr, nextParameterIndex, inert || entry == nullptr), entry_(entry)
    {
    }

    // One trailing '/' goes (a path of one character stays). A malformed template leaves the path
    // as it was.
    RouteBuilder& SetPath(std::string_view path);
    // The method code; the method text is cleared.
    RouteBuilder& SetMethod(uint32_t method);

    template <typename Tags>
    RouteBuilder& AddTags(const Tags& tags)
    {
        function_.AddTags(tags);
        return *this;
    }

    // The next parameter, taken from the path or the query: its location is recorded (unless
    // inert) and it is named on the function.
    RouteBuilder& AddPathArgument(std::string_view name, std::string_view description = {},
                                  const BindingTypeRef* overrideType = nullptr);
    RouteBuilder& AddQueryArgument(std::string_view name, std::string_view description = {},
                                   const BindingTypeRef* overrideType = nullptr);

    // The same for any ArgumentLocation (0 for a parameter that may come from anywhere).
    RouteBuilder& AddArgument(int32_t location, std::string_view name, std::string_view description = {},
                              const BindingTypeRef* overrideType = nullptr);

    bool IsInert() const noexcept { return function_.IsInert(); }
    BindingFunctionRecord* GetRecord() const noexcept { return function_.GetRecord(); }
    RouteEntry* GetEntry() const noexcept { return entry_; }
    uint32_t GetNextParameterIndex() const noexcept { return function_.GetNextParameterIndex(); }

private:
    BindingFunctionBuilder function_;
    RouteEntry* entry_;
};

}  // namespace Vorn

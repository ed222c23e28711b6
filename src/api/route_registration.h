// Typed endpoint registration: a handler becomes a registered function of the registry and, on
// the dispatcher, a route. The handler's signature gives the parameter and result types; T is the
// result type it answers with (EndpointResponse<T>, or a RouteResult for T = BindingProperty).
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "api/api_dispatcher.h"
#include "api/callable_signature.h"
#include "api/endpoint_call.h"
#include "api/endpoint_function_handler.h"
#include "api/route_builder.h"
#include "api/route_entry.h"
#include "api/typed_route_handler.h"
#include "binding/binding_function_builder.h"
#include "binding/binding_type_registry.h"

namespace Vorn {

template <typename T, typename Handler>
inline constexpr bool kAnswersWith = std::is_same_v<typename EndpointCall<CallableSignatureOf<Handler>>::ResultType, T>;

// The function of that name with the handler's types and an EndpointFunctionHandler; an existing
// function of that name stays as it is (the builder says so).
template <typename T, typename Handler>
BindingFunctionBuilder RegisterEndpointFunction(BindingTypeRegistry& registry, std::string_view name, Handler&& handler)
{
    static_assert(kAnswersWith<T, Handler>, "the handler answers with another result type");
    using Signature = CallableSignatureOf<Handler>;
    using Call = EndpointCall<Signature>;
    if (BindingFunctionRecord* existing = registry.FindFunction(name); existing != nullptr) {
        return BindingFunctionBuilder(existing, 0, true);
    }
    BindingFunctionRecord* record = registry.AddFunction(name, Call::kParameterCount);
    Call::DescribeFunction(record, &registry);
    record->handler = std::make_unique<EndpointFunctionHandler<Signature>>(
        record, &registry, typename Call::Callback(std::forward<Handler>(handler)));
    return BindingFunctionBuilder(record, 0, false);
}

// RegisterEndpointFunction, then the function's route entry with a TypedRouteHandler; the builder
// is inert when the entry existed.
template <typename T, typename Handler>
RouteBuilder AddRouteHandler(ApiDispatcher& dispatcher, std::string_view name, Handler&& handler)
{
    using Signature = CallableSignatureOf<Handler>;
    typename EndpointCall<Signature>::Callback callback(std::forward<Handler>(handler));
    const BindingFunctionBuilder function = RegisterEndpointFunction<T>(dispatcher, name, callback);
    BindingFunctionRecord* record = function.GetRecord();
    RouteEntry* entry = dispatcher.FindRouteEntry(record);
    const bool existed = entry != nullptr;
    if (!existed) {
        entry = dispatcher.AddRouteEntry(record);
        entry->handler = std::make_unique<TypedRouteHandler<Signature>>(entry, &dispatcher, std::move(callback));
    }
    return RouteBuilder(record, function.GetNextParameterIndex(), existed, entry);
}

}  // namespace Vorn

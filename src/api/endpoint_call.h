// What both handler layers of an endpoint share, per call signature: the native argument pack
// and how it is read from the bound values, the call itself, and the types the function record is
// given. A handler may take `const ApiRequest&` first; its other parameters are the endpoint's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/api_request.h"
#include "api/endpoint_response.h"
#include "api/route_result.h"
#include "binding/binding_function_builder.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/member_conversion.h"
#include "binding/vector_conversion.h"

namespace Vorn {

// The result type an answer reports: T of an EndpointResponse<T>; any value for a RouteResult.
template <typename Answer>
struct EndpointAnswer;
template <typename T>
struct EndpointAnswer<EndpointResponse<T>> {
    using ResultType = T;
};
template <>
struct EndpointAnswer<RouteResult> {
    using ResultType = BindingProperty;
};

template <bool TakesRequest, typename... Args>
struct EndpointPackOf {
    using Type = std::tuple<std::decay_t<Args>...>;
};
template <typename First, typename... Rest>
struct EndpointPackOf<true, First, Rest...> {
    using Type = std::tuple<std::decay_t<Rest>...>;
};

template <typename... Args>
inline constexpr bool kEndpointTakesRequest = false;
template <typename First, typename... Rest>
inline constexpr bool kEndpointTakesRequest<First, Rest...> = std::is_same_v<std::remove_cvref_t<First>, ApiRequest>;

// Parameter i's name and type record in the function record; "" and null past the last one.
const char* EndpointParameterName(const BindingFunctionRecord* function, size_t index) noexcept;
const BindingTypeRecord* EndpointParameterRecord(const BindingFunctionRecord* function, size_t index) noexcept;

// The one pack of every endpoint without parameters: never allocated, never freed.
inline std::tuple<> SharedEmptyEndpointPack;

template <typename Signature>
struct EndpointCall;

template <typename R, typename... Args>
struct EndpointCall<R(Args...)> {
    static_assert(((!std::is_lvalue_reference_v<Args> || std::is_const_v<std::remove_reference_t<Args>>)&&...),
                  "endpoint parameters are taken by value or by constant reference");

    using Callback = std::function<R(Args...)>;
    using Answer = R;
    using ResultType = typename EndpointAnswer<R>::ResultType;
    static constexpr bool kTakesRequest = kEndpointTakesRequest<Args...>;
    using Pack = typename EndpointPackOf<kTakesRequest, Args...>::Type;
    static constexpr size_t kParameterCount = std::tuple_size_v<Pack>;

    // A new pack (the shared empty one without parameters) filled from the values, one per
    // parameter; a failed conversion stays in `status` and the pack is still returned.
    static void* ReadArguments(BindingResult& status, const std::vector<BindingProperty>& arguments,
                               const BindingFunctionRecord* function, const BindingTypeRegistry* registry)
    {
        if constexpr (kParameterCount == 0) {
            return &SharedEmptyEndpointPack;
        } else {
            auto* pack = new Pack();
            [&]<size_t... I>(std::index_sequence<I...>)
            {
                (ReadOne<I>(status, *pack, arguments, function, registry), ...);
            }
            (std::make_index_sequence<kParameterCount>{});
            return pack;
        }
    }

    static void DestroyArguments(void* pack) noexcept
    {
        if constexpr (kParameterCount != 0) {
            delete static_cast<Pack*>(pack);
        }
    }

    // Calls the handler with the pack's values moved out; a handler that takes the request gets
    // `request`, or an empty one when there is none.
    static R Call(const Callback& callback, const ApiRequest* request, void* pack)
    {
        Pack& values = *static_cast<Pack*>(pack);
        if constexpr (kTakesRequest) {
            const ApiRequest none;
            const ApiRequest& given = request != nullptr ? *request : none;
            return std::apply([&](auto&... value) { return callback(given, std::move(value)...); }, values);
        } else {
            (void)request;
            return std::apply([&](auto&... value) { return callback(std::move(value)...); }, values);
        }
    }

    // The return type and one required parameter type per pack element, records looked up now.
    static void DescribeFunction(BindingFunctionRecord* record, const BindingTypeRegistry* registry)
    {
        record->returnType = MakeMemberTypeRef<ResultType>(registry);
        [&]<size_t... I>(std::index_sequence<I...>)
        {
            (BindingFunctionBuilder::SetParameterType(
                 record, static_cast<uint32_t>(I), MakeMemberTypeRef<std::tuple_element_t<I, Pack>>(registry), false),
             ...);
        }
        (std::make_index_sequence<kParameterCount>{});
    }

private:
    template <size_t I>
    static void ReadOne(BindingResult& status, Pack& pack, const std::vector<BindingProperty>& arguments,
                        const BindingFunctionRecord* function, const BindingTypeRegistry* registry)
    {
        using Parameter = std::tuple_element_t<I, Pack>;
        if (!status.IsOk()) {
            return;
        }
        const BindingProperty& input = I < arguments.size() ? arguments[I] : SharedEmptyProperty;
        MemberConversion<Parameter>::Read(status, std::get<I>(pack), input, EndpointParameterName(function, I),
                                          EndpointParameterRecord(function, I), registry, 0);
    }
};

// The answer's value written into `out` with the result type's record.
template <typename T>
void WriteEndpointValue(BindingResult& out, const T& value, const BindingTypeRecord* record,
                        const BindingTypeRegistry* registry)
{
    out.Clear();
    MemberConversion<T>::Write(out, out.GetValue(), value, record, registry);
}

}  // namespace Vorn

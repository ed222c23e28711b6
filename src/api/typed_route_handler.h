// The route handler of one endpoint signature, holding the endpoint as a std::function.
#pragma once

#include <utility>

#include "api/endpoint_call.h"
#include "api/route_entry.h"
#include "api/route_handler.h"
#include "binding/api_request_types.h"
#include "binding/static_type_info.h"

namespace Vorn {

template <typename Signature>
class TypedRouteHandler final : public RouteHandler {
public:
    using Call = EndpointCall<Signature>;
    using Callback = typename Call::Callback;

    TypedRouteHandler(const RouteEntry* entry, const BindingTypeRegistry* registry, Callback callback)
        : RouteHandler(entry, registry), callback_(std::move(callback))
    {
    }

    void* ReadArguments(RouteResult& result, const std::vector<BindingProperty>& arguments, uint32_t) override
    {
        return Call::ReadArguments(result.value, arguments, GetEntry()->function, GetHandlerRegistry());
    }

    void Invoke(RouteResult& result, const ApiRequest* request, void* arguments, uint32_t) override
    {
        typename Call::Answer answer = Call::Call(callback_, request, arguments);
        if constexpr (std::is_same_v<typename Call::Answer, RouteResult>) {
            result = std::move(answer);
        } else {
            if (!answer.response.ok) {
                result.SetError(answer.response.text);
            } else {
                result.reply.Write(result.value, answer.value, GetResultType(), GetHandlerRegistry());
            }
            result.options = answer.response.options;
            result.head = std::move(answer.response.head);
        }
    }

    void DestroyArguments(void* arguments) noexcept override { Call::DestroyArguments(arguments); }
    // The address points into this handler and is valid only while it lives; the reader must know
    // the Callback type.
    const void* GetCallback() const noexcept override { return &callback_; }

    const StaticTypeInfo& GetRequestParameterType() const noexcept override
    {
        if constexpr (Call::kTakesRequest) {
            return StaticTypeId<ApiRequestType1>();
        } else {
            return StaticTypeId<void>();
        }
    }

private:
    Callback callback_;
};

}  // namespace Vorn

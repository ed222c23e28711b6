// The function layer's handler of one endpoint: the endpoint called with values alone, without a
// request, a status or a head. It is the function record's handler; requests do not use it.
#pragma once

#include <utility>

#include "api/endpoint_call.h"
#include "binding/binding_function_handler.h"

namespace Vorn {

template <typename Signature>
class EndpointFunctionHandler final : public BindingFunctionHandler {
public:
    using Call = EndpointCall<Signature>;
    using Callback = typename Call::Callback;

    EndpointFunctionHandler(const BindingFunctionRecord* function, const BindingTypeRegistry* registry,
                            Callback callback)
        : BindingFunctionHandler(function, registry), callback_(std::move(callback))
    {
    }

    void* ReadArguments(BindingResult& status, const std::vector<BindingProperty>& arguments, uint32_t) override
    {
        return Call::ReadArguments(status, arguments, GetFunctionRecord(), GetRegistry());
    }

    // The answer's value into `result`; its error part is not looked at.
    void Invoke(BindingResult& result, void* arguments, uint32_t) override
    {
        typename Call::Answer answer = Call::Call(callback_, nullptr, arguments);
        if constexpr (std::is_same_v<typename Call::Answer, RouteResult>) {
            result = std::move(answer.value);
        } else {
            WriteEndpointValue(result, answer.value, GetResultTypeRecord(), GetRegistry());
        }
    }

    void DestroyArguments(void* arguments) noexcept override { Call::DestroyArguments(arguments); }
    const void* GetCallback() const noexcept override { return &callback_; }

private:
    Callback callback_;
};

}  // namespace Vorn

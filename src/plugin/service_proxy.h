// Service-proxy calls: a game-server method called through the login plugin's gateway. The
// request is answered at once with a uuid; the result arrives later as an event with that uuid
// and completes the caller's future.
#pragma once

#include <exception>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "binding/native_value_conversion.h"
#include "binding/static_type_info.h"
#include "plugin/app_module.h"
#include "plugin/host_types.h"
#include "serialization/json_reader.h"

namespace Vorn {

// The key of a service's method ("leagues.getAllMyLeagues").
std::string FormatServiceMethodName(const std::string& first, const std::string& second);

namespace ServiceProxyDetail {

// The failure of arguments that don't convert, named by their type.
std::string ConversionError(const char* typeName);
// The JSON text of the converted arguments (an empty value gives the empty text).
std::string PayloadText(const BindingProperty& value, const BindingTypeRegistry* registry);
// The failure of a payload that does not read as the expected type; tokens in it are hidden.
Failure DeserializeFailure(const std::string& payload, const char* typeName);

}  // namespace ServiceProxyDetail

// The payload of an answer as T: its JSON read and converted under the name "<value>".
template <typename T>
MaybeType<Failure, T> DeserializeServiceProxyPayload(const PluginServiceProxyResponse& response,
                                                     const BindingTypeRegistry* registry)
{
    BindingResult parsed = ParseJson(response.payload);
    if (parsed.IsOk()) {
        if constexpr (std::is_same_v<T, BindingProperty>) {
            return std::move(parsed.GetValue());
        } else {
            T value{};
            BindingResult status;
            FromBindingProperty(status, value, parsed.GetValue(), kNativeValueName, registry);
            if (status.IsOk()) {
                return value;
            }
        }
    }
    return ServiceProxyDetail::DeserializeFailure(response.payload, StaticTypeIdNamed<T>().GetName());
}

// The completion of a call: turns the answer into the caller's result.
template <typename T>
class OnServiceProxyResponse {
public:
    using Promise = std::promise<MaybeType<Failure, T>>;

    OnServiceProxyResponse(const AppModule& module, std::shared_ptr<Promise> promise)
        : module_(&module), promise_(std::move(promise))
    {
    }

    void operator()(const PluginServiceProxyResponse& response) const noexcept
    {
        try {
            if (!response.error.empty()) {
                promise_->set_value(Failure(response.error));
                return;
            }
            promise_->set_value(DeserializeServiceProxyPayload<T>(response, module_->GetTypeRegistry()));
        } catch (...) {
            // The caller still gets an answer; what was thrown is not worth more than the payload's
            // own failure.
            SetFailure(response);
        }
    }

private:
    void SetFailure(const PluginServiceProxyResponse& response) const noexcept
    {
        try {
            promise_->set_value(
                ServiceProxyDetail::DeserializeFailure(response.payload, StaticTypeIdNamed<T>().GetName()));
        } catch (...) {
            // Already satisfied, or no memory left: the waiting caller's promise stays as it is.
        }
    }

    const AppModule* module_;
    std::shared_ptr<Promise> promise_;
};

template <typename Args>
std::string AppModule::SendServiceProxyRequest(const std::string& service, const std::string& method,
                                               const Args& args, const std::string& requestKey,
                                               const std::string& secondText, ServiceProxyCompletion completion)
{
    if (IsFinalizing()) {
        return "Finalizing";
    }
    BindingResult converted;
    ToBindingProperty(converted, args, registry_);
    if (!converted.IsOk()) {
        return ServiceProxyDetail::ConversionError(StaticTypeIdNamed<Args>().GetName());
    }
    return SendServiceProxyPayload(service, method, ServiceProxyDetail::PayloadText(converted.GetValue(), registry_),
                                   requestKey, secondText, std::move(completion));
}

template <typename T, typename Args>
std::future<MaybeType<Failure, T>> AppModule::CallServiceProxy(const std::string& service, const std::string& method,
                                                               const Args& args, const std::string& requestKey,
                                                               const std::string& secondText)
{
    auto promise = std::make_shared<typename OnServiceProxyResponse<T>::Promise>();
    std::future<MaybeType<Failure, T>> future = promise->get_future();
    std::string error;
    try {
        error = SendServiceProxyRequest(service, method, args, requestKey, secondText,
                                        OnServiceProxyResponse<T>(*this, promise));
    } catch (const std::exception& thrown) {
        error = thrown.what();
    } catch (...) {
        error = "Unknown exception";
    }
    if (!error.empty()) {
        // Nothing was registered, so nothing else completes the promise.
        promise->set_value(Failure(std::move(error)));
    }
    return future;
}

template <typename T, typename Args>
void AppModule::CallServiceProxyAndWait(MaybeType<Failure, T>& result, const std::string& service,
                                        const std::string& method, const Args& args)
{
    result = Await(CallServiceProxy<T, Args>(service, method, args, std::string(), std::string()));
}

}  // namespace Vorn

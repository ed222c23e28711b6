// LCDS invocations: typed calls of game-server destination methods through the login gateway,
// answered in the request's own reply; and the registration of LCDS record types with their
// server class names.
#pragma once

#include <cstdint>
#include <exception>
#include <future>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "api/http_method.h"
#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_builder.h"
#include "binding/binding_type_registry.h"
#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "binding/member_conversion.h"
#include "binding/native_value_conversion.h"
#include "binding/static_type_info.h"
#include "plugin/app_module.h"
#include "plugin/host_request.h"
#include "plugin/host_types.h"
#include "plugin/wait_result_types.h"

namespace Vorn {

inline constexpr char kLcdsInvokePath[] = "/yev-login/v1/session/invoke";
// The member that names a record's server class on the wire.
inline constexpr char kLcdsClassMember[] = "__class";

namespace LcdsInvocationDetail {

// "Couldn't convert LCDS call parameters: {error}".
Failure ArgumentFailure(const Failure& conversion);
// The failure of a call during which something was thrown.
Failure ThrownFailure(const std::exception* error) noexcept;
// Whether the reply may be converted to the type of `typeId`; otherwise `failure` is the call's
// result: the default failure for an empty body, the mismatch for a class other than the one
// registered for the type.
bool CheckResponse(const std::unordered_map<uint32_t, std::string>& classesByTypeId, uint32_t typeId,
                   const std::string& destination, const std::string& method, const PluginLcdsResponse& response,
                   Failure& failure);
// "Couldn't convert LCDS DTO {name} to C++ from {json}".
Failure DtoFailure(const char* typeName, const BindingProperty& body);

// The body as T under the name "<value>": a struct through its record, a vector element by element.
template <typename T>
MaybeType<Failure, T> ConvertResponseBody(const BindingProperty& body, const BindingTypeRegistry* registry)
{
    T value{};
    BindingResult status;
    FromBindingProperty(status, value, body, kNativeValueName, registry);
    if (!status.IsOk()) {
        return DtoFailure(StaticTypeIdNamed<T>().GetName(), body);
    }
    return MaybeType<Failure, T>(std::move(value));
}

}  // namespace LcdsInvocationDetail

template <typename... Args>
void AppModule::ConvertLcdsArguments(MaybeType<Failure, void>& result, std::vector<BindingProperty>& list,
                                     const Args&... arguments)
{
    result = MaybeType<Failure, void>::Success();
    // One argument: its value by its type's rule, marked with the classes its type knows.
    auto convert = [&](const auto& argument) {
        using Argument = std::decay_t<decltype(argument)>;
        BindingResult converted;
        ToBindingProperty(converted, argument, registry_);
        if (!converted.IsOk()) {
            result = Failure(std::string(converted.GetError()));
            return false;
        }
        AddDtoClassNames(converted.GetValue(), MakeMemberTypeRef<Argument>(registry_));
        list.push_back(std::move(converted.GetValue()));
        return true;
    };
    (convert(arguments) && ...);
}

template <typename T, typename... Args>
std::future<MaybeType<Failure, T>> AppModule::InvokeLcds(const std::string& destination, const std::string& method,
                                                         const Args&... arguments)
{
    std::promise<MaybeType<Failure, T>> promise;
    std::future<MaybeType<Failure, T>> future = promise.get_future();
    MaybeType<Failure, T> result;
    try {
        std::vector<BindingProperty> list;
        list.reserve(sizeof...(Args));
        MaybeType<Failure, void> converted;
        ConvertLcdsArguments(converted, list, arguments...);
        if (converted.IsFailure()) {
            result = LcdsInvocationDetail::ArgumentFailure(converted.GetFailure());
        } else if constexpr (std::is_void_v<T>) {
            // Nothing to read back: the reply's class and body are not looked at.
            SendHostRequestResult(result, kHttpMethodPost, kLcdsInvokePath, destination, method, list);
        } else {
            MaybeType<Failure, PluginLcdsResponse> reply;
            SendHostRequestAs(reply, kHttpMethodPost, kLcdsInvokePath, destination, method, list);
            Failure failure;
            if (reply.IsFailure()) {
                result = reply.TakeFailure();
            } else if (!LcdsInvocationDetail::CheckResponse(lcdsClassNamesByTypeId_, StaticTypeId<T>().GetId(),
                                                            destination, method, reply.GetValue(), failure)) {
                result = std::move(failure);
            } else {
                result = LcdsInvocationDetail::ConvertResponseBody<T>(reply.GetValue().body, registry_);
            }
        }
    } catch (const std::exception& error) {
        result = LcdsInvocationDetail::ThrownFailure(&error);
    } catch (...) {
        result = LcdsInvocationDetail::ThrownFailure(nullptr);
    }
    promise.set_value(std::move(result));
    return future;
}

template <typename T, typename... Args>
void AppModule::InvokeLcdsAndWait(MaybeType<Failure, T>& result, const std::string& destination,
                                  const std::string& method, const Args&... arguments)
{
    // The future is ready on return, so the wait never yields to the host.
    result = Await<T>(InvokeLcds<T>(destination, method, arguments...));
}

template <typename T>
BindingTypeBuilder AppModule::RegisterLcdsType(const std::string& serverClassName, const std::string& registeredName)
{
    // Written even when the name is registered already and the builder comes back inert.
    lcdsClassNamesByTypeName_[registeredName] = serverClassName;
    lcdsClassNamesByTypeId_[StaticTypeId<T>().GetId()] = serverClassName;
    if (registry_ == nullptr) {
        return BindingTypeBuilder(nullptr, nullptr, false);
    }
    return registry_->RegisterType(static_cast<uint32_t>(sizeof(T)), registeredName, StaticTypeId<T>(), false);
}

}  // namespace Vorn

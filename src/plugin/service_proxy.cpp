/*
 * Starts service-proxy calls and files their completions under an id by which the later answer is
 * matched. Without a request key the gateway's reply supplies the id; with one, the id is made
 * from service and key before the request is sent. The returned text is the error, and empty means
 * the completion was stored. On an error the completion is not kept and the caller has to settle
 * its own promise, as CallServiceProxy does.
 */
#include "plugin/service_proxy.h"

#include <list>
#include <mutex>
#include <utility>

#include "api/http_method.h"
#include "binding/format_named.h"
#include "core/format.h"
#include "core/log.h"
#include "plugin/host_request.h"
#include "serialization/json_serialize.h"
#include "serialization/json_writer.h"
#include "serialization/jwt_redaction.h"

namespace Vorn {

namespace {

constexpr char kUuidRequestPath[] = "/yev-login/v1/service-proxy-uuid-requests";
constexpr char kMethodRequestPath[] = "/yev-login/v1/service-proxy-method-requests";
constexpr char kDeserializeFailed[] = "Failed to deserialize response payload \"{payload}\" to a {type}";

std::string RefuseRequestInFlight(const std::string& shortName)
{
    Log(ERROR, DBG, "%s: Could not invoke service proxy as request is already in flight", shortName.c_str());
    return "Request already in flight";
}

}  // namespace

std::string FormatServiceMethodName(const std::string& first, const std::string& second)
{
    return Format("%1.%2", first, second);
}

namespace ServiceProxyDetail {

std::string ConversionError(const char* typeName)
{
    return GetFailureMessageText(MakeFailure1(kSerializeConversionFailed, typeName));
}

std::string PayloadText(const BindingProperty& value, const BindingTypeRegistry* registry)
{
    return ToJsonText(value, registry, "");
}

Failure DeserializeFailure(const std::string& payload, const char* typeName)
{
    // Answers can carry signed tokens; the failure's text ends up in logs and error answers.
    return MakeFailure2(kDeserializeFailed, RedactJwts(payload), typeName);
}

}  // namespace ServiceProxyDetail

std::string AppModule::SendServiceProxyPayload(const std::string& service, const std::string& method,
                                               const std::string& payload, const std::string& requestKey,
                                               const std::string& secondText, ServiceProxyCompletion completion)
{
    const std::string name = FormatServiceMethodName(service, method);
    Log(ALWAYS, DBG, "%s: Preparing service proxy request: %s", shortName_.c_str(), name.c_str());

    std::string id;
    if (requestKey.empty()) {
        MaybeType<Failure, std::string> uuid;
        SendHostRequestAs<std::string>(uuid, kHttpMethodPost, kUuidRequestPath, service, method, pluginHandle_,
                                       payload);
        if (uuid.IsFailure()) {
            return GetFailureMessageText(uuid.GetFailure());
        }
        id = uuid.TakeValue();
        // A uuid the gateway hands out twice must not take the waiting call's place: that
        // call's promise would break.
        if (IsServiceProxyPending(id)) {
            return RefuseRequestInFlight(shortName_);
        }
    } else {
        // The method is not part of this id: with service "leagues" and key "k1" it is
        // "leagues.k1", so calls of two different methods with that key can't be pending together.
        id = FormatServiceMethodName(service, requestKey);
        if (IsServiceProxyPending(id)) {
            return RefuseRequestInFlight(shortName_);
        }
        // Reached only when the id is free, so a refused duplicate is not sent to the gateway.
        MaybeType<Failure, void> sent;
        SendHostRequestResult(sent, kHttpMethodPost, kMethodRequestPath, service, method, requestKey, secondText,
                              pluginHandle_, payload);
        if (sent.IsFailure()) {
            return GetFailureMessageText(sent.GetFailure());
        }
    }

    Log(ALWAYS, DBG, "%s: Started service proxy request: %s (%s)", shortName_.c_str(), name.c_str(), id.c_str());
    {
        // Nothing between the check above and here calls back into the plugin (the host's Log
        // never does), so the id is still free.
        std::lock_guard lock(serviceProxyMutex_);
        // Moves id, which is why the log line above comes first.
        pendingServiceProxyRequests_.insert_or_assign(std::move(id), std::move(completion));
    }
    // The request went out before its completion was stored, so an answer may already have come;
    // this runs once the entry is in place and the lock is released.
    FulfillServiceProxyRequests();
    // An error text after the completion is stored would make CallServiceProxy set a promise that
    // the completion also sets.
    return std::string();
}

}  // namespace Vorn

/*
 * Carries a host request to its endpoint: the callback unwraps the host's context into a single
 * route, the url and method are matched, values from each source are bound, and the handler is
 * invoked through its argument pack. The reply is emptied and given its release function before an
 * answer is written, because emptying clears that function too. Once a route is chosen, binding,
 * conversion and endpoint errors gather in one RouteResult that is written out at the end.
 * Exceptions travel up to the outermost callback, which replaces whatever the reply held.
 */
#include "api/request_serving.h"

#include <chrono>
#include <optional>
#include <vector>

#include "api/api_request.h"
#include "api/argument_binding.h"
#include "api/binding_messages.h"
#include "api/host_context.h"
#include "api/http_method.h"
#include "api/query_string.h"
#include "api/reply_writer.h"
#include "api/request_body.h"
#include "api/route_entry.h"
#include "api/route_result.h"
#include "binding/api_request_types.h"
#include "binding/binding_type_records.h"
#include "binding/native_value.h"

namespace Vorn {

namespace {

constexpr char kInternalServerError[] = "Internal server error";

// Frees the pack of a handler on every way out of the call, an exception's included.
class ArgumentPackGuard {
public:
    explicit ArgumentPackGuard(RouteHandler& handler) noexcept : handler_(handler) {}
    ArgumentPackGuard(const ArgumentPackGuard&) = delete;
    ArgumentPackGuard& operator=(const ArgumentPackGuard&) = delete;
    ~ArgumentPackGuard()
    {
        // The flag, not the pointer, tells whether a pack was made, so a null pack returned by
        // ReadArguments is still handed back to its handler.
        if (made_) {
            handler_.DestroyArguments(pack_);
        }
    }

    void Set(void* pack) noexcept
    {
        pack_ = pack;
        made_ = true;
    }
    void* Get() const noexcept { return pack_; }

private:
    RouteHandler& handler_;
    void* pack_ = nullptr;
    bool made_ = false;
};

// One tick is 100 nanoseconds, so 1 second counts as 10,000,000. The count starts at the system
// clock's epoch, 1970.
uint64_t SystemTimeTicks()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    const auto ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<uint64_t>(ticks.count());
}

// Lets the caller skip copying the url and headers for endpoints that take no request object.
bool TakesApiRequest(const RouteHandler& handler) noexcept
{
    const uint32_t id = handler.GetRequestParameterType().GetId();
    return id == StaticTypeId<ApiRequestType1>().GetId() || id == StaticTypeId<ApiRequestType2>().GetId();
}

// Needs a match with a function. The url and method text are copied into the request's own
// strings, as the match only views them.
ApiRequest MakeApiRequest(const HostRequest* request, const RequestMatch& match)
{
    ApiRequest api;
    api.userWord = request->userWord.Get();
    api.receiveTime = SystemTimeTicks();
    api.registry = match.function->registry;
    api.url.assign(match.path);
    api.method = match.method;
    if (match.method == kHttpMethodOther) {
        api.methodText.assign(match.methodText);
    }
    if (const HostHeader* headers = request->headers.Get(); headers != nullptr) {
        const uint32_t count = request->headerCount.Get();
        for (uint32_t i = 0; i < count; ++i) {
            const char* name = headers[i].name.Get();
            const char* value = headers[i].value.Get();
            // Null names and values become empty strings, and a header repeated under an equal key
            // keeps its last value.
            api.headers.insert_or_assign(name != nullptr ? name : "", value != nullptr ? value : "");
        }
    }
    return api;
}

// Sets only the error and the status. The callers empty the reply first, so its other answer
// fields are still zero.
void AnswerError(HostReply* reply, const char* text, uint32_t status) noexcept
{
    SetNativeError(&reply->result, text);
    reply->status.Set(status);
}

// The texts are compared for the named methods as well: both are normally empty there, so a text
// left on a GET entry would stop it from matching. A request code of 12 has become 0 by now and
// fits only entries that accept any method.
bool MethodFits(const RouteEntry& entry, const RequestMatch& match) noexcept
{
    return entry.method == kHttpMethodAny ||
           (entry.method == match.method && std::string_view(entry.methodText) == match.methodText);
}

size_t CapturedLength(const PathParameters& parameters) noexcept
{
    size_t total = 0;
    for (const PathParameter& parameter : parameters) {
        total += parameter.value.size();
    }
    return total;
}

}  // namespace

void OnHostHttpRequest(HostReply* reply, const HostRequest* request)
{
    if (reply == nullptr) {
        return;
    }
    try {
        HandleHostRequest(reply, request);
    } catch (...) {
        // The reply may be half written when an exception arrives, so it is freed and set up again
        // before the error goes in.
        FreeHostReply(reply);
        reply->release.Set(&FreeHostReply);
        AnswerError(reply, kInternalServerError, 500);
    }
}

void HandleHostRequest(HostReply* reply, const HostRequest* request)
{
    const auto* context = request != nullptr ? static_cast<const HostContext*>(request->context.Get()) : nullptr;
    if (context == nullptr || context->entry == nullptr) {
        // A missing request, context or entry goes on with no routes at all, which ends in the
        // same 404 as a url that doesn't match.
        HandleApiRequest(reply, request, {});
        return;
    }
    // The span refers to this local route, which lives until the call below returns.
    const Route route(context->entry->function, context->entry);
    HandleApiRequest(reply, request, std::span<const Route>(&route, 1));
}

void HandleApiRequest(HostReply* reply, const HostRequest* request, std::span<const Route> routes)
{
    FreeHostReply(reply);
    reply->release.Set(&FreeHostReply);
    if (request == nullptr) {
        AnswerError(reply, BindingMessages::kInvalidFunction, 404);
        return;
    }
    RequestMatch match;
    match.method = ToHttpMethod(request->method.Get());
    if (request->method.Get() == kHttpMethodOther && request->methodText.Get() != nullptr) {
        match.methodText = request->methodText.Get();
    }
    const char* url = request->url.Get();
    match.path = url != nullptr ? url : "";
    if (FindRouteForRequest(match, routes)) {
        CallApiFunction(reply, request, match);
    } else {
        AnswerError(reply, BindingMessages::kInvalidFunction, 404);
    }
}

bool FindRouteForRequest(RequestMatch& match, std::span<const Route> routes)
{
    bool found = false;
    size_t bestLength = 0;
    PathParameters parameters;
    for (const Route& route : routes) {
        // The entry is tested first because MatchRoute reads the pattern through it.
        if (route.GetEntry() == nullptr || !MatchRoute(parameters, match.path, route) ||
            !MethodFits(*route.GetEntry(), match)) {
            continue;
        }
        const size_t length = CapturedLength(parameters);
        // Totals of 5, 3 and 3 characters select the second route: 3 beats 5, and the strict
        // comparison keeps the earlier of two equals.
        if (!found || length < bestLength) {
            found = true;
            bestLength = length;
            match.function = route.GetFunction();
            match.entry = route.GetEntry();
            match.pathParameters = std::move(parameters);
            // A moved-from vector has no specified content, so the next round gets a fresh one.
            parameters = PathParameters();
        }
        // Reached only after a route has fitted, so an empty list means the best route captures
        // nothing; its total of 0 can't be beaten.
        if (match.pathParameters.empty()) {
            break;
        }
    }
    return found;
}

void CallApiFunction(HostReply* reply, const HostRequest* request, RequestMatch& match)
{
    RouteResult result;
    // FindRouteForRequest fills the entry whenever it succeeds, which is what allows this
    // dereference.
    RouteEntry& entry = *match.entry;
    if (match.function == nullptr || entry.handler == nullptr) {
        AnswerError(reply, kInternalServerError, 500);
        return;
    }
    RouteHandler& handler = *entry.handler;
    const uint32_t userWord = request->userWord.Get();

    std::vector<BindingProperty> arguments;
    ArgumentBinding binding{result.value, arguments, match.function, &entry};
    HeaderArguments headers;
    CollectHeaderArguments(headers, request->headers.Get(), request->headerCount.Get(), match.function, entry);
    QueryPairs query;
    // For "/items?id=4" the mark is at 6 and "id=4" is parsed; without a '?' the pairs stay empty.
    if (const size_t mark = match.path.find('?'); mark != std::string_view::npos) {
        ParseQueryString(query, match.path.substr(mark + 1));
    }
    BindArguments(binding, headers, match.pathParameters, query);
    BindHostArguments(binding, request->arguments.Get(), request->argumentCount.Get(), match.pathParameters.size());
    // The body comes last: the argument list starts empty, and BindRequestBody drops a body whose
    // slot doesn't exist yet.
    BindRequestBody(binding, request->contentType.Get(), request->body.Get(), request->bodySize.Get());

    ArgumentPackGuard pack(handler);
    if (result.IsOk()) {
        // ReadArguments returns a pack even when a conversion fails. The guard takes it before the
        // result is tested again, so the pack is destroyed although Invoke is skipped.
        pack.Set(handler.ReadArguments(result, arguments, userWord));
    }
    if (result.IsOk()) {
        std::optional<ApiRequest> api;
        if (TakesApiRequest(handler)) {
            api.emplace(MakeApiRequest(request, match));
        }
        handler.Invoke(result, api ? &*api : nullptr, pack.Get(), userWord);
    }
    // Runs for failed bindings too, turning the stored error into the reply. The guard destroys
    // the pack only after this, when the function returns.
    WriteApiResponse(reply, result, match.function->registry);
}

}  // namespace Vorn

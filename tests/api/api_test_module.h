// A small module of typed endpoints registered on an ApiDispatcher and handed to the "host", and
// a caller that builds HostRequest records by hand, calls an endpoint's request callback the way
// the host does and reads the reply back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/api_dispatcher.h"
#include "api/api_request.h"
#include "api/argument_location.h"
#include "api/endpoint_response.h"
#include "api/route_registrar.h"
#include "api/route_result.h"
#include "binding/binding_property.h"
#include "binding/field_registration.h"
#include "binding/native_value.h"
#include "binding/native_value_conversion.h"
#include "records/host_records.h"

namespace Vorn::Testing {

// The numbers must match those given to AddEnumValue in RegisterSnackTypes, since the registration
// states them a second time and nothing ties the two together.
enum class Flavor : int32_t {
    Sweet = 1,
    Sour = 2,
    Bitter = 3,
};

// A new member stays unknown to the binding until RegisterSnackTypes gets a Field line for it. The
// defaults show through when input leaves a field out: a snack sent with just id and flavor comes
// back with an empty name.
struct Snack {
    uint64_t id = 0;
    std::string name;
    Flavor flavor = Flavor::Sweet;
};

}  // namespace Vorn::Testing

// Identities of the test types, outside the program's id list.
template <>
struct Vorn::StaticTypeTraits<Vorn::Testing::Flavor> {
    // Each test type needs an id of its own, so a further type must not reuse this one or the one
    // below.
    static constexpr uint32_t kId = 0x7A000001;
    static constexpr const char* kName = "Vorn::Testing::Flavor";
};
template <>
struct Vorn::StaticTypeTraits<Vorn::Testing::Snack> {
    static constexpr uint32_t kId = 0x7A000002;
    static constexpr const char* kName = "Vorn::Testing::Snack";
};

namespace Vorn::Testing {

// What the endpoints were last called with.
struct EndpointCalls {
    // Raised by each handler as its first step, so it stays 0 when a request fails before the
    // handler is reached. The tests use that to prove that a binding failure stops the call.
    int count = 0;
    std::vector<uint64_t> ids;
    std::vector<Flavor> flavors;
    std::string text;
    // Empty until the /test/v1/request endpoint runs, which stores a copy of the request it was
    // given.
    std::optional<ApiRequest> request;
};

// The names given here, not the C++ ones, are what the host record and the binding messages show,
// for example "Salty is not a valid TestFlavor enumeration value". Enum values are written to JSON
// by their registered text, so Flavor::Sour appears as "Sour".
inline void RegisterSnackTypes(ApiDispatcher& dispatcher)
{
    dispatcher.RegisterType<Flavor>("TestFlavor")
        .AddEnumValue("Sweet", 1)
        .AddEnumValue("Sour", 2)
        .AddEnumValue("Bitter", 3);
    dispatcher.RegisterType<Snack>("TestSnack")
        .Field<uint64_t>("id", offsetof(Snack, id))
        .Field<std::string>("name", offsetof(Snack, name))
        .Field<Flavor>("flavor", offsetof(Snack, flavor));
}

// The endpoints, one per shape of handler the layer serves.
struct SnackModule {
    // The handlers stored in the dispatcher capture this module's address and a reference to its
    // calls, and the host contexts point back to the dispatcher. A module must therefore stay
    // where it was built: handlers in a copy would still write to the first one.
    ApiDispatcher dispatcher;
    HostRegistrationRecord record{};
    EndpointCalls calls;
    // Answers of the endpoints that can fail, set by tests.
    std::optional<HttpResponse> failSnacks;
    // When true, the eat endpoint answers 403 from inside the handler, so the call is still
    // counted and its id recorded.
    bool refuseEat = false;

    // Types come first, then the routes that use them, and the handover to the host record comes
    // last. Each AddPathArgument, AddQueryArgument or AddArgument names the next handler
    // parameter, so these calls must follow the order of the lambda's parameters.
    SnackModule()
    {
        RegisterSnackTypes(dispatcher);
        RouteRegistrar routes(dispatcher, {"Plugins", "Plugin test"});
        // A capture of this reference binds to the calls member itself, so the handlers may go on
        // using it after the constructor has returned.
        EndpointCalls& seen = calls;

        routes
            .AddGetRoute<std::vector<Snack>>("/test/v1/snacks/{snackId}",
                                             [this, &seen](uint64_t snackId) -> EndpointResponse<std::vector<Snack>> {
                                                 ++seen.count;
                                                 seen.ids = {snackId};
                                                 // The response is moved out but the optional stays
                                                 // engaged, so a later call takes this branch again
                                                 // with a moved-from response. Set failSnacks anew
                                                 // before each call that is to fail.
                                                 if (failSnacks) {
                                                     return std::move(*failSnacks);
                                                 }
                                                 // The second snack takes the next id, so a request
                                                 // for 1234 answers with 1234 and 1235 and the bound
                                                 // number can be read from the reply.
                                                 return std::vector<Snack>{{snackId, "crisps", Flavor::Sour},
                                                                           {snackId + 1, "toffee", Flavor::Sweet}};
                                             })
            .AddPathArgument("snackId");
        routes.AddGetRoute<Snack>("/test/v1/menu", [&seen]() -> EndpointResponse<Snack> {
            ++seen.count;
            return Snack{7, "menu", Flavor::Bitter};
        });
        routes
            .AddGetRoute<Snack>("/test/v1/shops/{id}",
                                [&seen](const std::string& id) -> EndpointResponse<Snack> {
                                    ++seen.count;
                                    // The capture is a string here, so the decoded text reaches
                                    // the handler and comes back as the snack's name: "a+b%2Fc"
                                    // gives "a b/c".
                                    seen.text = id;
                                    return Snack{1, id, Flavor::Sweet};
                                })
            .AddPathArgument("id");
        routes
            .AddPostRoute<BindingProperty>(
                "/test/v2/snacks/{id}/eat",
                [this, &seen](uint64_t id) -> RouteResult {
                    ++seen.count;
                    seen.ids = {id};
                    // Checked after the call was recorded, so a refused request can be told from
                    // one that never arrived.
                    if (refuseEat) {
                        return RouteResult::FromHttpResponse(MakeHttpResponse(403, "Unable to eat"));
                    }
                    return DefaultRouteResult;
                })
            .AddPathArgument("id");
        routes
            .AddGetRoute<std::vector<Snack>>(
                "/test/v2/tiers",
                [&seen](std::vector<uint64_t> ids,
                        std::vector<Flavor> flavors) -> EndpointResponse<std::vector<Snack>> {
                    ++seen.count;
                    // The answer is an empty vector whatever was bound, so tests look at these
                    // recorded vectors to see the converted arguments.
                    seen.ids = ids;
                    seen.flavors = flavors;
                    return std::vector<Snack>{};
                })
            .AddQueryArgument("ids")
            .AddQueryArgument("flavors");
        // Any value, from anywhere: shows what the binding built.
        routes
            .AddPostRoute<BindingProperty>("/test/v1/echo",
                                           [&seen](BindingProperty value) -> EndpointResponse<BindingProperty> {
                                               ++seen.count;
                                               return value;
                                           })
            .AddArgument(kArgumentLocationAny, "value");
        // A capture, an object from anywhere and a flag: the url's query reaches it.
        routes
            .AddGetRoute<BindingProperty>(
                "/test/v1/items/{id}",
                [&seen](const std::string& id, BindingProperty value, bool flag) -> EndpointResponse<BindingProperty> {
                    ++seen.count;
                    BindingProperty answer;
                    // The answer has these three keys whether or not the request supplied them:
                    // without a query, value is null and flag is false. That lets one expected
                    // JSON text cover both bound and unbound parameters.
                    answer["id"].SetString(id);
                    answer["value"] = value;
                    answer["flag"].SetBool(flag);
                    return answer;
                })
            .AddPathArgument("id")
            .AddArgument(kArgumentLocationAny, "value")
            .AddArgument(kArgumentLocationAny, "flag");
        // The parameter is tied to the body, so the content type decides how it is read, and the
        // echo shows the result.
        routes
            .AddPostRoute<BindingProperty>("/test/v1/upload",
                                           [&seen](BindingProperty body) -> EndpointResponse<BindingProperty> {
                                               ++seen.count;
                                               return body;
                                           })
            .AddArgument(kArgumentLocationBody, "body");
        routes
            .AddGetRoute<BindingProperty>(
                "/test/v1/files/{dir}/{+rest}",
                [&seen](const std::string& dir, const std::string& rest) -> EndpointResponse<BindingProperty> {
                    ++seen.count;
                    BindingProperty answer;
                    // The plain capture stops at a slash while {+rest} runs on across slashes:
                    // "a/b/c" gives dir "a" and rest "b/c".
                    answer["dir"].SetString(dir);
                    answer["rest"].SetString(rest);
                    return answer;
                })
            .AddPathArgument("dir")
            .AddPathArgument("rest");
        routes
            .AddGetRoute<BindingProperty>("/test/v1/whoami",
                                          [&seen](const std::string& userAgent) -> EndpointResponse<BindingProperty> {
                                              ++seen.count;
                                              BindingProperty answer;
                                              // The header is looked up under the lower-case form
                                              // of the parameter name, "useragent", although the
                                              // argument is declared as "userAgent".
                                              answer.SetString(userAgent);
                                              return answer;
                                          })
            .AddArgument(kArgumentLocationHeader, "userAgent");
        routes
            .AddPostRoute<Snack>("/test/v1/snack",
                                 [&seen](Snack snack) -> EndpointResponse<Snack> {
                                     ++seen.count;
                                     // Sends the bound struct straight back, so the reply shows
                                     // which fields were filled and which kept their defaults.
                                     return snack;
                                 })
            .AddArgument(kArgumentLocationAny, "snack");
        routes.AddGetRoute<BindingProperty>("/test/v1/request",
                                            [&seen](const ApiRequest& request) -> EndpointResponse<BindingProperty> {
                                                ++seen.count;
                                                // Copied into calls so that a test can look at the
                                                // request after the callback has returned.
                                                seen.request = request;
                                                return BindingProperty();
                                            });
        // Comes after the last route because the record is filled from the routes the dispatcher
        // holds at this point. A route added below this line would be absent from the record that
        // FindFunction searches.
        dispatcher.RegisterApiWithHost(record);
    }

    // Walks the links and compares names exactly, case included. Returns null when no record
    // matches, so callers have to check before using the result. The pointer refers to the
    // module's own record and must not outlive the module.
    const HttpFunctionInfo* FindFunction(const std::string& name) const
    {
        for (const HttpFunctionInfo* info = record.functions.Get(); info != nullptr; info = NextHttpFunction(info)) {
            const char* infoName = info->function.name.Get();
            if (infoName != nullptr && name == infoName) {
                return info;
            }
        }
        return nullptr;
    }
};

// One host argument; the caller owns the value until the call is over.
struct TestArgument {
    std::optional<std::string> name;  // none: positional
    BindingProperty value;
};

// HostRequestBuilder stores pointers into these strings rather than copies, so a TestRequest must
// outlive the builder made from it and stay unchanged meanwhile. For contentType, body and
// methodText, an unset optional reaches the callback as a null pointer, which differs from an
// empty string.
struct TestRequest {
    // 2 is the method number of the get routes; requests to post routes use 6.
    uint32_t method = 2;
    std::string url;
    std::vector<TestArgument> arguments;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> contentType;
    std::optional<std::string> body;
    uint32_t userWord = 0;
    std::optional<std::string> methodText;
};

// What the host read from the reply before releasing it.
struct TestReply {
    uint32_t status = 0;
    std::optional<std::string> error;  // none: success
    bool errorOwned = false;
    uint32_t valueKind = 0;
    BindingProperty value;
    std::string headText;
    // Needed beside headText, which is empty both for a null pointer and for an empty text.
    bool headTextNull = true;
    uint32_t pairCount = 0;
    bool hasStreamCallbacks = false;
    bool hasRelease = false;
    // True when each byte of the reply was zero after the release step.
    bool zeroAfterRelease = false;
};

// The request record and its argument and header arrays, built from a TestRequest; the values
// are packed with the plugin's own conversion and freed with the builder.
class HostRequestBuilder {
public:
    // Both arrays get their final size before their address is put into the request, since a later
    // resize could move them and leave the request pointing at freed memory.
    explicit HostRequestBuilder(const TestRequest& test, void* context)
    {
        // Fields that are not set below thus reach the callback as zero or null.
        std::memset(&request_, 0, sizeof(request_));
        request_.method.Set(test.method);
        request_.url.Set(test.url.c_str());
        request_.context.Set(context);
        request_.userWord.Set(test.userWord);
        arguments_.resize(test.arguments.size());
        for (size_t i = 0; i < test.arguments.size(); ++i) {
            std::memset(&arguments_[i], 0, sizeof(HostArgument));
            // A null name is what marks the argument as positional.
            arguments_[i].name.Set(test.arguments[i].name ? test.arguments[i].name->c_str() : nullptr);
            ValueToNative(nullptr, &arguments_[i].value, test.arguments[i].value, nullptr);
        }
        // Without arguments the pointer stays null and the count 0, as the memset left them. The
        // headers below are treated alike.
        if (!arguments_.empty()) {
            request_.arguments.Set(arguments_.data());
            request_.argumentCount.Set(static_cast<uint32_t>(arguments_.size()));
        }
        headers_.resize(test.headers.size());
        for (size_t i = 0; i < test.headers.size(); ++i) {
            headers_[i].name.Set(test.headers[i].first.c_str());
            headers_[i].value.Set(test.headers[i].second.c_str());
        }
        if (!headers_.empty()) {
            request_.headers.Set(headers_.data());
            request_.headerCount.Set(static_cast<uint32_t>(headers_.size()));
        }
        request_.contentType.Set(test.contentType ? test.contentType->c_str() : nullptr);
        if (test.body) {
            // The body travels as pointer and size, so NUL bytes inside it survive, as in the
            // binary bodies of the binding tests. An empty but present body has size 0.
            request_.body.Set(test.body->data());
            request_.bodySize.Set(static_cast<uint32_t>(test.body->size()));
        }
        request_.methodText.Set(test.methodText ? test.methodText->c_str() : nullptr);
    }
    // Releases what ValueToNative built for the arguments. Names, headers and texts belong to the
    // TestRequest and are left alone.
    ~HostRequestBuilder()
    {
        for (HostArgument& argument : arguments_) {
            FreeNativeValue(&argument.value);
        }
    }
    // A copy would free the same native values a second time, and its request would still point
    // into the arrays of the first builder.
    HostRequestBuilder(const HostRequestBuilder&) = delete;
    HostRequestBuilder& operator=(const HostRequestBuilder&) = delete;

    const HostRequest& Get() const { return request_; }

private:
    HostRequest request_;
    std::vector<HostArgument> arguments_;
    std::vector<HostHeader> headers_;
};

// Reads the reply as a host would, then calls its release function once (copied first, since the
// release zeroes the reply).
inline TestReply ReadAndRelease(HostReply& reply)
{
    TestReply out;
    out.status = reply.status.Get();
    const char* error = reply.result.error.Get();
    // A null error means success. The text is copied into a std::string here because the release
    // below may take the original away.
    if (error != nullptr) {
        out.error = error;
    }
    out.errorOwned = reply.result.errorOwned != 0;
    out.valueKind = reply.result.value.kind.Get();
    // This status belongs to the conversion done here, separate from the error in the reply, and
    // is freed on the spot.
    NativeStatus status{};
    NativeToValue(&status, out.value, reply.result.value, kNativeResultName);
    FreeNativeStatus(&status);
    const char* text = reply.headText.Get();
    out.headTextNull = text == nullptr;
    out.headText = text != nullptr ? text : "";
    out.pairCount = reply.headerCount.Get();
    out.hasStreamCallbacks = reply.streamRead.Get() != nullptr || reply.streamDelete.Get() != nullptr;
    // The pointer lives inside the reply that the call is about to zero, so both the call and the
    // hasRelease flag work from this copy.
    const HostReplyRelease release = reply.release.Get();
    out.hasRelease = release != nullptr;
    if (release != nullptr) {
        release(&reply);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(&reply);
    out.zeroAfterRelease = true;
    // Looks at the raw bytes of the whole struct, padding included. A reply without a release
    // function is checked as it stands and passes if the callback left it zero.
    for (size_t i = 0; i < sizeof(reply); ++i) {
        out.zeroAfterRelease = out.zeroAfterRelease && bytes[i] == 0;
    }
    return out;
}

// Calls the endpoint's request callback with a zeroed reply and the function's context word.
inline TestReply CallEndpoint(const SnackModule& module, const std::string& functionName, const TestRequest& test)
{
    const HttpFunctionInfo* info = module.FindFunction(functionName);
    // An unknown name becomes an ordinary error reply with status 0, so a mistyped function name
    // shows up as a readable mismatch in the test instead of a null dereference.
    if (info == nullptr) {
        TestReply missing;
        missing.error = "no such function: " + functionName;
        return missing;
    }
    // The context word ties the request to its route. The builder is a local of this function, so
    // the packed arguments live until the reply has been read and released.
    HostRequestBuilder request(test, info->function.hostContext.Get());
    HostReply reply;
    std::memset(&reply, 0, sizeof(reply));
    info->requestCallback.Get()(&reply, &request.Get());
    return ReadAndRelease(reply);
}

}  // namespace Vorn::Testing

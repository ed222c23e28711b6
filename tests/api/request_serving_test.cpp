// The request road through OnHostHttpRequest: matching and method fit, the answers of values and
// handler errors, the request object, thrown exceptions, and the memory a request leaves behind.
#include "api/request_serving.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "api/route_entry.h"
#include "api_test_module.h"
#include "core/memory_counters.h"
#include "serialization/json_writer.h"

namespace Vorn {
namespace {

using Testing::CallEndpoint;
using Testing::SnackModule;
using Testing::TestReply;
using Testing::TestRequest;

// Turns the value into JSON text, so that a nested answer can be compared with one literal.
std::string Json(const TestReply& reply)
{
    return ToJsonText(reply.value, nullptr, nullptr);
}

// Leaves the method at the default of TestRequest, which reaches the handler as code 2 in the
// request test below.
TestRequest Get(std::string url)
{
    TestRequest request;
    request.url = std::move(url);
    return request;
}

TestRequest Post(std::string url)
{
    TestRequest request;
    // Code 6 is POST, as in the function names that start with "Post".
    request.method = 6;
    request.url = std::move(url);
    return request;
}

TEST(RequestServingTest, AValueReachesTheHostWithStatusZero)
{
    const SnackModule module;
    const TestReply reply = CallEndpoint(module, "GetTestV1SnacksBySnackId", Get("/test/v1/snacks/1234"));
    // The message dereferences the error, but it is evaluated just when the check fails, which is
    // when there is a text to show.
    EXPECT_FALSE(reply.error.has_value()) << *reply.error;
    EXPECT_EQ(reply.status, 0u);
    EXPECT_EQ(reply.valueKind, static_cast<uint32_t>(NativeKindCollection));
    EXPECT_EQ(Json(reply),
              R"([{"flavor":"Sour","id":1234,"name":"crisps"},{"flavor":"Sweet","id":1235,"name":"toffee"}])");
    // The host gets an empty head text rather than a null one, even though the handler set none.
    EXPECT_FALSE(reply.headTextNull);
    EXPECT_EQ(reply.headText, "");
    EXPECT_EQ(reply.pairCount, 0u);
    EXPECT_FALSE(reply.hasStreamCallbacks);
    EXPECT_TRUE(reply.hasRelease);
    EXPECT_TRUE(reply.zeroAfterRelease);
}

TEST(RequestServingTest, RoutesThatDoNotMatchAnswerInvalidFunction)
{
    const SnackModule module;
    // The function picks the route whose context goes with the request, and the URL and method are
    // then matched against that route alone. That is why "/test/v1/menu" fails when sent to the
    // snacks function, although the menu function answers it.
    const struct {
        const char* function;
        TestRequest request;
    } cases[] = {
        {"GetTestV2Tiers", Get("/test/v2/tiers?ids=[1]")},  // a literal route takes no query
        {"GetTestV2Tiers", Get("/test/v2/tiers/")},
        {"GetTestV1SnacksBySnackId", Get("/test/v1/snacks/1/2")},
        {"GetTestV1SnacksBySnackId", Get("/test/v1/menu")},
        {"GetTestV1SnacksBySnackId", Post("/test/v1/snacks/1")},  // method does not fit
        {"PostTestV2SnacksByIdEat", Get("/test/v2/snacks/1/eat")},
    };
    for (const auto& c : cases) {
        const TestReply reply = CallEndpoint(module, c.function, c.request);
        ASSERT_TRUE(reply.error.has_value()) << c.request.url;
        EXPECT_EQ(*reply.error, "Invalid function") << c.request.url;
        EXPECT_EQ(reply.status, 404u) << c.request.url;
        EXPECT_TRUE(reply.errorOwned);
        EXPECT_EQ(reply.valueKind, 0u);
        EXPECT_TRUE(reply.zeroAfterRelease);
    }
    // None of the refused requests may have reached a handler.
    EXPECT_EQ(module.calls.count, 0);
}

TEST(RequestServingTest, RequestWithoutAContextAnswersInvalidFunction)
{
    TestRequest test = Get("/test/v1/menu");
    // The context is what leads from a request to its route. With null there is no route to try,
    // so even a URL the module serves must get the same 404 and not a crash.
    Testing::HostRequestBuilder request(test, nullptr);
    HostReply reply;
    std::memset(&reply, 0, sizeof(reply));
    OnHostHttpRequest(&reply, &request.Get());
    const TestReply read = Testing::ReadAndRelease(reply);
    EXPECT_EQ(read.error.value_or(""), "Invalid function");
    EXPECT_EQ(read.status, 404u);
}

TEST(RequestServingTest, RouteWithoutAMethodAcceptsEveryMethod)
{
    ApiDispatcher dispatcher;
    int calls = 0;
    // The lambda captures the counter by reference, so the counter must outlive the requests sent
    // through this dispatcher.
    RouteBuilder builder = AddRouteHandler<BindingProperty>(dispatcher, "Anything", [&]() {
        ++calls;
        return EndpointResponse<BindingProperty>(BindingProperty());
    });
    // Method 0 means the route does not check the method.
    builder.SetPath("/any").SetMethod(0);
    HostRegistrationRecord record{};
    // Registration fills the record with the function entries. This dispatcher has one route, so
    // the first entry is the one wanted, and its context has to be handed back with the request.
    dispatcher.RegisterApiWithHost(record);
    void* context = record.functions.Get()->function.hostContext.Get();
    // Includes 42, which is outside the range of known codes, to show that an unknown method is
    // accepted as well.
    for (const uint32_t method : {1u, 2u, 6u, 8u, 42u}) {
        TestRequest test = Get("/any");
        test.method = method;
        test.methodText = "PURGE";
        Testing::HostRequestBuilder request(test, context);
        HostReply reply;
        std::memset(&reply, 0, sizeof(reply));
        OnHostHttpRequest(&reply, &request.Get());
        EXPECT_FALSE(Testing::ReadAndRelease(reply).error.has_value()) << method;
    }
    EXPECT_EQ(calls, 5);
}

TEST(RequestServingTest, HandlerErrorsCarryTheirStatus)
{
    SnackModule module;
    // The module is changed between requests, so the order of the blocks matters: each one sets
    // the answer that the following request gets.
    module.failSnacks = MakeInternalServerError("League service not available.");
    TestReply reply = CallEndpoint(module, "GetTestV1SnacksBySnackId", Get("/test/v1/snacks/1"));
    EXPECT_EQ(reply.error.value_or(""), "League service not available.");
    EXPECT_EQ(reply.status, 500u);
    EXPECT_EQ(reply.valueKind, 0u);
    EXPECT_TRUE(reply.errorOwned);
    EXPECT_TRUE(reply.zeroAfterRelease);

    // An empty message is replaced by the standard text, so the host is never given an error
    // without words.
    module.failSnacks = MakeInternalServerErrorResponse("");
    reply = CallEndpoint(module, "GetTestV1SnacksBySnackId", Get("/test/v1/snacks/1"));
    EXPECT_EQ(reply.error.value_or(""), "Internal server error");
    EXPECT_EQ(reply.status, 500u);

    module.refuseEat = true;
    reply = CallEndpoint(module, "PostTestV2SnacksByIdEat", Post("/test/v2/snacks/9/eat"));
    EXPECT_EQ(reply.error.value_or(""), "Unable to eat");
    EXPECT_EQ(reply.status, 403u);
    // The id was recorded, so the path value 9 was converted and the handler ran before it
    // refused. The 403 is its own answer, not a failed match.
    EXPECT_EQ(module.calls.ids, (std::vector<uint64_t>{9}));

    module.refuseEat = false;
    reply = CallEndpoint(module, "PostTestV2SnacksByIdEat", Post("/test/v2/snacks/9/eat"));
    EXPECT_FALSE(reply.error.has_value());
    EXPECT_EQ(reply.status, 0u);
    // Success without a value has no error, status 0 and kind 0, so the host has to look at the
    // error and not at the kind to tell success from failure.
    EXPECT_EQ(reply.valueKind, 0u);
}

TEST(RequestServingTest, HandlerWithoutParametersAnswersAStructure)
{
    const SnackModule module;
    const TestReply reply = CallEndpoint(module, "GetTestV1Menu", Get("/test/v1/menu"));
    EXPECT_FALSE(reply.error.has_value());
    EXPECT_EQ(reply.valueKind, static_cast<uint32_t>(NativeKindStructure));
    // The keys appear in alphabetical order, and the enum is written by its name.
    EXPECT_EQ(Json(reply), R"({"flavor":"Bitter","id":7,"name":"menu"})");
}

TEST(RequestServingTest, HandlerThatTakesTheRequestGetsWhatTheHostSent)
{
    SnackModule module;
    TestRequest test = Get("/test/v1/request");
    test.userWord = 77;
    // "Accept" is sent twice. The handler gets a map with one entry per name in which the later
    // value wins, so three headers become two and "Accept" reads "b".
    test.headers = {{"Accept", "a"}, {"X-Id", "1"}, {"Accept", "b"}};
    const TestReply reply = CallEndpoint(module, "GetTestV1Request", test);
    EXPECT_FALSE(reply.error.has_value());
    ASSERT_TRUE(module.calls.request.has_value());
    const ApiRequest& request = *module.calls.request;
    EXPECT_EQ(request.userWord, 77u);
    EXPECT_EQ(request.url, "/test/v1/request");
    EXPECT_EQ(request.method, 2u);
    // The request points at the dispatcher that owns the route, so it must not be used after the
    // module is gone.
    EXPECT_EQ(request.registry, &module.dispatcher);
    EXPECT_GT(request.receiveTime, 0u);
    EXPECT_EQ(request.headers.size(), 2u);
    EXPECT_EQ(request.headers.at("Accept"), "b");
}

TEST(RequestServingTest, ExceptionInsideBecomesAnInternalServerError)
{
    ApiDispatcher dispatcher;
    RouteRegistrar routes(dispatcher, {});
    // The handler throws instead of returning. The exception has to be caught before it reaches
    // the host, and its own text "boom" must not appear in the reply.
    routes.AddGetRoute<BindingProperty>(
        "/boom", []() -> EndpointResponse<BindingProperty> { throw std::runtime_error("boom"); });
    HostRegistrationRecord record{};
    dispatcher.RegisterApiWithHost(record);
    TestRequest test = Get("/boom");
    Testing::HostRequestBuilder request(test, record.functions.Get()->function.hostContext.Get());
    HostReply reply;
    std::memset(&reply, 0, sizeof(reply));
    OnHostHttpRequest(&reply, &request.Get());
    const TestReply read = Testing::ReadAndRelease(reply);
    EXPECT_EQ(read.error.value_or(""), "Internal server error");
    EXPECT_EQ(read.status, 500u);
    // Even this reply carries a release callback, because its error text is owned and has to be
    // freed by the host.
    EXPECT_TRUE(read.hasRelease);
    EXPECT_TRUE(read.zeroAfterRelease);
}

TEST(RequestServingTest, MegabyteUrlGetsTheAnswerOfItsRoute)
{
    const SnackModule module;
    // 1 << 20 is 1048576 digits: long enough to overflow the stack of a matcher that recurses per
    // character, and far too large for the numeric id.
    const std::string digits(1 << 20, '9');
    TestReply reply = CallEndpoint(module, "GetTestV1SnacksBySnackId", Get("/test/v1/snacks/" + digits));
    ASSERT_TRUE(reply.error.has_value());
    EXPECT_EQ(reply.error->rfind("Value 999", 0), 0u);
    EXPECT_LE(reply.error->size(), 4095u);  // the converter's message, cut by the formatter
    // The route matched and the conversion of its argument failed. Such an error carries status 0,
    // unlike the 404 of a route that does not match.
    EXPECT_EQ(reply.status, 0u);

    reply = CallEndpoint(module, "GetTestV1FilesByDirByRest", Get("/test/v1/files/d/" + digits));
    ASSERT_FALSE(reply.error.has_value());
    // A text parameter has no such limit, so the full capture must come back uncut.
    EXPECT_EQ(reply.value.Find("rest").GetString()->size(), digits.size());

    reply = CallEndpoint(module, "GetTestV2Tiers", Get("/test/v2/tiers?" + digits));
    EXPECT_EQ(reply.error.value_or(""), "Invalid function");
    EXPECT_EQ(reply.status, 404u);
}

// Allocations minus frees of the process counters around one request and its release.
int64_t OutstandingBlocksAfter(const SnackModule& module, const char* function, const TestRequest& test)
{
    // The function must be one the module registered, as the result is used without a null check.
    const HttpFunctionInfo* info = module.FindFunction(function);
    // Built before the first reading and destroyed after the second, so the blocks of the test's
    // own request stay out of the count.
    Testing::HostRequestBuilder request(test, info->function.hostContext.Get());
    HostReply reply;
    std::memset(&reply, 0, sizeof(reply));
    const MemoryCounterValues before = ReadMemoryCounters();
    info->requestCallback.Get()(&reply, &request.Get());
    // The release belongs inside the measured span: the reply's blocks are allocated by the
    // callback and freed here.
    reply.release.Get()(&reply);
    const MemoryCounterValues after = ReadMemoryCounters();
    // Each counter is compared with its own earlier reading, since the process has allocated
    // before. With 12 new allocations and 10 new frees the result is 2, and a negative result
    // would mean more frees than allocations.
    return static_cast<int64_t>(after.allocations - before.allocations) -
           static_cast<int64_t>(after.frees - before.frees);
}

TEST(RequestServingTest, RequestAndReleaseLeaveNoBlockBehind)
{
    const SnackModule module;
    TestRequest snacks = Get("/test/v1/snacks/12");
    // The id decodes to "a/b" and the query value to {"k":1}, so this request goes through
    // decoding, JSON parsing and a header parameter at once.
    TestRequest items = Get("/test/v1/items/a%2Fb?value.list.2=%7B%22k%22%3A1%7D&flag");
    items.headers = {{"value", "[1,2]"}};
    TestRequest failing = Get("/test/v1/snacks/abc");
    TestRequest missing = Get("/test/v1/nothing");
    TestRequest body = Post("/test/v1/upload");
    body.contentType = "application/json";
    body.body = R"({"a":[1,"two",{"b":null}]})";
    // The requests take different ways out: a plain value, decoded parameters, an id that is not a
    // number, a path that does not fit its function, and a JSON body. Error paths have to free
    // their blocks too.
    const struct {
        const char* function;
        TestRequest* request;
    } cases[] = {{"GetTestV1SnacksBySnackId", &snacks},
                 {"GetTestV1ItemsById", &items},
                 {"GetTestV1SnacksBySnackId", &failing},
                 {"GetTestV1Menu", &missing},
                 {"PostTestV1Upload", &body}};
    for (const auto& c : cases) {
        OutstandingBlocksAfter(module, c.function, *c.request);  // first use of lazy statics
        EXPECT_EQ(OutstandingBlocksAfter(module, c.function, *c.request), 0) << c.request->url;
    }
}

}  // namespace
}  // namespace Vorn

// A small plugin module of typed endpoints, loaded into the simulated host through its load
// function, answers requests the way the host makes them: the host's own matching, the query as
// named arguments, the reply read and released by the host.
#include <gtest/gtest.h>

#include <string>

#include "api/endpoint_response.h"
#include "api/http_response.h"
#include "api/route_registrar.h"
#include "api/route_result.h"
#include "binding/field_registration.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "plugin/app_module.h"
#include "support/module_in_host.h"

namespace Vorn::Testing {

// The value type the endpoints return. Its fields are registered by byte offset, so the
// registration must follow changes to its members.
struct Ticket {
    uint64_t id = 0;
    std::string holder;
};

}  // namespace Vorn::Testing

// Stands outside Vorn::Testing because a template can only be specialized in a namespace that
// encloses it. It must also come before the first use of the traits for Ticket, which is why the
// namespace is closed and opened again around it.
template <>
struct Vorn::StaticTypeTraits<Vorn::Testing::Ticket> {
    static constexpr uint32_t kId = 0x7A000101;
    static constexpr const char* kName = "Vorn::Testing::Ticket";
};

namespace Vorn::Testing {
namespace {

// Three endpoints that cover the answers a host can get: a struct or an error, a bare
// acknowledgement or an error, and a list built from a query argument. Particular ids trigger the
// failures, so a test picks the outcome through the URL.
class TicketModule final : public AppModule {
public:
    static constexpr char kShortName[] = "tickets";

    void RegisterApi() override
    {
        // The type is registered ahead of the routes that return it, under a name that starts with
        // the module's own prefix.
        GetApiDispatcher()->RegisterType<Ticket>(GetNamePrefix() + "Ticket")
            .Field<uint64_t>("id", offsetof(Ticket, id))
            .Field<std::string>("holder", offsetof(Ticket, holder));
        RouteRegistrar routes(*GetApiDispatcher(), GetTags());
        routes
            .AddGetRoute<Ticket>("/tickets/v1/tickets/{ticketId}",
                                 [](uint64_t ticketId) -> EndpointResponse<Ticket> {
                                     // Ticket 0 selects the error path. The HTTP response and the
                                     // Ticket below both convert to the same return type.
                                     if (ticketId == 0) {
                                         return MakeHttpResponse(500, "No ticket 0");
                                     }
                                     return Ticket{ticketId, "ana"};
                                 })
            .AddPathArgument("ticketId");
        routes
            .AddPostRoute<BindingProperty>("/tickets/v1/tickets/{ticketId}/cancel",
                                           [](uint64_t ticketId) -> RouteResult {
                                               // Ticket 13 is the one that can't be cancelled. This
                                               // handler returns a RouteResult, so the HTTP
                                               // response has to be wrapped explicitly.
                                               if (ticketId == 13) {
                                                   return RouteResult::FromHttpResponse(
                                                       MakeHttpResponse(403, "Unable to cancel"));
                                               }
                                               return DefaultRouteResult;
                                           })
            .AddPathArgument("ticketId");
        routes
            .AddGetRoute<std::vector<Ticket>>("/tickets/v1/holders",
                                              [](std::vector<uint64_t> ids) -> EndpointResponse<std::vector<Ticket>> {
                                                  std::vector<Ticket> tickets;
                                                  // One ticket per id in the order given, so the reply
                                                  // shows both the content and the order of the parsed
                                                  // list.
                                                  for (const uint64_t id : ids) {
                                                      tickets.push_back({id, "holder"});
                                                  }
                                                  return tickets;
                                              })
            .AddQueryArgument("ids");
    }
};


// Loads the module into a new host for each test and shuts it down again, so reply and error
// counts start from nothing.
class ServedThroughHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper only leaves the helper. The wrapper makes it end SetUp
        // as well, and GoogleTest then skips the test body instead of calling into a session that
        // never started.
        ASSERT_NO_FATAL_FAILURE(LoadAndStart(session_));
    }

    // GoogleTest also runs this after a failed SetUp, so the shutdown may meet a session that was
    // only partly started.
    void TearDown() override { session_.Shutdown(); }

    // Declared before the session, which is constructed from it and must be destroyed first.
    TavHost::PluginHost host_;
    TavHost::PluginSession session_{host_, &LoadModuleForTesting<TicketModule>, "tav-be-tickets"};
};

TEST_F(ServedThroughHostTest, TheHostFindsEveryRegisteredEndpoint)
{
    // One function for each of the module's three routes.
    EXPECT_EQ(session_.Counts().functions, 3u);
    EXPECT_TRUE(session_.RegistrationError().empty()) << session_.RegistrationError();
}

TEST_F(ServedThroughHostTest, AnswersWithTheConvertedValue)
{
    const TavHost::HostResponse response = session_.CallEndpoint(2, "/tickets/v1/tickets/42");
    // The error is dereferenced only when the assertion fails, because GoogleTest evaluates the
    // streamed message only then.
    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(response.ShownStatus(), 200u);
    // The members appear in key order, holder before id, although id is registered first.
    EXPECT_EQ(TavHost::NativeToJson(response.value.Native()), R"({"holder":"ana","id":42})");
}

TEST_F(ServedThroughHostTest, QueryArrivesAsNamedArguments)
{
    // The list is written as [3,4] in the query and reaches the handler as a vector of two
    // numbers, each of which becomes a ticket.
    const TavHost::HostResponse response = session_.CallEndpoint(2, "/tickets/v1/holders?ids=[3,4]");
    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(TavHost::NativeToJson(response.value.Native()),
              R"([{"holder":"holder","id":3},{"holder":"holder","id":4}])");
}

TEST_F(ServedThroughHostTest, RawUrlIsParsedByThePluginItself)
{
    TavHost::EndpointCallOptions options;
    // Skips the host's own matching, which in the previous test split the query from the path, and
    // leaves the whole URL to the plugin.
    options.raw = true;
    const TavHost::HostResponse response = session_.CallEndpoint(2, "/tickets/v1/holders?ids=[5]", options);
    // A URL with a query does not match a literal route inside the plugin.
    ASSERT_FALSE(response.Succeeded());
    EXPECT_EQ(*response.error, "Invalid function");
    EXPECT_EQ(response.status, 404u);
}

// An error answered by an endpoint keeps its own status and text, while an argument that doesn't
// convert, such as "abc" for a number, never reaches the endpoint. A null error in a case asks
// only for some text, without fixing its wording.
TEST_F(ServedThroughHostTest, FailuresCarryTheirTextAndStatus)
{
    const struct {
        uint32_t method;
        const char* url;
        uint32_t status;
        const char* error;
    } cases[] = {
        {2, "/tickets/v1/tickets/0", 500, "No ticket 0"},
        {6, "/tickets/v1/tickets/13/cancel", 403, "Unable to cancel"},
        // Binding failures reach the host with status 0.
        {2, "/tickets/v1/tickets/abc", 0, nullptr},
    };
    for (const auto& c : cases) {
        const TavHost::HostResponse response = session_.CallEndpoint(c.method, c.url);
        ASSERT_FALSE(response.Succeeded()) << c.url;
        EXPECT_EQ(response.status, c.status) << c.url;
        if (c.error != nullptr) {
            EXPECT_EQ(*response.error, c.error) << c.url;
        } else {
            EXPECT_FALSE(response.error->empty()) << c.url;
        }
    }
    // Failed requests are reported in their responses and add nothing to the host's own error
    // list.
    EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
}

TEST_F(ServedThroughHostTest, AcknowledgingEndpointAnswersWithoutValue)
{
    const TavHost::HostResponse response = session_.CallEndpoint(6, "/tickets/v1/tickets/7/cancel");
    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // Even a reply without a value has to be released by the host, so none may be left over after
    // the call.
    EXPECT_EQ(host_.OutstandingReplies(), 0u);
}

}  // namespace
}  // namespace Vorn::Testing

// Requests a plugin makes to the host: routing to the simulated plugins' handlers, the reply
// records the host fills, and their release.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_plugin.h"
#include "host/host_value.h"
#include "host/plugin_host.h"

namespace TavHost {
namespace {

using Testing::FakePlugin;

// Checks what happens to a request from a plugin, from route lookup through the handler to the
// reply record and its release. The fixture registers one exact route and two overlapping prefix
// routes whose handlers note their calls in seen, and Send builds the raw request and reply. The
// host fills the reply and counts it as outstanding until the release function stored in it has
// run. Failures such as an unknown path, a throwing handler or a missing url also come back as
// replies, and those need releasing too.
constexpr uint32_t kGet = 2;
constexpr uint32_t kPost = 6;

class HostRequestsTest : public ::testing::Test {
protected:
    HostRequestsTest()
    {
        host.AddRoute(kGet, "/yev-login/v1/session", RouteMatch::Exact, [this](const HostCall& call) {
            seen.push_back("session " + call.url);
            return HostAnswer::Value(HostValue::Structure({{"summonerId", HostValue::Unsigned(100)}}));
        });
        // Method 0 matches any method, so GET and POST both reach this route.
        host.AddRoute(0, "/yev-summoner/", RouteMatch::Prefix, [this](const HostCall& call) {
            seen.push_back("summoner " + call.path + " query=" + call.query);
            return HostAnswer::Value(HostValue::String(call.path));
        });
        // Lies under the prefix above. A path that fits both goes to this longer one, so
        // "/yev-summoner/v1/summoners/21" gets the 404 from here and never reaches the general
        // handler.
        host.AddRoute(0, "/yev-summoner/v1/summoners/", RouteMatch::Prefix, [this](const HostCall& call) {
            seen.push_back("summoners " + call.path);
            return HostAnswer::Error("no such summoner", 404);
        });
    }

    // Sends a request the way the plugin does: a zeroed reply, a request with only method and url
    // (and positional arguments).
    void Send(Vorn::HostReply* reply, uint32_t method, const char* url,
              const std::vector<Vorn::HostArgument>& arguments = {})
    {
        Vorn::HostRequest request;
        // Fields that are not set below read as zero, which stands for absent.
        std::memset(&request, 0, sizeof request);
        request.method.Set(method);
        request.url.Set(url);
        // An empty vector may still return a non-null data pointer, so null is passed explicitly
        // along with the count of 0.
        request.arguments.Set(arguments.empty() ? nullptr : arguments.data());
        request.argumentCount.Set(static_cast<uint32_t>(arguments.size()));
        // Erases whatever the reply held, including a release function that has not run. Release a
        // reply before passing it here again.
        std::memset(reply, 0, sizeof *reply);
        plugin.Request(reply, &request);
    }

    static std::string ErrorOf(const Vorn::HostReply& reply)
    {
        const char* error = reply.result.error.Get();
        // A std::string must not be built from a null pointer, so a reply without an error is
        // given a visible text to compare with.
        return error != nullptr ? error : "<none>";
    }

    PluginHost host;
    FakePlugin plugin{host};
    std::vector<std::string> seen;
};

TEST_F(HostRequestsTest, ExactRouteAnswersWithAValueAndAReleaseFunction)
{
    Vorn::HostReply reply;
    Send(&reply, kGet, "/yev-login/v1/session");

    EXPECT_EQ(seen, (std::vector<std::string>{"session /yev-login/v1/session"}));
    EXPECT_EQ(ErrorOf(reply), "<none>");
    EXPECT_EQ(reply.status.Get(), 0u);
    EXPECT_EQ(NativeToJson(reply.result.value), R"({"summonerId":100})");
    ASSERT_NE(reply.release.Get(), nullptr);
    EXPECT_EQ(host.OutstandingReplies(), 1u);

    // Taken out of the reply first, because the call clears the whole record, its own function
    // pointer included. The byte comparison below confirms that nothing is left behind.
    const Vorn::HostReplyRelease release = reply.release.Get();
    release(&reply);
    EXPECT_EQ(host.OutstandingReplies(), 0u);
    const Vorn::HostReply zero{};
    EXPECT_EQ(std::memcmp(&reply, &zero, sizeof reply), 0);
}

TEST_F(HostRequestsTest, ReleasingTwiceFreesNothingTheSecondTime)
{
    Vorn::HostReply reply;
    Send(&reply, kGet, "/yev-login/v1/session");
    const Vorn::HostReplyRelease release = reply.release.Get();
    release(&reply);
    ::testing::internal::CaptureStderr();
    // Only the saved pointer makes this call possible, since the one in the reply is already
    // cleared. The host finds no such reply, says so on stderr and leaves the count at 0.
    release(&reply);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("does not hold"), std::string::npos);
    EXPECT_EQ(host.OutstandingReplies(), 0u);
}

TEST_F(HostRequestsTest, RoutesByMethodExactPathAndLongestPrefix)
{
    struct Case {
        uint32_t method;
        const char* url;
        // The exact entry expected in seen, or null when no handler may run. This tells a 404
        // returned by a handler from one the host gives for lack of a route.
        const char* handler;
        uint32_t status;
    };
    // The query is split off at the question mark before routing: "/yev-summoner/x?a=1&b" gives
    // path "/yev-summoner/x" and query "a=1&b". An exact route does not cover longer paths, so
    // "/session/more" finds nothing.
    const Case cases[] = {
        {kGet, "/yev-login/v1/session", "session /yev-login/v1/session", 0},
        {kPost, "/yev-login/v1/session", nullptr, 404},  // the exact route is GET only
        {kGet, "/yev-login/v1/session/more", nullptr, 404},
        {kPost, "/yev-summoner/v1/current", "summoner /yev-summoner/v1/current query=", 0},
        {kGet, "/yev-summoner/v1/summoners/21", "summoners /yev-summoner/v1/summoners/21", 404},
        {kGet, "/yev-summoner/x?a=1&b", "summoner /yev-summoner/x query=a=1&b", 0},
        {kGet, "/elsewhere", nullptr, 404},
    };
    for (const Case& c : cases) {
        // Clears the notes of the previous case, so that each comparison sees only its own
        // request.
        seen.clear();
        Vorn::HostReply reply;
        Send(&reply, c.method, c.url);
        EXPECT_EQ(reply.status.Get(), c.status) << c.url;
        if (c.handler != nullptr) {
            EXPECT_EQ(seen, (std::vector<std::string>{c.handler})) << c.url;
        } else {
            EXPECT_TRUE(seen.empty()) << c.url;
        }
        // Replies with status 404 carry a release function as well; skipping it for any case would
        // leave the count below above zero.
        reply.release.Get()(&reply);
    }
    EXPECT_EQ(host.OutstandingReplies(), 0u);
}

TEST_F(HostRequestsTest, UnknownPathGetsAnErrorReplyWithStatus404)
{
    Vorn::HostReply reply;
    Send(&reply, kGet, "/yev-gameflow/v1/session");
    EXPECT_EQ(reply.status.Get(), 404u);
    EXPECT_EQ(ErrorOf(reply), "No handler for GET /yev-gameflow/v1/session");
    EXPECT_EQ(reply.result.errorOwned, 1);
    // An error reply carries no value, only the error text and the status.
    EXPECT_EQ(reply.result.value.kind.Get(), Vorn::NativeKindEmpty);
    reply.release.Get()(&reply);
    EXPECT_EQ(host.OutstandingReplies(), 0u);
    ASSERT_EQ(host.Requests().size(), 1u);
    EXPECT_EQ(host.Requests()[0].status, 404u);
    // Asking for an unknown path is a normal outcome that the plugin learns from the reply, so it
    // is not recorded as a host error.
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(HostRequestsTest, HandlerReadsPositionalAndNamedArguments)
{
    std::vector<std::string> read;
    host.AddRoute(kPost, "/yev-login/v1/session/invoke", RouteMatch::Exact, [&](const HostCall& call) {
        for (size_t i = 0; i < call.ArgumentCount(); ++i) {
            read.push_back(call.ArgumentName(i) + "=" + NativeToJson(*call.Argument(i)));
        }
        // The index just past the end gives null, so a handler can probe for an optional argument
        // without checking the count first.
        EXPECT_EQ(call.Argument(call.ArgumentCount()), nullptr);
        EXPECT_EQ(call.pluginHandle, plugin.Handle());
        return HostAnswer::Value(HostValue());
    });
    const HostValue destination = HostValue::String("summonerTeamService");
    const HostValue handle = HostValue::Unsigned(1);
    std::vector<Vorn::HostArgument> arguments(2);
    // Leaves the first argument's name null, which marks it as positional; the handler sees an
    // empty name, hence the entry that starts with "=".
    std::memset(arguments.data(), 0, sizeof(Vorn::HostArgument) * 2);
    // destination and handle are named locals, so they are still alive when Send passes their
    // native form to the host.
    arguments[0].value = destination.Native();
    arguments[1].name.Set("handle");
    arguments[1].value = handle.Native();

    Vorn::HostReply reply;
    Send(&reply, kPost, "/yev-login/v1/session/invoke", arguments);
    reply.release.Get()(&reply);
    EXPECT_EQ(read, (std::vector<std::string>{"=\"summonerTeamService\"", "handle=1"}));
    EXPECT_EQ(host.Requests()[0].argumentCount, 2u);
}

TEST_F(HostRequestsTest, HandlerFailureBecomesAnErrorReplyAndAHostError)
{
    // The return type has to be written out: the body only throws, so it would otherwise be
    // deduced as void and not fit a handler.
    host.AddRoute(kGet, "/broken", RouteMatch::Exact,
                  [](const HostCall&) -> HostAnswer { throw std::runtime_error("boom"); });
    Vorn::HostReply reply;
    Send(&reply, kGet, "/broken");
    // The exception stops at the host and does not reach the plugin's call. The plugin gets status
    // 500 with the message, and the host records an error too.
    EXPECT_EQ(reply.status.Get(), 500u);
    EXPECT_EQ(ErrorOf(reply), "Host handler failed: boom");
    reply.release.Get()(&reply);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("boom"), std::string::npos);
}

TEST_F(HostRequestsTest, RequestWithoutAUrlIsRefusedWithAnErrorReply)
{
    Vorn::HostReply reply;
    Send(&reply, kGet, nullptr);
    EXPECT_EQ(reply.status.Get(), 400u);
    // Even a refused request gets a reply with a release function, so callers can clean up the
    // same way in every case.
    reply.release.Get()(&reply);
    EXPECT_EQ(host.Errors().size(), 1u);
}

TEST_F(HostRequestsTest, ReusingAReplyBeforeItsReleaseIsAnError)
{
    Vorn::HostReply reply;
    Send(&reply, kGet, "/yev-login/v1/session");
    Vorn::HostRequest request;
    std::memset(&request, 0, sizeof request);
    request.method.Set(kGet);
    request.url.Set("/yev-login/v1/session");
    // Calls Request directly because Send would zero the reply first and hide that it is still in
    // use. The host records the error, and a single release afterwards brings the count to 0.
    plugin.Request(&reply, &request);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("release function has not run"), std::string::npos);
    reply.release.Get()(&reply);
    EXPECT_EQ(host.OutstandingReplies(), 0u);
}

TEST_F(HostRequestsTest, HandlerMayCallBackIntoThePluginBeforeTheReplyIsComplete)
{
    std::vector<std::string> order;
    Testing::EventAction onAnswer{[&](const Vorn::HostEvent* event) { order.push_back(event->name); }};
    plugin.Subscribe("OnServiceProxyUuidEvent", &Testing::RunEventAction, &onAnswer, 1);
    host.AddRoute(kPost, "/yev-login/v1/service-proxy-uuid-requests", RouteMatch::Exact, [&](const HostCall&) {
        // DeliverEvent runs the subscriber inside the plugin's own Request call, before the
        // handler has returned an answer. PostEvent would not do, since no round runs in this
        // test. The plugin's callback therefore has to cope with an event that arrives ahead of
        // the reply it belongs to.
        host.DeliverEvent("OnServiceProxyUuidEvent", HostValue());
        order.push_back("reply");
        return HostAnswer::Value(HostValue::String("uuid-1"));
    });
    Vorn::HostReply reply;
    Send(&reply, kPost, "/yev-login/v1/service-proxy-uuid-requests");
    reply.release.Get()(&reply);
    EXPECT_EQ(order, (std::vector<std::string>{"OnServiceProxyUuidEvent", "reply"}));
}

}  // namespace
}  // namespace TavHost

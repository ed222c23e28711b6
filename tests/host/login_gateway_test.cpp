// The login plugin's server gateway as a plugin sees it: uuid requests answered by events in the
// scripted way, LCDS invocations answered in the reply, and the argument checks of both.
#include "host/login_gateway.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fake_plugin.h"
#include "host/game_server.h"
#include "host/host_value.h"
#include "host/plugin_host.h"

namespace TavHost {
namespace {

using Testing::EventLog;
using Testing::FakePlugin;
using Testing::RecordEvent;

constexpr uint32_t kPost = 6;
constexpr char kUuidEvent[] = "OnServiceProxyUuidEvent";

// The HostValue owns the buffers that Send lends to the request, so the argument list has to
// outlive the call.
struct Argument {
    const char* name;  // null: positional
    HostValue value;
};

// A reply as the plugin reads it, taken before the release.
struct Reply {
    std::string error;  // "<none>" without one
    uint32_t status = 0;
    uint32_t kind = 0;
    std::string valueJson;
    std::string text;  // the value when it is a string
};

// The defaults describe the ordinary case, an answer delivered in the first round after the
// request. The yields count matters only for AfterYields.
ServiceProxyScript Answer(std::string payloadText, Delivery delivery = Delivery::AfterYields, size_t yields = 1)
{
    ServiceProxyScript script;
    script.payloadText = std::move(payloadText);
    script.delivery = delivery;
    script.yields = yields;
    return script;
}

// Builds the expected event through ServiceProxyEventValue, with service and method fixed to
// leagues.getAllMyLeagues. Tests that use another method have to build their expectation
// themselves.
std::string EventJson(const std::string& uuid, const char* payload, const char* status = "200", const char* error = "")
{
    return NativeToJson(ServiceProxyEventValue({uuid, "leagues", "getAllMyLeagues", payload, status, error}).Native());
}

class LoginGatewayTest : public ::testing::Test {
protected:
    LoginGatewayTest() { plugin.Subscribe(kUuidEvent, &RecordEvent, &answers, 1); }

    // Makes one request the way a plugin does, with raw records and a reply struct, and returns
    // its own copy of everything worth checking. The request comes from the fixture's plugin
    // unless another one is passed.
    Reply Send(const char* path, const std::vector<Argument>& arguments, const FakePlugin* from = nullptr)
    {
        std::vector<Vorn::HostArgument> records(arguments.size());
        // Skipped for an empty list, because data() may then be null and memset must not be given
        // a null pointer even for zero bytes.
        if (!records.empty()) std::memset(records.data(), 0, sizeof(Vorn::HostArgument) * records.size());
        for (size_t i = 0; i < arguments.size(); ++i) {
            records[i].name.Set(arguments[i].name);
            // Takes over the native struct only; its pointers still lead into the buffers of the
            // argument's HostValue.
            records[i].value = arguments[i].value.Native();
        }
        Vorn::HostRequest request;
        // Request and reply start as all zeros, so a member that nobody sets reads as null or 0.
        std::memset(&request, 0, sizeof request);
        request.method.Set(kPost);
        request.url.Set(path);
        // A request without arguments carries a null array together with a count of 0.
        request.arguments.Set(records.empty() ? nullptr : records.data());
        request.argumentCount.Set(static_cast<uint32_t>(records.size()));
        Vorn::HostReply reply;
        std::memset(&reply, 0, sizeof reply);
        (from != nullptr ? *from : plugin).Request(&reply, &request);

        Reply seen;
        const char* error = reply.result.error.Get();
        // A null error means success. The marker keeps that apart from an error with an empty
        // text.
        seen.error = error != nullptr ? error : "<none>";
        seen.status = reply.status.Get();
        seen.kind = reply.result.value.kind.Get();
        seen.valueJson = NativeToJson(reply.result.value);
        // The text is copied into a string of its own because the view would point into the reply.
        // It stays empty when the value is not a string.
        seen.text = std::string(NativeText(reply.result.value).value_or(""));
        // The reply brings its own release function, which must run last: the error, the JSON and
        // the text above are all read from memory that belongs to the reply until this call.
        reply.release.Get()(&reply);
        return seen;
    }

    // The third argument is the handle of the same plugin that sends the request, so sender and
    // named handle agree here. A test that wants them to differ has to call Send directly.
    Reply RequestUuid(const char* service, const char* method, const char* payload = "",
                      const FakePlugin* from = nullptr)
    {
        const FakePlugin& caller = from != nullptr ? *from : plugin;
        return Send(kServiceProxyUuidRequestPath,
                    {{nullptr, HostValue::String(service)},
                     {nullptr, HostValue::String(method)},
                     {nullptr, HostValue::Unsigned(caller.Handle())},
                     {nullptr, HostValue::String(payload)}},
                    &caller);
    }

    // The argument list travels as one collection in the third position, not as further positional
    // arguments.
    Reply Invoke(const char* destination, const char* method, HostValue arguments)
    {
        return Send(kLcdsInvokePath, {{nullptr, HostValue::String(destination)},
                                      {nullptr, HostValue::String(method)},
                                      {nullptr, std::move(arguments)}});
    }

    // Reduces the recorded events to their values, so that a test can compare count, order and
    // contents in a single check.
    std::vector<std::string> AnswerJsons() const
    {
        std::vector<std::string> jsons;
        for (const auto& event : answers.events) jsons.push_back(event.valueJson);
        return jsons;
    }

    // Members are built in the order of declaration and this order is needed: the gateway takes
    // the host and the server, the plugin takes the host, and the event log keeps the address of
    // the trace. The constructor subscribes once all of them exist.
    PluginHost host;
    GameServer server;
    LoginGateway gateway{host, server};
    FakePlugin plugin{host, "leagues"};
    std::vector<std::string> trace;
    EventLog answers{"leagues", {}, &trace};
};

// --- Uuid requests

TEST_F(LoginGatewayTest, UuidReplyIsAFreshStringInUuidFormForEveryRequest)
{
    // One scripted answer serves all three requests by repeating, so a uuid that is new each time
    // has to come from the gateway and not from the script.
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("{}")});
    // Lower-case hex digits in groups of 8, 4, 4, 4 and 12. regex_match wants the whole text to
    // fit, so extra characters at either end fail too.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::set<std::string> uuids;
    for (int i = 0; i < 3; ++i) {
        const Reply reply = RequestUuid("leagues", "getAllMyLeagues", "[21]");
        EXPECT_EQ(reply.error, "<none>");
        EXPECT_EQ(reply.status, 0u);
        EXPECT_EQ(reply.kind, Vorn::NativeKindOwnedString);
        EXPECT_TRUE(std::regex_match(reply.text, form)) << reply.text;
        uuids.insert(reply.text);
    }
    // A set drops duplicates, so a size of 3 proves that the three uuids differ.
    EXPECT_EQ(uuids.size(), 3u);

    const auto& calls = gateway.ServiceProxyCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].service, "leagues");
    EXPECT_EQ(calls[0].method, "getAllMyLeagues");
    EXPECT_EQ(calls[0].pluginHandle, plugin.Handle());
    EXPECT_EQ(calls[0].payload, "[21]");
    // The gateway's records hold the same uuids that the plugin got in its replies, which lets a
    // test connect a recorded call with its answer.
    EXPECT_EQ(std::set<std::string>({calls[0].uuid, calls[1].uuid, calls[2].uuid}), uuids);
}

TEST_F(LoginGatewayTest, AnswerEventCarriesTheReplysUuidAndTheScriptedTexts)
{
    ServiceProxyScript failed = Answer("ignored");
    failed.error = "timeout";
    failed.status = "504";
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer(R"({"summonerLeagues":[]})"), failed});

    // Both requests are made before any round runs, so both answers fall due in the same round and
    // must arrive in the order of the requests.
    const std::string first = RequestUuid("leagues", "getAllMyLeagues").text;
    const std::string second = RequestUuid("leagues", "getAllMyLeagues").text;
    host.RunRound();

    ASSERT_EQ(answers.events.size(), 2u);
    EXPECT_EQ(answers.events[0].name, kUuidEvent);
    EXPECT_EQ(answers.events[0].valueJson, EventJson(first, R"({"summonerLeagues":[]})"));
    // An answer with an error still carries its payload text; the error does not clear it.
    EXPECT_EQ(answers.events[1].valueJson, EventJson(second, "ignored", "504", "timeout"));
    // The six members in their order.
    EXPECT_EQ(answers.events[0].valueJson.find("{\"uuid\":"), 0u);
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(LoginGatewayTest, InlineAnswerArrivesBeforeTheRequestReturns)
{
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("{}", Delivery::Inline)});
    const Reply reply = RequestUuid("leagues", "getAllMyLeagues");
    // Added after the request has come back. The event log writes to the same trace, so the
    // position of this entry shows whether the answer arrived during the call or after it.
    trace.push_back("returned");

    EXPECT_EQ(trace, (std::vector<std::string>{"leagues:OnServiceProxyUuidEvent", "returned"}));
    ASSERT_EQ(answers.events.size(), 1u);
    EXPECT_EQ(answers.events[0].valueJson, EventJson(reply.text, "{}"));
    // An inline answer is already delivered, so no work may be left over for a later round.
    EXPECT_FALSE(host.HasPendingWork());
}

TEST_F(LoginGatewayTest, InlineAnswerMayLetThePluginCallAgainBeforeTheFirstCallReturns)
{
    server.ScriptServiceProxy("leagues.first", {Answer("1", Delivery::Inline)});
    server.ScriptServiceProxy("leagues.second", {Answer("2", Delivery::Inline)});
    std::string secondUuid;
    // The second request is answered inline as well and runs this action again from within itself.
    // The flag ends that after one repeat; without it the requests would nest without end.
    bool calledAgain = false;
    Testing::EventAction callAgain{[&](const Vorn::HostEvent*) {
        if (calledAgain) return;
        calledAgain = true;
        secondUuid = RequestUuid("leagues", "second").text;
    }};
    // A second subscriber to the same event on the same plugin, besides the log that the fixture
    // registers.
    plugin.Subscribe(kUuidEvent, &Testing::RunEventAction, &callAgain, 1);

    // By the time this returns, the first answer has been delivered, the action has made the
    // second request, and that one has been answered too. The outer call must still return its own
    // uuid.
    const std::string firstUuid = RequestUuid("leagues", "first").text;

    const auto& calls = gateway.ServiceProxyCalls();
    // The first call is recorded before its answer goes out, so it stays at index 0 although the
    // second call finished earlier.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "first");
    EXPECT_EQ(calls[0].uuid, firstUuid);
    EXPECT_EQ(calls[1].method, "second");
    EXPECT_EQ(calls[1].uuid, secondUuid);
    EXPECT_NE(firstUuid, secondUuid);
}

TEST_F(LoginGatewayTest, YieldDeliveryArrivesInTheNthRoundAndNotBefore)
{
    for (const size_t yields : {1u, 2u, 5u}) {
        // The fixture's log lasts for the whole test, so it is cleared for each count. Scripting
        // the key again below likewise replaces the previous answer.
        answers.events.clear();
        server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("{}", Delivery::AfterYields, yields)});
        const std::string uuid = RequestUuid("leagues", "getAllMyLeagues").text;
        EXPECT_TRUE(answers.events.empty()) << yields;
        // Covers the rounds before the due one. For 5 yields it runs four times and finds nothing,
        // and the yield after the loop delivers; for 1 yield the body does not run at all.
        for (size_t round = 1; round < yields; ++round) {
            plugin.Yield();
            EXPECT_TRUE(answers.events.empty()) << "yield:" << yields << " round " << round;
        }
        plugin.Yield();
        ASSERT_EQ(answers.events.size(), 1u) << yields;
        EXPECT_EQ(answers.events[0].valueJson, EventJson(uuid, "{}")) << yields;
        EXPECT_FALSE(host.HasPendingWork()) << yields;
    }
}

TEST_F(LoginGatewayTest, NeverDeliveredAnswerLeavesNothingPending)
{
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("{}", Delivery::Never)});
    const Reply reply = RequestUuid("leagues", "getAllMyLeagues");
    EXPECT_EQ(reply.error, "<none>");
    // The request itself succeeds and hands out a uuid. From the reply alone a plugin cannot tell
    // that no event will follow.
    EXPECT_FALSE(reply.text.empty());
    EXPECT_FALSE(host.HasPendingWork());
    // No timeout is set in this test, so there is nothing that could take the place of the missing
    // answer.
    EXPECT_TRUE(host.RunUntilIdle());
    EXPECT_TRUE(answers.events.empty());
}

TEST_F(LoginGatewayTest, CopiesSendTheSameAnswerAgainWhateverTheDelivery)
{
    for (const Delivery delivery : {Delivery::Inline, Delivery::AfterYields}) {
        answers.events.clear();
        ServiceProxyScript twice = Answer("[1]", delivery);
        // Counts all deliveries, not the extra ones: 2 gives two events in total, both with the
        // same uuid.
        twice.copies = 2;
        server.ScriptServiceProxy("leagues.getAllMyLeagues", {twice});
        const std::string uuid = RequestUuid("leagues", "getAllMyLeagues").text;
        // Matters for the delayed delivery only. Both inline copies have already arrived when the
        // request returns.
        host.RunUntilIdle();
        EXPECT_EQ(AnswerJsons(), (std::vector<std::string>{EventJson(uuid, "[1]"), EventJson(uuid, "[1]")}));
    }
}

TEST_F(LoginGatewayTest, ScriptedUuidAnswersUnderAUuidNobodyAskedFor)
{
    ServiceProxyScript stray = Answer("{}");
    // Replaces the uuid in the event alone. The reply and the gateway's record keep the generated
    // one, so the plugin receives an answer that matches no request of its own.
    stray.uuid = "ffffffff-0000-0000-0000-000000000000";
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {stray});
    const std::string uuid = RequestUuid("leagues", "getAllMyLeagues").text;
    host.RunUntilIdle();
    EXPECT_NE(uuid, *stray.uuid);
    EXPECT_EQ(AnswerJsons(), (std::vector<std::string>{EventJson(*stray.uuid, "{}")}));
    EXPECT_EQ(gateway.ServiceProxyCalls().at(0).uuid, uuid);
}

TEST_F(LoginGatewayTest, RepeatedUuidHandsOutTheUuidOfTheRequestBefore)
{
    ServiceProxyScript again = Answer("2");
    // Set on the second answer only: the first request gets a new uuid, and the second is handed
    // that same one again.
    again.repeatUuid = true;
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("1"), again});
    const std::string first = RequestUuid("leagues", "getAllMyLeagues").text;
    const std::string second = RequestUuid("leagues", "getAllMyLeagues").text;
    host.RunUntilIdle();
    EXPECT_EQ(second, first);
    // Two answers with different payloads now share one uuid, so only their order tells which
    // request each belongs to.
    EXPECT_EQ(AnswerJsons(), (std::vector<std::string>{EventJson(first, "1"), EventJson(first, "2")}));
}

TEST_F(LoginGatewayTest, AGivenRequestUuidIsHandedOutAndRepeatedAsTheLastOne)
{
    ServiceProxyScript given = Answer("1");
    given.requestUuid = "chosen";
    ServiceProxyScript again = Answer("2");
    again.repeatUuid = true;
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {given, again, Answer("3")});
    const std::string first = RequestUuid("leagues", "getAllMyLeagues").text;
    const std::string second = RequestUuid("leagues", "getAllMyLeagues").text;
    const std::string third = RequestUuid("leagues", "getAllMyLeagues").text;
    host.RunUntilIdle();
    EXPECT_EQ(first, "chosen");
    EXPECT_EQ(second, "chosen");
    EXPECT_NE(third, "chosen");
    EXPECT_EQ(AnswerJsons(),
              (std::vector<std::string>{EventJson("chosen", "1"), EventJson("chosen", "2"), EventJson(third, "3")}));
}

// --- Answers that never come

class GatewayTimeoutTest : public LoginGatewayTest {
protected:
    // Yields of a waiting plugin until the answer event came; the count it took.
    size_t YieldUntilAnswered(size_t bound)
    {
        // The yields are made between BeginWait and EndWait, as a plugin that is blocked on an
        // answer would make them.
        plugin.BeginWait("Wait: answer");
        // Compares with the count at the start, so events from earlier in the test do not end the
        // wait.
        const size_t before = answers.events.size();
        size_t yields = 0;
        // The bound keeps a failing test from looping forever; a return value equal to it can mean
        // that nothing came.
        while (answers.events.size() == before && yields < bound) {
            plugin.Yield();
            ++yields;
        }
        plugin.EndWait();
        return yields;
    }
};

TEST_F(GatewayTimeoutTest, AnAnswerTheServerNeverSendsTimesOutAfterTheIdleYields)
{
    gateway.SetAnswerTimeout(5);
    ServiceProxyScript stray = Answer("{}");
    // This uuid belongs to no request, so its event does not count as the answer and the real
    // request must still time out.
    stray.uuid = "ffffffff-0000-0000-0000-000000000000";
    server.ScriptServiceProxy("leagues.never", {Answer("{}", Delivery::Never)});
    server.ScriptServiceProxy("leagues.stray", {stray});
    struct Case {
        const char* method;
        size_t events;  // the stray answer comes too
    };
    for (const Case& test : {Case{"never", 1}, Case{"stray", 2}}) {
        answers.events.clear();
        const std::string uuid = RequestUuid("leagues", test.method).text;
        // Five idle yields, then the round that delivers the timeout.
        EXPECT_EQ(YieldUntilAnswered(100), test.events == 1 ? 6u : 1u) << test.method;
        // In the stray case the first wait ended after a single yield with the stray event. This
        // second wait runs until the timeout for the real uuid arrives.
        if (test.events == 2) YieldUntilAnswered(100);
        ASSERT_EQ(answers.events.size(), test.events) << test.method;
        // Spelled out because EventJson has a fixed method name. A timeout looks like any other
        // answer event: it has the request's own uuid, service and method, an empty payload, and
        // the gateway's constants for status and error.
        const std::string expected =
            NativeToJson(ServiceProxyEventValue({uuid, "leagues", test.method, "",
                                                 LoginGateway::kAnswerTimedOutStatus, LoginGateway::kAnswerTimedOut})
                             .Native());
        // Looks at the last event, since in the stray case the timeout comes second.
        EXPECT_EQ(answers.events.back().valueJson, expected) << test.method;
    }
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(GatewayTimeoutTest, AnswersThatComeAreNeverTimedOut)
{
    // Far shorter than the 30 rounds that the answer needs. Yields made while an answer is still
    // on its way must not count as idle, or the timeout would come long before it.
    gateway.SetAnswerTimeout(2);
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("[7]", Delivery::AfterYields, 30)});
    const std::string uuid = RequestUuid("leagues", "getAllMyLeagues").text;
    EXPECT_EQ(YieldUntilAnswered(100), 30u);
    // More yields than the timeout allows, to show that an answered request does not time out
    // afterwards.
    for (int i = 0; i < 5; ++i) plugin.Yield();
    EXPECT_EQ(AnswerJsons(), (std::vector<std::string>{EventJson(uuid, "[7]")}));
}

TEST_F(GatewayTimeoutTest, WithoutATimeoutTheHostsIdleBoundStillEndsTheWait)
{
    // No answer timeout is set here, so the host's own limit is the only thing left that can end
    // the wait.
    host.MutableOptions().maxIdleYields = 10;
    server.ScriptServiceProxy("leagues.never", {Answer("{}", Delivery::Never)});
    RequestUuid("leagues", "never");
    // gtest runs the statement in a child process and searches its error output for the text, so
    // the abort does not end this test. The bound of 1000 lies well above the 10 idle yields, so
    // the loop cannot finish first.
    EXPECT_DEATH(YieldUntilAnswered(1000), "wait forever");
}

TEST_F(LoginGatewayTest, RequestErrorFailsTheRequestAndSendsNoAnswer)
{
    // Delivered inline, so that an answer sent in spite of the request error would show up at
    // once.
    ServiceProxyScript refused = Answer("{}", Delivery::Inline);
    refused.requestError = "Gateway unavailable";
    refused.requestStatus = 503;
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {refused});

    const Reply reply = RequestUuid("leagues", "getAllMyLeagues");
    EXPECT_EQ(reply.error, "Gateway unavailable");
    EXPECT_EQ(reply.status, 503u);
    host.RunUntilIdle();
    EXPECT_TRUE(answers.events.empty());
    ASSERT_EQ(gateway.ServiceProxyCalls().size(), 1u);
    // The failed request is recorded, but with an empty uuid because none was handed out.
    EXPECT_EQ(gateway.ServiceProxyCalls()[0].uuid, "");
}

TEST_F(LoginGatewayTest, UnscriptedKeysAreRefusedWith404NamingTheKey)
{
    // The payload is there for the record check at the end: even a refused request keeps what the
    // plugin sent.
    const Reply uuid = RequestUuid("leagues", "getChallengerLeague", "[\"RANKED_SOLO_5x5\"]");
    EXPECT_EQ(uuid.status, 404u);
    EXPECT_EQ(uuid.error, "No game-server answer scripted for leagues.getChallengerLeague");
    // Both kinds of request build the missing key in the same way, service or destination, a dot,
    // then the method.
    const Reply invoke = Invoke("summonerTeamService", "findTeamById", HostValue::Collection({}));
    EXPECT_EQ(invoke.status, 404u);
    EXPECT_EQ(invoke.error, "No game-server answer scripted for summonerTeamService.findTeamById");

    host.RunUntilIdle();
    EXPECT_TRUE(answers.events.empty());
    // Recorded all the same: a test sees what the plugin asked for.
    ASSERT_EQ(gateway.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(gateway.ServiceProxyCalls()[0].payload, "[\"RANKED_SOLO_5x5\"]");
    ASSERT_EQ(gateway.LcdsCalls().size(), 1u);
}

TEST_F(LoginGatewayTest, ArgumentsOfTheWrongCountOrKindAreRefusedWith400NamingTheArgument)
{
    // Both keys are scripted so that a 400 can come only from the arguments; otherwise an accepted
    // request would end in a 404. The inline delivery would make a wrongly accepted request
    // visible at once.
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("{}", Delivery::Inline)});
    LcdsScript team;
    team.typeName = "com.vornworks.team.dto.TeamDTO";
    server.ScriptLcds("summonerTeamService.findTeamById", {team});
    const auto text = [](const char* t) { return HostValue::String(t); };
    const HostValue handle = HostValue::Unsigned(plugin.Handle());

    // The expected text is searched for as a part of the error, so a row can be as short as "got
    // 0".
    struct Case {
        const char* path;
        std::vector<Argument> arguments;
        const char* expected;  // a part of the error text
    };
    // Most rows are valid except for one argument, so the message must name that position. An
    // empty string is a valid payload, but a value of the empty kind is not. The text "1" is not
    // converted to a handle, and 2^32 is the first number too large for one. A correct value is
    // still refused when it carries a name.
    const Case cases[] = {
        {kServiceProxyUuidRequestPath,
         {{nullptr, text("leagues")}, {nullptr, text("getAllMyLeagues")}, {nullptr, handle}},
         "takes 4 positional arguments (service, method, plugin handle, payload), got 3"},
        {kServiceProxyUuidRequestPath, {}, "got 0"},
        {kServiceProxyUuidRequestPath,
         {{nullptr, HostValue::Unsigned(1)},
          {nullptr, text("getAllMyLeagues")},
          {nullptr, handle},
          {nullptr, text("")}},
         "Argument 0 (service) of the service-proxy uuid request must be a string, not unsigned"},
        {kServiceProxyUuidRequestPath,
         {{nullptr, text("leagues")}, {nullptr, HostValue()}, {nullptr, handle}, {nullptr, text("")}},
         "Argument 1 (method) of the service-proxy uuid request must be a string, not empty"},
        {kServiceProxyUuidRequestPath,
         {{nullptr, text("leagues")}, {nullptr, text("getAllMyLeagues")}, {nullptr, text("1")}, {nullptr, text("")}},
         "Argument 2 (plugin handle) of the service-proxy uuid request must be an unsigned 32-bit number, not string"},
        {kServiceProxyUuidRequestPath,
         {{nullptr, text("leagues")},
          {nullptr, text("getAllMyLeagues")},
          {nullptr, HostValue::Unsigned(uint64_t{1} << 32)},
          {nullptr, text("")}},
         "Argument 2 (plugin handle)"},
        {kServiceProxyUuidRequestPath,
         {{nullptr, text("leagues")}, {nullptr, text("getAllMyLeagues")}, {nullptr, handle}, {nullptr, HostValue()}},
         "Argument 3 (payload) of the service-proxy uuid request must be a string, not empty"},
        {kServiceProxyUuidRequestPath,
         {{nullptr, text("leagues")}, {"method", text("getAllMyLeagues")}, {nullptr, handle}, {nullptr, text("")}},
         "Argument 1 (method) of the service-proxy uuid request must be positional, not named 'method'"},
        {kLcdsInvokePath,
         {{nullptr, text("summonerTeamService")}, {nullptr, text("findTeamById")}},
         "The LCDS invoke request takes 3 positional arguments (destination, method, argument list), got 2"},
        {kLcdsInvokePath,
         {{nullptr, text("summonerTeamService")}, {nullptr, text("findTeamById")}, {nullptr, HostValue::Structure({})}},
         "Argument 2 (argument list) of the LCDS invoke request must be a collection, not structure"},
        {kLcdsInvokePath,
         {{nullptr, HostValue::Bool(true)}, {nullptr, text("findTeamById")}, {nullptr, HostValue::Collection({})}},
         "Argument 0 (destination) of the LCDS invoke request must be a string, not bool"},
    };
    for (const Case& c : cases) {
        const Reply reply = Send(c.path, c.arguments);
        EXPECT_EQ(reply.status, 400u) << c.expected;
        EXPECT_NE(reply.error.find(c.expected), std::string::npos) << reply.error;
    }
    EXPECT_TRUE(answers.events.empty());
    // Refused arguments leave no record, unlike an unscripted key, which is recorded before its
    // 404.
    EXPECT_TRUE(gateway.ServiceProxyCalls().empty());
    EXPECT_TRUE(gateway.LcdsCalls().empty());
}

TEST_F(LoginGatewayTest, AnswersReachOnlyTheCallingPlugin)
{
    FakePlugin other{host, "other"};
    EventLog otherAnswers{"other", {}, &trace};
    // The second plugin listens to the same event and writes to the same trace, so an answer
    // delivered to the wrong plugin would appear there under its name.
    other.Subscribe(kUuidEvent, &RecordEvent, &otherAnswers, 1);
    server.ScriptServiceProxy("leagues.inline", {Answer("{}", Delivery::Inline)});
    server.ScriptServiceProxy("leagues.later", {Answer("{}", Delivery::AfterYields, 2)});

    RequestUuid("leagues", "inline");
    // Sent by the other plugin with its own handle, although the service name is still "leagues".
    // The receiver follows from the handle and not from the service.
    RequestUuid("leagues", "later", "", &other);
    host.RunUntilIdle();

    // The inline answer is delivered during its request and so comes first; the other one follows
    // two rounds later.
    EXPECT_EQ(trace, (std::vector<std::string>{"leagues:OnServiceProxyUuidEvent", "other:OnServiceProxyUuidEvent"}));
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(LoginGatewayTest, AnswerGoesToTheHandleTheRequestNamesAndAMismatchIsReported)
{
    FakePlugin other{host, "other"};
    EventLog otherAnswers{"other", {}, &trace};
    other.Subscribe(kUuidEvent, &RecordEvent, &otherAnswers, 1);
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Answer("{}")});

    ::testing::internal::CaptureStderr();
    // Sent by the fixture's plugin but naming the other one's handle. RequestUuid cannot do this,
    // because it takes sender and handle from the same plugin.
    Send(kServiceProxyUuidRequestPath, {{nullptr, HostValue::String("leagues")},
                                        {nullptr, HostValue::String("getAllMyLeagues")},
                                        {nullptr, HostValue::Unsigned(other.Handle())},
                                        {nullptr, HostValue::String("")}});
    ::testing::internal::GetCapturedStderr();
    host.RunUntilIdle();

    // The named handle decides who receives the answer; the plugin that sent the request gets
    // none. The mismatch is reported as a host error but does not stop the delivery.
    EXPECT_EQ(trace, (std::vector<std::string>{"other:OnServiceProxyUuidEvent"}));
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("names the plugin handle " + std::to_string(other.Handle())), std::string::npos);
}

// --- Server-initiated events

TEST_F(LoginGatewayTest, PostedEventsGoToThatPluginInTheNextRound)
{
    FakePlugin other{host, "other"};
    EventLog otherLog{"other", {}, &trace};
    // Takes the method and async events only. The uuid event goes to the fixture's own log, which
    // is why this log ends up with two events while the trace shows three.
    EventLog ownLog{"leagues", {}, &trace};
    for (const char* name : {"OnServiceProxyMethodEvent", "OnServiceProxyAsyncEvent"}) {
        plugin.Subscribe(name, &RecordEvent, &ownLog, 1);
        other.Subscribe(name, &RecordEvent, &otherLog, 1);
    }
    // The other plugin now listens to all three events, so a post that reached every plugin would
    // add its name to the trace.
    other.Subscribe(kUuidEvent, &RecordEvent, &otherLog, 1);
    // The values stand in the order uuid, service, method, payload, status and error, the same
    // order as in the event.
    const ServiceProxyEvent event{"u-1", "leagues", "notify", "{}", "200", ""};

    gateway.PostUuidEvent(plugin.Handle(), event);
    gateway.PostMethodEvent(plugin.Handle(), event);
    gateway.PostAsyncEvent(plugin.Handle(), event);
    // Posting only queues the events; they are delivered by the round below, in the order in which
    // they were posted.
    EXPECT_TRUE(trace.empty());
    host.RunRound();

    EXPECT_EQ(trace, (std::vector<std::string>{"leagues:OnServiceProxyUuidEvent", "leagues:OnServiceProxyMethodEvent",
                                               "leagues:OnServiceProxyAsyncEvent"}));
    ASSERT_EQ(ownLog.events.size(), 2u);
    EXPECT_EQ(ownLog.events[1].valueJson, NativeToJson(ServiceProxyEventValue(event).Native()));
    // Other expectations are built with ServiceProxyEventValue and would follow a change made
    // there. This literal is what pins the member names and their order.
    EXPECT_EQ(
        ownLog.events[1].valueJson,
        R"({"uuid":"u-1","serviceName":"leagues","methodName":"notify","payload":"{}","status":"200","error":""})");
}

// --- LCDS invocations

TEST_F(LoginGatewayTest, InvokeAnswersTheTypeNameAndBodyInTheReply)
{
    LcdsScript team;
    team.typeName = "com.vornworks.team.dto.TeamDTO";
    team.body = HostValue::Structure({{"name", HostValue::String("Blue")}});
    LcdsScript nothing;
    // Only the type name is set, so the body stays the empty kind and must show up as null in the
    // second reply.
    nothing.typeName = "java.lang.Void";
    server.ScriptLcds("summonerTeamService.findTeamById", {team, nothing});

    const Reply first = Invoke("summonerTeamService", "findTeamById", HostValue::Collection({}));
    EXPECT_EQ(first.error, "<none>");
    // The answer is in the reply itself, so no event and no round are needed.
    EXPECT_EQ(first.kind, Vorn::NativeKindStructure);
    EXPECT_EQ(first.valueJson, R"({"typeName":"com.vornworks.team.dto.TeamDTO","body":{"name":"Blue"}})");
    // An empty body is still a member.
    const Reply second = Invoke("summonerTeamService", "findTeamById", HostValue::Collection({}));
    EXPECT_EQ(second.valueJson, R"({"typeName":"java.lang.Void","body":null})");
}

TEST_F(LoginGatewayTest, InvokeErrorIsAnErrorReplyWithTheScriptedStatus)
{
    LcdsScript failed;
    failed.error = "no stats";
    failed.status = 502;
    server.ScriptLcds("playerStatsService.getAggregatedStats", {failed});
    const Reply reply = Invoke("playerStatsService", "getAggregatedStats", HostValue::Collection({}));
    EXPECT_EQ(reply.error, "no stats");
    EXPECT_EQ(reply.status, 502u);
    // An error reply carries no value: the type name and body structure is left out altogether.
    EXPECT_EQ(reply.kind, Vorn::NativeKindEmpty);
}

TEST_F(LoginGatewayTest, InvokeRecordsACopyOfTheArgumentsThatOutlivesThePluginsBuffers)
{
    // A default script is enough here. It only makes the key known, so that the call is not
    // refused.
    server.ScriptLcds("playerStatsService.getAggregatedStats", {LcdsScript{}});
    {
        HostValue arguments =
            HostValue::Collection({HostValue::Unsigned(2100), HostValue::String("CLASSIC"),
                                   HostValue::Structure({{"__class", HostValue::String("com.vornworks.team.TeamId")},
                                                         {"fullId", HostValue::String("TEAM-1")}})});
        // The arguments are moved into the call and destroyed with it, so the record checked below
        // can be read only if the gateway made its own copy.
        Invoke("playerStatsService", "getAggregatedStats", std::move(arguments));
    }
    ASSERT_EQ(gateway.LcdsCalls().size(), 1u);
    const LcdsCall& call = gateway.LcdsCalls()[0];
    EXPECT_EQ(call.destination, "playerStatsService");
    EXPECT_EQ(call.method, "getAggregatedStats");
    // The nested structure is compared as well, since a copy of the outer list alone would leave
    // its fields pointing into memory that has been given back.
    EXPECT_EQ(NativeToJson(call.arguments.Native()),
              R"([2100,"CLASSIC",{"__class":"com.vornworks.team.TeamId","fullId":"TEAM-1"}])");
}

}  // namespace
}  // namespace TavHost

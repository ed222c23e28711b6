// LCDS calls of a small in-process module through the simulated host, its login gateway and the
// scripted game server: what goes out on the invoke request and how each reply comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "api/endpoint_response.h"
#include "api/http_response.h"
#include "api/route_registrar.h"
#include "host/game_server.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "plugin/lcds_invocation.h"
#include "plugin/lcds_test_records.h"
#include "support/module_in_host.h"

namespace Vorn::Testing {
namespace {

// Scripts are keyed by destination and method joined with a dot, so this key answers calls made
// with "treeService" and "grow".
constexpr char kGrow[] = "treeService.grow";

// The test records, and one endpoint that makes an LCDS call from inside a host callback.
class LcdsHostModule final : public LcdsTestModule {
public:
    static constexpr char kShortName[] = "lcds";

    // Replaces the base override instead of adding to it, so it has to register the test records
    // itself. They go in before the route, whose result type is Leaf.
    void RegisterApi() override
    {
        RegisterTestRecords();
        RouteRegistrar routes(*GetApiDispatcher(), GetTags());
        // Makes the LCDS call while the host is still waiting for this route's answer, so the
        // invoke request is nested inside the endpoint request. The route ignores any input and
        // sends the fixed branch.
        routes.AddPostRoute<Leaf>("/lcds/v1/grow", [this]() -> EndpointResponse<Leaf> {
            MaybeType<Failure, Leaf> result;
            InvokeLcdsAndWait(result, "treeService", "grow", MakeBranch());
            if (result.IsFailure()) {
                // The failure's own code is not passed on: a call that failed with 404 or 0 leaves
                // here as 500, with its message as the text.
                return MakeHttpResponse(500, GetFailureMessage(result.GetFailure()));
            }
            return result.TakeValue();
        });
    }
};


// A default failure has a null message, and building a std::string from null is undefined, so a
// marker text stands in for it.
std::string MessageOf(const Failure& failure)
{
    return failure.GetMessage() != nullptr ? failure.GetMessage() : "<none>";
}

class LcdsThroughHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns from that helper alone. The wrapper stops
        // SetUp as well, so no test body runs on a session that did not start.
        ASSERT_NO_FATAL_FAILURE(LoadAndStart(session_));
    }

    // Gives tests the module object itself, so they can call InvokeLcdsAndWait directly and look
    // at the MaybeType, which an endpoint response would hide.
    static LcdsHostModule* loaded() { return loadedModule<LcdsHostModule>; }

    // The wait, yield and reply counts are read before Shutdown, so they describe the test's own
    // calls. The error list is read after it, so errors raised while shutting down fail the test
    // too.
    void TearDown() override
    {
        // Every call is answered inside its request: nothing waits or yields, and every reply is
        // released.
        EXPECT_TRUE(host_.Waits().empty());
        EXPECT_EQ(host_.YieldCount(), 0u);
        EXPECT_EQ(host_.OutstandingReplies(), 0u);
        session_.Shutdown();
        EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
    }

    // Scripts one successful reply under the given key. An empty body leaves the script's body
    // unset, which makes a reply without a body; a JSON null or an empty JSON text would be a
    // different case.
    void Answer(const std::string& typeName, std::string_view body, const char* key = kGrow)
    {
        TavHost::LcdsScript script;
        script.typeName = typeName;
        if (!body.empty()) {
            script.body = HostJson(body);
        }
        server_.ScriptLcds(key, {script});
    }

    // Scripts a refusal of treeService.grow. The status comes back as the failure's code and the
    // text ends up at the end of its message.
    void AnswerError(const std::string& error, uint32_t status)
    {
        TavHost::LcdsScript script;
        script.error = error;
        script.status = status;
        server_.ScriptLcds(kGrow, {script});
    }

    // Gives the argument list of one recorded call as JSON, counting calls from 0. The at() throws
    // when there was no such call, so the test fails there instead of reading past the end.
    std::string SentArguments(size_t call = 0) const
    {
        return TavHost::NativeToJson(gateway_.LcdsCalls().at(call).arguments.Native());
    }

    // Declaration order matters: the gateway is built from the host and the server, and the
    // session from the host. Members are destroyed in reverse, so the session and the gateway go
    // before what they were given.
    TavHost::PluginHost host_;
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
    TavHost::PluginSession session_{host_, &LoadModuleForTesting<LcdsHostModule>, "tav-be-lcds"};
};

// ---------------------------------------------------------------------------------------------
// What is sent

TEST_F(LcdsThroughHostTest, OnePostCarriesTheDestinationTheMethodAndTheMarkedArguments)
{
    Answer(kLeafClass, R"({"text":"ok","shade":"DARK"})");
    MaybeType<Failure, Leaf> result;
    loaded()->InvokeLcdsAndWait(result, "treeService", "grow", MakeBranch(), uint64_t{2100}, std::string("CLASSIC"));

    // The streamed text is evaluated when the assertion fails and not otherwise, so GetFailure is
    // not called on a result that holds a value.
    ASSERT_TRUE(result.HasValue()) << MessageOf(result.GetFailure());
    EXPECT_EQ(result.GetValue().text, "ok");
    EXPECT_EQ(result.GetValue().shade, Shade::Dark);

    ASSERT_EQ(host_.Requests().size(), 1u);
    // The number 6 goes with POST: CallEndpoint reaches the route added by AddPostRoute with the
    // same number.
    EXPECT_EQ(host_.Requests()[0].method, 6u);
    EXPECT_EQ(host_.Requests()[0].url, "/yev-login/v1/session/invoke");
    EXPECT_EQ(host_.Requests()[0].argumentCount, 3u);
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);
    EXPECT_EQ(gateway_.LcdsCalls()[0].destination, "treeService");
    EXPECT_EQ(gateway_.LcdsCalls()[0].method, "grow");
    // Keys stand in byte order, not field order, and "__class" leads because '_' sorts before
    // lowercase letters. Leaf is marked alone, in the vector and in the map. Plain has no class,
    // and the leaf inside it goes unmarked too. The shade stays a bare "DARK" although its type
    // name is in the class table. The map leaves have no shade because MakeBranch sets just their
    // text.
    EXPECT_EQ(SentArguments(), R"([{"__class":"com.test.dto.Branch","id":7,)"
                               R"("leaf":{"__class":"com.test.dto.Leaf","shade":"DARK","text":"top"},)"
                               R"("leaves":[{"__class":"com.test.dto.Leaf","shade":"LIGHT","text":"a"},)"
                               R"({"__class":"com.test.dto.Leaf","shade":"DARK","text":"b"}],)"
                               R"("leavesByName":{"x":{"__class":"com.test.dto.Leaf","text":"mx"},)"
                               R"("y":{"__class":"com.test.dto.Leaf","text":"my"}},)"
                               R"("name":"oak","numbers":[1,2],)"
                               R"("plain":{"id":3,"leaf":{"shade":"LIGHT","text":"inner"}},"shade":"DARK"},)"
                               R"(2100,"CLASSIC"])");
}

// Marking does not pass through a record without a class: the nested Leaf has one, yet it is sent
// bare. Its untouched shade still goes out, as the default LIGHT.
TEST_F(LcdsThroughHostTest, ARecordTypeWithoutAClassIsSentWithoutAnyClass)
{
    Answer(kLeafClass, R"({"text":"ok"})");
    Plain plain;
    plain.id = 4;
    plain.leaf.text = "in";
    MaybeType<Failure, Leaf> result;
    loaded()->InvokeLcdsAndWait(result, "treeService", "grow", plain);

    ASSERT_TRUE(result.HasValue()) << MessageOf(result.GetFailure());
    EXPECT_EQ(SentArguments(), R"([{"id":4,"leaf":{"shade":"LIGHT","text":"in"}}])");
}

// The first argument converts and the second does not, which shows that one bad argument holds
// back the whole call. Code 0 tells this local failure from one that carries a request status.
TEST_F(LcdsThroughHostTest, ARecordArgumentThatDoesNotConvertSendsNoRequest)
{
    Answer(kLeafClass, R"({"text":"ok"})");
    MaybeType<Failure, Leaf> result;
    loaded()->InvokeLcdsAndWait(result, "treeService", "grow", uint64_t{1}, Stray{});

    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 0);
    EXPECT_EQ(MessageOf(result.GetFailure()),
              "Couldn't convert LCDS call parameters: "
              "Couldn't convert native value because it's an unregistered structure.");
    EXPECT_TRUE(host_.Requests().empty());
    EXPECT_TRUE(gateway_.LcdsCalls().empty());
}

// ---------------------------------------------------------------------------------------------
// What comes back

TEST_F(LcdsThroughHostTest, TheReplyMustNameExactlyTheRegisteredClass)
{
    struct Case {
        const char* typeName;
        bool accepted;
    };
    // The names differ from the registered one by nothing, by case, by a trailing space and by
    // being empty. The comparison therefore neither folds case nor trims, and an empty name is not
    // taken as "unknown, so accept".
    const Case cases[] = {
        {"com.test.dto.Leaf", true},
        {"com.test.dto.leaf", false},
        {"com.test.dto.Leaf ", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The body is the same convertible one in every case, so the class name alone decides the
        // outcome.
        Answer(c.typeName, R"({"text":"ok"})");
        MaybeType<Failure, Leaf> result;
        loaded()->InvokeLcdsAndWait(result, "treeService", "grow", uint64_t{1});
        if (c.accepted) {
            ASSERT_TRUE(result.HasValue()) << c.typeName << ": " << MessageOf(result.GetFailure());
            EXPECT_EQ(result.GetValue().text, "ok");
            continue;
        }
        ASSERT_TRUE(result.IsFailure()) << c.typeName;
        EXPECT_EQ(result.GetFailure().GetCode(), 0);
        EXPECT_EQ(MessageOf(result.GetFailure()), std::string("Expected 'com.test.dto.Leaf' as LCDS response for "
                                                              "treeService.grow, but got '") +
                                                      c.typeName + "'");
        // The rejected name is also kept as a separate field, so a caller can read it without
        // parsing the message.
        const FailureField* actual = result.GetFailure().FindField("actual");
        ASSERT_NE(actual, nullptr);
        EXPECT_EQ(actual->text, c.typeName);
    }
}

// The class name fits nothing registered and is still accepted. The null element keeps its place
// as a default Leaf: three elements come back, and "b" stays at index 2 instead of moving up to 1.
TEST_F(LcdsThroughHostTest, AVectorResultIsNotClassCheckedAndSkipsEmptyElements)
{
    Answer("any.Thing", R"([{"text":"a"},null,{"text":"b","shade":"DARK"}])");
    MaybeType<Failure, std::vector<Leaf>> result;
    loaded()->InvokeLcdsAndWait(result, "treeService", "grow", uint64_t{1});

    ASSERT_TRUE(result.HasValue()) << MessageOf(result.GetFailure());
    ASSERT_EQ(result.GetValue().size(), 3u);
    EXPECT_EQ(result.GetValue()[0].text, "a");
    EXPECT_EQ(result.GetValue()[1].text, "");
    EXPECT_EQ(result.GetValue()[2].shade, Shade::Dark);
}

TEST_F(LcdsThroughHostTest, ABodyThatDoesNotConvertFailsNamingTheTypeAndTheBody)
{
    // The result type is a template argument and can't be stored in a table, so a flag picks
    // between the two types handled in the loop.
    struct Case {
        const char* body;
        const char* expected;
        bool vector;
    };
    const Case cases[] = {
        {R"({"text":"a"})", R"(Couldn't convert LCDS DTO std::vector<Vorn::Testing::Leaf> to C++ from {"text":"a"})",
         true},
        {R"("plain text")", R"(Couldn't convert LCDS DTO std::vector<Vorn::Testing::Leaf> to C++ from "plain text")",
         true},
        {R"({"text":5})", R"(Couldn't convert LCDS DTO Vorn::Testing::Leaf to C++ from {"text":5})", false},
        {R"(["x"])", R"(Couldn't convert LCDS DTO Vorn::Testing::Leaf to C++ from ["x"])", false},
    };
    for (const Case& c : cases) {
        // The reply names the right class, so the record cases get past the class check and fail
        // in the conversion: a number where text is expected, and a list where a record is
        // expected.
        Answer(kLeafClass, c.body);
        Failure failure;
        if (c.vector) {
            MaybeType<Failure, std::vector<Leaf>> result;
            loaded()->InvokeLcdsAndWait(result, "treeService", "grow", uint64_t{1});
            ASSERT_TRUE(result.IsFailure()) << c.body;
            // The failure is moved out of the typed result so that both branches can share the
            // checks below.
            failure = result.TakeFailure();
        } else {
            MaybeType<Failure, Leaf> result;
            loaded()->InvokeLcdsAndWait(result, "treeService", "grow", uint64_t{1});
            ASSERT_TRUE(result.IsFailure()) << c.body;
            failure = result.TakeFailure();
        }
        EXPECT_EQ(failure.GetCode(), 0);
        EXPECT_EQ(MessageOf(failure), c.expected);
    }
}

// The right class name does not help when there is no body. The failure is told apart by having
// nothing in it: code 0, a null message and no fields.
TEST_F(LcdsThroughHostTest, AnEmptyBodyGivesTheDefaultFailure)
{
    Answer(kLeafClass, "");
    MaybeType<Failure, Leaf> result;
    loaded()->InvokeLcdsAndWait(result, "treeService", "grow", uint64_t{1});

    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 0);
    EXPECT_EQ(result.GetFailure().GetMessage(), nullptr);
    EXPECT_TRUE(result.GetFailure().GetFields().empty());
}

TEST_F(LcdsThroughHostTest, AFailedRequestIsPassedOnWithItsStatusAsTheCode)
{
    // The reply's status 503 becomes the failure's code, and its error text follows a prefix that
    // names the request.
    AnswerError("server down", 503);
    MaybeType<Failure, Leaf> result;
    loaded()->InvokeLcdsAndWait(result, "treeService", "grow", uint64_t{1});

    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 503);
    EXPECT_EQ(MessageOf(result.GetFailure()), "Error response for POST /yev-login/v1/session/invoke: server down");

    // No script exists for treeService.prune, so the game server's own refusal comes back the same
    // way, with code 404.
    MaybeType<Failure, Leaf> unscripted;
    loaded()->InvokeLcdsAndWait(unscripted, "treeService", "prune", uint64_t{1});
    ASSERT_TRUE(unscripted.IsFailure());
    EXPECT_EQ(unscripted.GetFailure().GetCode(), 404);
    EXPECT_EQ(MessageOf(unscripted.GetFailure()),
              "Error response for POST /yev-login/v1/session/invoke: No game-server answer scripted for "
              "treeService.prune");
}

// With a void result neither the class nor the body is looked at. The last body, with a number as
// text, is one that fails for a Leaf result and still succeeds here.
TEST_F(LcdsThroughHostTest, AVoidCallSucceedsWhateverTheReplyCarries)
{
    struct Case {
        const char* typeName;
        const char* body;
    };
    const Case cases[] = {{"", ""}, {"com.test.dto.Other", R"("text")"}, {kLeafClass, R"({"text":5})"}};
    for (const Case& c : cases) {
        Answer(c.typeName, c.body);
        MaybeType<Failure, void> result;
        loaded()->InvokeLcdsAndWait(result, "treeService", "grow", MakeBranch().leaf);
        EXPECT_TRUE(result.HasValue()) << c.typeName << " " << c.body << ": " << MessageOf(result.GetFailure());
    }
    ASSERT_EQ(gateway_.LcdsCalls().size(), 3u);
    // Index 2 is the third call. A leaf passed as an argument by itself is marked just like one
    // nested in a branch.
    EXPECT_EQ(SentArguments(2), R"([{"__class":"com.test.dto.Leaf","shade":"DARK","text":"top"}])");
}

TEST_F(LcdsThroughHostTest, AVoidCallPassesOnFailuresOfTheRequestAndOfItsArguments)
{
    AnswerError("refused", 403);
    MaybeType<Failure, void> result;
    loaded()->InvokeLcdsAndWait(result, "treeService", "grow", MakeBranch());
    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 403);
    EXPECT_EQ(MessageOf(result.GetFailure()), "Error response for POST /yev-login/v1/session/invoke: refused");

    MaybeType<Failure, void> unsent;
    loaded()->InvokeLcdsAndWait(unsent, "treeService", "grow", Stray{});
    ASSERT_TRUE(unsent.IsFailure());
    EXPECT_EQ(MessageOf(unsent.GetFailure()),
              "Couldn't convert LCDS call parameters: "
              "Couldn't convert native value because it's an unregistered structure.");
    // The refused call did reach the gateway and is the one counted; the call with the
    // unregistered argument added nothing.
    EXPECT_EQ(gateway_.LcdsCalls().size(), 1u);
}

// Thorn's converter throws in both directions, so one type covers both ends of a call. The
// exception does not reach the caller: its text follows a prefix of its own, different from that
// of an ordinary conversion failure.
TEST_F(LcdsThroughHostTest, WhatIsThrownDuringACallBecomesItsFailure)
{
    MaybeType<Failure, Leaf> unsent;
    loaded()->InvokeLcdsAndWait(unsent, "treeService", "grow", Thorn{});
    ASSERT_TRUE(unsent.IsFailure());
    EXPECT_EQ(MessageOf(unsent.GetFailure()), "Couldn't invoke LCDS method: thorn written");
    EXPECT_TRUE(gateway_.LcdsCalls().empty());

    // This time the argument is a plain number, so the request goes out. The reply names Thorn's
    // class, which lets it through to the converter that throws while reading.
    Answer("com.test.dto.Thorn", R"({"id":1})");
    MaybeType<Failure, Thorn> unread;
    loaded()->InvokeLcdsAndWait(unread, "treeService", "grow", uint64_t{1});
    ASSERT_TRUE(unread.IsFailure());
    EXPECT_EQ(MessageOf(unread.GetFailure()), "Couldn't invoke LCDS method: thorn read");
    EXPECT_EQ(gateway_.LcdsCalls().size(), 1u);
}

TEST_F(LcdsThroughHostTest, TheFutureIsReadyWhenInvokeLcdsReturns)
{
    Answer(kLeafClass, R"({"text":"ok"})");
    std::future<MaybeType<Failure, Leaf>> future = loaded()->InvokeLcds<Leaf>("treeService", "grow", uint64_t{1});

    // A zero timeout checks without waiting. The host answers inside the request, so the result is
    // already there; a deferred future would report another status and fail here.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    MaybeType<Failure, Leaf> result = future.get();
    ASSERT_TRUE(result.HasValue()) << MessageOf(result.GetFailure());
    EXPECT_EQ(result.GetValue().text, "ok");
}

TEST_F(LcdsThroughHostTest, AnEndpointCallsTheServerInsideItsOwnRequest)
{
    Answer(kLeafClass, R"({"text":"grown","shade":"DARK"})");
    const TavHost::HostResponse response = session_.CallEndpoint(6, "/lcds/v1/grow");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // The endpoint's answer has no "__class" although Leaf has one: marking belongs to LCDS
    // arguments, not to records in general.
    EXPECT_EQ(TavHost::NativeToJson(response.value.Native()), R"({"shade":"DARK","text":"grown"})");
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);

    // The second reply fails the class check inside the endpoint, which turns it into an error
    // response. The test searches for the message within the error text instead of comparing the
    // whole of it.
    Answer("com.test.dto.Bark", R"({"text":"grown"})");
    const TavHost::HostResponse refused = session_.CallEndpoint(6, "/lcds/v1/grow");
    ASSERT_FALSE(refused.Succeeded());
    EXPECT_NE(refused.error->find("Expected 'com.test.dto.Leaf' as LCDS response for treeService.grow, but got "
                                  "'com.test.dto.Bark'"),
              std::string::npos)
        << *refused.error;
}

}  // namespace
}  // namespace Vorn::Testing

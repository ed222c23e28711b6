// Service-proxy calls of a small module loaded into the simulated host, answered by the
// simulated login gateway and its scripted game server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <future>
#include <string>
#include <vector>

#include "api/api_dispatcher.h"
#include "binding/field_registration.h"
#include "core/log.h"
#include "host/game_server.h"
#include "host/host_value.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "plugin/app_module.h"
#include "plugin/service_proxy.h"
#include "plugin/wait_result_types.h"
#include "serialization/json_writer.h"
#include "support/module_in_host.h"

namespace Vorn::Testing {

struct ProxyLeague {
    std::string tier;
    uint32_t rank = 0;
};

}  // namespace Vorn::Testing

template <>
struct Vorn::StaticTypeTraits<Vorn::Testing::ProxyLeague> {
    static constexpr uint32_t kId = 0x7A000201;
    static constexpr const char* kName = "Vorn::Testing::ProxyLeague";
};
template <>
struct Vorn::StaticTypeTraits<std::vector<Vorn::Testing::ProxyLeague>> {
    static constexpr uint32_t kId = 0x7A000202;
    static constexpr const char* kName = "std::vector<Vorn::Testing::ProxyLeague>";
};
template <>
struct Vorn::StaticTypeTraits<Vorn::MaybeType<Vorn::Failure, Vorn::Testing::ProxyLeague>> {
    static constexpr uint32_t kId = 0x7A000203;
    static constexpr const char* kName = "Vorn::MaybeType<Vorn::Failure, Vorn::Testing::ProxyLeague>";
};

template <>
struct Vorn::StaticTypeTraits<Vorn::MaybeType<Vorn::Failure, std::vector<Vorn::Testing::ProxyLeague>>> {
    static constexpr uint32_t kId = 0x7A000204;
    static constexpr const char* kName = "Vorn::MaybeType<Vorn::Failure, std::vector<Vorn::Testing::ProxyLeague>>";
};

namespace Vorn::Testing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using TavHost::Delivery;
using TavHost::ServiceProxyScript;

constexpr char kUuidPath[] = "/yev-login/v1/service-proxy-uuid-requests";
constexpr char kMethodPath[] = "/yev-login/v1/service-proxy-method-requests";

class ProxyModule final : public AppModule {
public:
    static constexpr char kShortName[] = "proxy";

    void RegisterApi() override
    {
        GetApiDispatcher()
            ->RegisterType<ProxyLeague>("ProxyLeague")
            .Field<std::string>("tier", offsetof(ProxyLeague, tier))
            .Field<uint32_t>("rank", offsetof(ProxyLeague, rank));
    }
};


ServiceProxyScript Answer(std::string payloadText, Delivery delivery = Delivery::AfterYields)
{
    ServiceProxyScript script;
    script.payloadText = std::move(payloadText);
    script.delivery = delivery;
    return script;
}

std::string Json(const BindingProperty& value)
{
    return ToJsonText(value, nullptr, "");
}

// The module started in a host; the routes for the gateway's two paths are the test's own when
// `withGateway` is false.
class ServiceProxyTest : public testing::Test {
protected:
    explicit ServiceProxyTest(bool withGateway = true)
    {
        if (withGateway) {
            gateway_.emplace(host_, server_);
        }
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadAndStart(session_));
        module_ = loadedModule<ProxyModule>;
        name_ = module_->GetPluginName().GetShortName();
    }

    void TearDown() override
    {
        if (session_.GetStage() == TavHost::PluginSession::Stage::Started) {
            EXPECT_TRUE(session_.Shutdown());
        }
        EXPECT_THAT(host_.Errors(), testing::IsEmpty());
    }

    template <typename T, typename Args>
    MaybeType<Failure, T> CallAndWait(const std::string& service, const std::string& method, const Args& args)
    {
        MaybeType<Failure, T> result;
        module_->CallServiceProxyAndWait<T, Args>(result, service, method, args);
        return result;
    }

    void Script(const std::string& key, ServiceProxyScript script) { server_.ScriptServiceProxy(key, {std::move(script)}); }

    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const TavHost::LogLine& line : host_.LogLines()) {
            texts.push_back(line.text);
        }
        return texts;
    }
    std::string Line(const char* text) const { return name_ + ": " + text; }

    size_t RequestsTo(const std::string& url) const
    {
        size_t count = 0;
        for (const TavHost::RequestRecord& request : host_.Requests()) {
            count += request.url == url ? 1 : 0;
        }
        return count;
    }

    TavHost::PluginHost host_;
    TavHost::GameServer server_;
    std::optional<TavHost::LoginGateway> gateway_;
    TavHost::PluginSession session_{host_, &LoadModuleForTesting<ProxyModule>, "tav-be-proxy"};
    ProxyModule* module_ = nullptr;
    std::string name_;
};

TEST_F(ServiceProxyTest, SubscribesToTheThreeEventsInOrder)
{
    std::vector<std::string> names;
    for (const TavHost::SubscribeRecord& subscribe : host_.Subscribes()) {
        EXPECT_EQ(subscribe.flag, 1u) << subscribe.eventName;
        EXPECT_EQ(subscribe.pluginHandle, session_.Handle());
        names.push_back(subscribe.eventName);
    }
    EXPECT_THAT(names, ElementsAre("OnServiceProxyUuidEvent", "OnServiceProxyMethodEvent", "OnServiceProxyAsyncEvent"));
}

TEST_F(ServiceProxyTest, AnswerAfterAYieldCompletesTheWait)
{
    Script("leagues.getAllMyLeagues", Answer(R"({"summonerLeagues":[]})"));

    const auto result = CallAndWait<BindingProperty>("leagues", "getAllMyLeagues", BindingProperty());

    ASSERT_TRUE(result.HasValue()) << GetFailureMessageText(result.GetFailure());
    EXPECT_EQ(Json(result.GetValue()), R"({"summonerLeagues":[]})");
    ASSERT_EQ(gateway_->ServiceProxyCalls().size(), 1u);
    const TavHost::ServiceProxyCall& call = gateway_->ServiceProxyCalls()[0];
    EXPECT_EQ(call.pluginHandle, session_.Handle());
    EXPECT_THAT(LogTexts(), ElementsAre(Line("Preparing service proxy request: leagues.getAllMyLeagues"),
                                        Line("Started service proxy request: leagues.getAllMyLeagues (") + call.uuid +
                                            ")",
                                        Line("Fulfilled service proxy request: ") + call.uuid));
    ASSERT_EQ(host_.Waits().size(), 2u);
    EXPECT_EQ(host_.Waits()[0].label, "Wait: future<Vorn::MaybeType<Vorn::Failure, Vorn::BindingProperty>>");
    EXPECT_EQ(module_->GetPendingServiceProxyCount(), 0u);
    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), 0u);
}

TEST_F(ServiceProxyTest, AnswerInsideTheUuidRequestCompletesBeforeTheCallReturns)
{
    Script("leagues.getMyLeaguePositions", Answer("[]", Delivery::Inline));

    auto future = module_->CallServiceProxy<BindingProperty, BindingProperty>("leagues", "getMyLeaguePositions",
                                                                              BindingProperty(), "", "");

    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(module_->Await(std::move(future)).HasValue());
    EXPECT_THAT(host_.Waits(), testing::IsEmpty());
    const std::string& uuid = gateway_->ServiceProxyCalls().at(0).uuid;
    EXPECT_THAT(LogTexts(), ElementsAre(Line("Preparing service proxy request: leagues.getMyLeaguePositions"),
                                        Line("Started service proxy request: leagues.getMyLeaguePositions (") + uuid +
                                            ")",
                                        Line("Fulfilled service proxy request: ") + uuid));
}

TEST_F(ServiceProxyTest, ArgumentsTravelAsCompactJson)
{
    Script("leagues.any", Answer("{}", Delivery::Inline));
    BindingProperty draft;
    draft["prefix"].SetString("leagues");
    draft["signedJWT"].SetString("a.b.c");

    EXPECT_TRUE((CallAndWait<BindingProperty>("leagues", "any", BindingProperty()).HasValue()));
    EXPECT_TRUE((CallAndWait<BindingProperty>("leagues", "any", std::vector<uint64_t>{1234}).HasValue()));
    EXPECT_TRUE(
        (CallAndWait<BindingProperty>("leagues", "any", std::vector<std::string>{"RANKED_FLEX_SR", "200"}).HasValue()));
    EXPECT_TRUE((CallAndWait<BindingProperty>("leagues", "any",
                                              std::vector<std::string>{"[21,4711]", R"(["RANKED_SOLO_5x5"])"})
                     .HasValue()));
    EXPECT_TRUE((CallAndWait<BindingProperty>("leagues", "any", draft).HasValue()));

    std::vector<std::string> payloads;
    for (const TavHost::ServiceProxyCall& call : gateway_->ServiceProxyCalls()) {
        payloads.push_back(call.payload);
    }
    EXPECT_THAT(payloads, ElementsAre("", "[1234]", R"(["RANKED_FLEX_SR","200"])",
                                      R"(["[21,4711]","[\"RANKED_SOLO_5x5\"]"])",
                                      R"({"prefix":"leagues","signedJWT":"a.b.c"})"));
}

TEST_F(ServiceProxyTest, PayloadsConvertToTheExpectedType)
{
    Script("leagues.one", Answer(R"({"tier":"GOLD","rank":2})"));
    Script("leagues.many", Answer(R"([{"tier":"IRON","rank":4},{"tier":"SILVER","rank":1}])"));

    const auto one = CallAndWait<ProxyLeague>("leagues", "one", BindingProperty());
    const auto many = CallAndWait<std::vector<ProxyLeague>>("leagues", "many", std::vector<std::string>{});

    ASSERT_TRUE(one.HasValue()) << GetFailureMessageText(one.GetFailure());
    EXPECT_EQ(one.GetValue().tier, "GOLD");
    EXPECT_EQ(one.GetValue().rank, 2u);
    ASSERT_TRUE(many.HasValue()) << GetFailureMessageText(many.GetFailure());
    ASSERT_EQ(many.GetValue().size(), 2u);
    EXPECT_EQ(many.GetValue()[1].tier, "SILVER");
}

TEST_F(ServiceProxyTest, AnswersThatFailBecomeFailuresWithCodeZero)
{
    struct Case {
        const char* name;
        ServiceProxyScript script;
        const char* message;
        bool hasFields;
    };
    ServiceProxyScript withError = Answer(R"({"tier":"GOLD","rank":2})");
    withError.error = "LEAGUES_SERVICE_DOWN";
    withError.status = "503";
    const Case cases[] = {
        {"error text wins over a valid payload", withError, "LEAGUES_SERVICE_DOWN", false},
        {"not JSON", Answer("not json"),
         R"(Failed to deserialize response payload "not json" to a Vorn::Testing::ProxyLeague)", true},
        {"empty payload for a record", Answer(""),
         R"(Failed to deserialize response payload "" to a Vorn::Testing::ProxyLeague)", true},
        {"a member of the wrong kind", Answer(R"({"rank":"first"})"),
         R"(Failed to deserialize response payload "{"rank":"first"}" to a Vorn::Testing::ProxyLeague)", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Script("leagues.getLeague", test.script);

        const auto result = CallAndWait<ProxyLeague>("leagues", "getLeague", BindingProperty());

        ASSERT_TRUE(result.IsFailure());
        EXPECT_EQ(result.GetFailure().GetCode(), 0);
        EXPECT_EQ(GetFailureMessageText(result.GetFailure()), test.message);
        EXPECT_EQ(!result.GetFailure().GetFields().empty(), test.hasFields);
    }
}

TEST_F(ServiceProxyTest, EmptyPayloadIsAnEmptyDynamicValue)
{
    Script("leagues.nothing", Answer(""));

    const auto result = CallAndWait<BindingProperty>("leagues", "nothing", BindingProperty());

    ASSERT_TRUE(result.HasValue());
    EXPECT_TRUE(result.GetValue().IsEmpty());
}

TEST_F(ServiceProxyTest, DeserializeFailureHidesTokensAndKeepsItsFields)
{
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl";
    Script("leagues.getMySignedLeaguePositions",
           Answer(R"({"signedJWT":")" + token + R"(","class":"com.vornworks.leagues.X","rank":"1.2.3"})"));

    const auto result = CallAndWait<ProxyLeague>("leagues", "getMySignedLeaguePositions", BindingProperty());

    ASSERT_TRUE(result.IsFailure());
    const Failure& failure = result.GetFailure();
    const std::string redacted = R"({"signedJWT":"<redacted>","class":"com.vornworks.leagues.X","rank":"1.2.3"})";
    EXPECT_EQ(GetFailureMessageText(failure),
              "Failed to deserialize response payload \"" + redacted + "\" to a Vorn::Testing::ProxyLeague");
    ASSERT_EQ(failure.GetFields().count("payload"), 1u);
    EXPECT_EQ(failure.GetFields().at("payload").text, redacted);
    EXPECT_EQ(failure.GetFields().at("type").text, "Vorn::Testing::ProxyLeague");
    for (const TavHost::LogLine& line : host_.LogLines()) {
        EXPECT_THAT(line.text, Not(HasSubstr(token)));
    }
}

TEST_F(ServiceProxyTest, FailedUuidRequestKeepsOnlyItsMessage)
{
    ServiceProxyScript refused;
    refused.requestError.emplace("gateway down");
    refused.requestStatus = 503;
    Script("leagues.getAllMyLeagues", std::move(refused));

    const auto result = CallAndWait<BindingProperty>("leagues", "getAllMyLeagues", BindingProperty());

    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 0);
    EXPECT_EQ(GetFailureMessageText(result.GetFailure()), std::string("Error response for POST ") + kUuidPath +
                                                          ": gateway down");
    EXPECT_TRUE(result.GetFailure().GetFields().empty());
    EXPECT_THAT(LogTexts(), ElementsAre(Line("Preparing service proxy request: leagues.getAllMyLeagues")));
    EXPECT_EQ(module_->GetPendingServiceProxyCount(), 0u);
}

TEST_F(ServiceProxyTest, AnswerUnderAnotherUuidLeavesTheCallWaitingUntilItsOwnComes)
{
    ServiceProxyScript stray = Answer("[1]");
    stray.uuid = "stray-uuid";
    Script("leagues.getAllLeaguesForPlayer", stray);

    auto future = module_->CallServiceProxy<BindingProperty, std::vector<uint64_t>>(
        "leagues", "getAllLeaguesForPlayer", std::vector<uint64_t>{1234}, "", "");
    host_.RunUntilIdle();

    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(module_->GetPendingServiceProxyCount(), 1u);
    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), 1u);

    gateway_->PostUuidEvent(session_.Handle(), {gateway_->ServiceProxyCalls().at(0).uuid, "leagues",
                                                "getAllLeaguesForPlayer", "[2]", "200", ""});
    const auto result = module_->Await(std::move(future));
    ASSERT_TRUE(result.HasValue());
    EXPECT_EQ(Json(result.GetValue()), "[2]");
    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), 1u);  // the stray one stays
}

TEST_F(ServiceProxyTest, DuplicateAnswerAfterPairingStaysReceived)
{
    ServiceProxyScript twice = Answer("{}");
    twice.copies = 2;
    Script("leagues.getAllMyLeagues", twice);

    EXPECT_TRUE((CallAndWait<BindingProperty>("leagues", "getAllMyLeagues", BindingProperty()).HasValue()));
    host_.RunUntilIdle();

    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), 1u);
    size_t fulfilled = 0;
    for (const std::string& text : LogTexts()) {
        fulfilled += text.find("Fulfilled") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(fulfilled, 1u);
}

TEST_F(ServiceProxyTest, AsyncEventsOnlyLogThatNoHandlerIsRegistered)
{
    gateway_->PostAsyncEvent(session_.Handle(), {"", "leagues", "onLeagueChanged", "{}", "200", ""});
    host_.RunUntilIdle();

    ASSERT_EQ(host_.LogLines().size(), 1u);
    EXPECT_EQ(host_.LogLines()[0].level, static_cast<int32_t>(ERROR));
    EXPECT_EQ(host_.LogLines()[0].text,
              Line("Could not find registered handler for async service proxy event leagues.onLeagueChanged"));
    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), 0u);
}

TEST_F(ServiceProxyTest, EventsThatDoNotConvertAreDropped)
{
    host_.PostEvent("OnServiceProxyUuidEvent", TavHost::HostValue::String("not a response"));
    host_.PostEvent("OnServiceProxyUuidEvent",
                    TavHost::HostValue::Structure({{"uuid", TavHost::HostValue::Unsigned(7)}}));
    host_.RunUntilIdle();

    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), 0u);
    EXPECT_THAT(host_.LogLines(), testing::IsEmpty());
}

TEST_F(ServiceProxyTest, CallsOnceShutdownHasBegunFailWithoutARequest)
{
    module_->SetFinalizing();

    const auto result = CallAndWait<BindingProperty>("leagues", "getAllMyLeagues", BindingProperty());

    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(GetFailureMessageText(result.GetFailure()), "Finalizing");
    EXPECT_EQ(RequestsTo(kUuidPath), 0u);
    EXPECT_THAT(host_.LogLines(), testing::IsEmpty());
}

TEST_F(ServiceProxyTest, ShutdownDropsPendingCallsAndWithdrawsTheEvents)
{
    Script("leagues.getAllMyLeagues", Answer("{}", Delivery::Never));
    auto future = module_->CallServiceProxy<BindingProperty, BindingProperty>("leagues", "getAllMyLeagues",
                                                                              BindingProperty(), "", "");

    ASSERT_TRUE(session_.Shutdown());

    EXPECT_THROW(future.get(), std::future_error);
    EXPECT_THAT(session_.LeftoverSubscriptions(), testing::IsEmpty());
}

TEST_F(ServiceProxyTest, MethodKindAnswersArePairedByServiceAndRequestKey)
{
    host_.AddRoute(6, kMethodPath, TavHost::RouteMatch::Exact,
                   [](const TavHost::HostCall&) { return TavHost::HostAnswer::Value({}); });
    // Two answers before the request: the second replaces the first.
    gateway_->PostMethodEvent(session_.Handle(), {"", "leagues", "key-1", R"("first")", "200", ""});
    gateway_->PostMethodEvent(session_.Handle(), {"", "leagues", "key-1", R"("second")", "200", ""});
    host_.RunUntilIdle();
    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), 1u);

    auto future = module_->CallServiceProxy<BindingProperty, BindingProperty>("leagues", "getThing", BindingProperty(),
                                                                              "key-1", "extra");

    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(Json(future.get().GetValue()), R"("second")");
    EXPECT_EQ(RequestsTo(kMethodPath), 1u);
}

TEST_F(ServiceProxyTest, MethodKindRequestAlreadyInFlightIsRefusedUnsent)
{
    host_.AddRoute(6, kMethodPath, TavHost::RouteMatch::Exact,
                   [](const TavHost::HostCall&) { return TavHost::HostAnswer::Value({}); });
    auto first = module_->CallServiceProxy<BindingProperty, BindingProperty>("leagues", "getThing", BindingProperty(),
                                                                             "key-1", "");
    auto second = module_->CallServiceProxy<BindingProperty, BindingProperty>("leagues", "getThing", BindingProperty(),
                                                                              "key-1", "");

    ASSERT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(GetFailureMessageText(second.get().GetFailure()), "Request already in flight");
    EXPECT_EQ(RequestsTo(kMethodPath), 1u);
    EXPECT_EQ(host_.LogLines().back().level, static_cast<int32_t>(ERROR));
    EXPECT_EQ(host_.LogLines().back().text, Line("Could not invoke service proxy as request is already in flight"));
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
}

using ServiceProxyDeathTest = ServiceProxyTest;

TEST_F(ServiceProxyDeathTest, AnAnswerThatNeverComesEndsTheWaitInsteadOfHanging)
{
    Script("leagues.getAllMyLeagues", Answer("{}", Delivery::Never));

    EXPECT_DEATH((CallAndWait<BindingProperty>("leagues", "getAllMyLeagues", BindingProperty())), "wait forever");
}

// A gateway of the test's own that hands out one fixed uuid.
class FixedUuidTest : public ServiceProxyTest {
protected:
    FixedUuidTest() : ServiceProxyTest(false)
    {
        host_.AddRoute(6, kUuidPath, TavHost::RouteMatch::Exact,
                       [this](const TavHost::HostCall&) { return TavHost::HostAnswer::Value(
                                                              TavHost::HostValue::String(uuid_)); });
    }

    void PostAnswer(const std::string& uuid, const std::string& payload)
    {
        host_.PostEvent("OnServiceProxyUuidEvent",
                        TavHost::ServiceProxyEventValue({uuid, "leagues", "getAllMyLeagues", payload, "200", ""}));
    }

    auto Call()
    {
        return module_->CallServiceProxy<BindingProperty, BindingProperty>("leagues", "getAllMyLeagues",
                                                                           BindingProperty(), "", "");
    }

    std::string uuid_ = "same-uuid";
};

TEST_F(FixedUuidTest, UuidAlreadyPendingFailsTheNewCallAndKeepsTheFirst)
{
    auto first = Call();
    auto second = Call();

    ASSERT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(GetFailureMessageText(second.get().GetFailure()), "Request already in flight");
    EXPECT_EQ(host_.LogLines().back().text, Line("Could not invoke service proxy as request is already in flight"));

    PostAnswer(uuid_, "[1]");
    const auto result = module_->Await(std::move(first));
    ASSERT_TRUE(result.HasValue());
    EXPECT_EQ(Json(result.GetValue()), "[1]");
}

TEST_F(FixedUuidTest, AnswerThatCameFirstCompletesTheLaterRequestAtOnce)
{
    PostAnswer(uuid_, R"({"early":true})");
    host_.RunUntilIdle();

    auto future = Call();

    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(Json(future.get().GetValue()), R"({"early":true})");
}

TEST_F(FixedUuidTest, UnclaimedAnswersAreBoundedOldestFirst)
{
    const size_t total = EventDispatcher::kMaxReceivedServiceProxyResponses + 10;
    for (size_t index = 0; index < total; ++index) {
        PostAnswer("stray-" + std::to_string(index), "[]");
    }
    host_.RunUntilIdle();
    EXPECT_EQ(module_->GetReceivedServiceProxyCount(), EventDispatcher::kMaxReceivedServiceProxyResponses);

    uuid_ = "stray-" + std::to_string(total - 1);
    EXPECT_EQ(Call().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    uuid_ = "stray-0";
    EXPECT_EQ(Call().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
}

}  // namespace
}  // namespace Vorn::Testing

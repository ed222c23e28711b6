// The real leagues plugin in the simulated host: what it registers, what it reads at Start, and
// how it follows the login, configuration and gameflow resources of the other plugins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/game_server.h"
#include "host/host_value_json.h"
#include "host/login_gateway.h"
#include "plugin_fixture.h"

namespace {

using testing::ElementsAre;

// Method numbers in the form the host's endpoint table reports them and CallEndpoint takes them,
// so the tests can compare and pass them without conversion.
constexpr uint32_t kGet = 2;
constexpr uint32_t kPost = 6;
// Argument locations: an argument with a placeholder in the path is expected as kPath, one without
// as kQuery. The teams/{id} route therefore has {2}, and tiers, which takes two lists and has no
// placeholder, has {1, 1}.
constexpr uint32_t kQuery = 1;
constexpr uint32_t kPath = 2;

constexpr char kSession[] = "/yev-login/v1/session";
constexpr char kDataPacket[] = "/yev-login/v1/login-data-packet";
constexpr char kSeasonReward[] = "/yev-platform-config/v1/namespaces/SeasonReward";
constexpr char kServiceEnabled[] = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
constexpr char kGameflow[] = "/yev-gameflow/v1/session";
constexpr char kJwtEnabled[] = "/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled";
constexpr char kNotifications[] = "/yev-leagues/v2/notifications";
// The event name is the fixed prefix plus the resource path with its slashes turned into
// underscores. It must match kNotifications exactly, or NotificationPublications counts nothing
// and every expectation of zero passes for the wrong reason.
constexpr char kNotificationEvent[] = "OnJsonApiEvent_yev-leagues_v2_notifications";

// Adds a game server and its gateway to the plugin fixture. The tests seed resources, start the
// plugin, change resources and then compare what the host and the gateway recorded.
class LeaguesPluginTest : public PluginFixture {
protected:
    void SignIn(uint64_t summonerId = 21, uint64_t accountId = 2100)
    {
        // Seeding puts the value in place without sending an event, so this has to come before
        // LoadAndStart for the plugin to find the session in its reads at Start.
        host_.SeedResource(kSession, Json(R"({"state":"SUCCEEDED","summonerId":)" + std::to_string(summonerId) +
                                          R"(,"accountId":)" + std::to_string(accountId) + "}"));
    }

    size_t NotificationPublications() const
    {
        // The total runs from the creation of the host and is never reset, so a test expects
        // either a running total or a difference from an earlier reading. Only the event of this
        // one resource counts; a general OnJsonApiEvent sent for the same change would otherwise
        // double the number.
        size_t count = 0;
        for (const TavHost::SentEvent& event : host_.SentEvents()) {
            count += event.name == kNotificationEvent ? 1 : 0;
        }
        return count;
    }

    std::vector<std::string> RequestedUrls() const
    {
        // The host's order is kept, since the Start test checks the sequence of the reads and not
        // just their presence.
        std::vector<std::string> urls;
        for (const TavHost::RequestRecord& request : host_.Requests()) {
            urls.push_back(request.url);
        }
        return urls;
    }

    void Set(const char* path, std::string_view json)
    {
        // The event leads to further work in the host's queue, so the queue is drained before
        // returning and the counts read after Set are final. A failed assertion here leaves only
        // this helper; the calling test goes on.
        host_.SetResource(path, Json(json));
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    std::vector<std::string> LogTexts() const
    {
        // Levels are dropped here; a test that cares about the level uses WarningsAndErrorsSince
        // instead.
        std::vector<std::string> texts;
        for (const TavHost::LogLine& line : host_.LogLines()) {
            texts.push_back(line.text);
        }
        return texts;
    }

    // Must stay above gateway_, which is constructed with a reference to it: members are built in
    // declaration order and destroyed in reverse, so the server outlives the gateway.
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
};

TEST_F(LeaguesPluginTest, RegistersTheEightRoutesWithTheirArguments)
{
    LoadAndStart();
    struct Route {
        uint32_t method;
        std::string path;
        std::vector<uint32_t> locations;
    };
    std::vector<Route> routes;
    for (const TavHost::EndpointInfo& endpoint : session_->Endpoints()) {
        routes.push_back({endpoint.method, endpoint.path, endpoint.argumentLocations});
    }
    // The host's table is in the registry's order, not the order of registration.
    std::sort(routes.begin(), routes.end(), [](const Route& a, const Route& b) { return a.path < b.path; });
    // Sorting by path alone is enough to line the two lists up, because no path appears twice, not
    // even under different methods.
    std::vector<Route> expected = {
        {kGet, "/yev-leagues/v1/summoner-leagues/{summonerId}", {kPath}},
        {kGet, "/yev-leagues/v1/challenger-leagues", {}},
        {kGet, "/yev-leagues/v1/teams/{id}", {kPath}},
        {kGet, "/yev-leagues/v1/summoner-top-champs/{summonerId}", {kPath}},
        {kGet, "/yev-leagues/v2/notifications", {}},
        {kGet, "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues", {}},
        {kPost, "/yev-leagues/v2/notifications/{id}/acknowledge", {kPath}},
        {kGet, "/yev-leagues/v2/tiers", {kQuery, kQuery}},
    };
    std::sort(expected.begin(), expected.end(), [](const Route& a, const Route& b) { return a.path < b.path; });
    // A fatal check, because the loop below indexes routes by the length of expected and would
    // read past the end of a shorter list.
    ASSERT_EQ(routes.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(routes[index].method, expected[index].method) << expected[index].path;
        EXPECT_EQ(routes[index].path, expected[index].path);
        EXPECT_EQ(routes[index].locations, expected[index].locations) << expected[index].path;
    }
}

// One registered function as the host's record describes it.
struct RegisteredFunction {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;  // "name:typeName"
    std::string returnTypeName;
    std::vector<std::string> tags;
};

// Copies the host's native registration record into plain strings, sorted by path. Functions are
// stepped through with NextHttpFunction, arguments through their next links and tags by index.
std::vector<RegisteredFunction> ReadFunctions(const Vorn::HostRegistrationRecord& record)
{
    std::vector<RegisteredFunction> functions;
    const Vorn::HttpFunctionInfo* info = record.functions.Get();
    // Both the count and a null pointer end the walk. A chain shorter than its count gives a short
    // result instead of a crash, and the caller's size check then reports it.
    for (uint32_t index = 0; index < record.functionCount.Get() && info != nullptr; ++index) {
        RegisteredFunction function;
        function.name = info->function.name.Get();
        function.path = info->path.Get();
        const Vorn::NativeArgumentInfo* argument = info->function.arguments.Get();
        for (uint32_t a = 0; a < info->function.argumentCount.Get() && argument != nullptr; ++a) {
            const char* type = argument->typeName.Get();
            // A missing type name becomes an empty string, since building a std::string from null
            // is undefined. An untyped id argument reads "id:", which the StartsWith matchers
            // still accept.
            function.arguments.push_back(std::string(argument->name.Get()) + ":" + (type != nullptr ? type : ""));
            argument = argument->next.Get();
        }
        const char* returned = info->function.returnTypeName.Get();
        function.returnTypeName = returned != nullptr ? returned : "";
        for (uint32_t t = 0; t < info->function.tagCount.Get(); ++t) {
            function.tags.push_back(info->function.tags.Get()[t]);
        }
        functions.push_back(std::move(function));
        info = Vorn::NextHttpFunction(info);
    }
    // The tests pick functions by index, so the order must not depend on registration. By path,
    // index 0 is challenger-leagues, 3 is teams/{id} and 7 is tiers; a new route can shift these
    // indices.
    std::sort(functions.begin(), functions.end(),
              [](const RegisteredFunction& a, const RegisteredFunction& b) { return a.path < b.path; });
    return functions;
}

TEST_F(LeaguesPluginTest, EveryRouteIsNamedAfterItsMethodAndPathAndCarriesThePluginsTags)
{
    LoadAndStart();
    // Fatal, because the record is dereferenced on the next line.
    ASSERT_NE(session_->Registration(), nullptr);
    const std::vector<RegisteredFunction> functions = ReadFunctions(*session_->Registration());
    ASSERT_EQ(functions.size(), 8u);
    for (const RegisteredFunction& function : functions) {
        EXPECT_THAT(function.tags, ElementsAre("Plugins", "Plugin yev-leagues")) << function.name;
    }
    // Sorted by path.
    EXPECT_EQ(functions[0].name, "GetYevLeaguesV1ChallengerLeagues");
    EXPECT_EQ(functions[0].returnTypeName, "YevLeaguesApexLeagues");
    // Only the argument's name is pinned; its type after the colon is left open.
    EXPECT_THAT(functions[1].arguments, ElementsAre(testing::StartsWith("summonerId:")));
    // Names are the method followed by the capitalised words of the path, with a placeholder
    // turned into "By" and its name: GET on /yev-leagues/v1/teams/{id} gives
    // GetYevLeaguesV1TeamsById.
    EXPECT_EQ(functions[3].name, "GetYevLeaguesV1TeamsById");
    EXPECT_THAT(functions[3].arguments, ElementsAre(testing::StartsWith("id:")));
    EXPECT_EQ(functions[7].path, "/yev-leagues/v2/tiers");
    EXPECT_THAT(functions[7].arguments,
                ElementsAre(testing::StartsWith("summonerIds:"), "queueTypes:YevLeaguesLeagueQueueType"));
}

TEST_F(LeaguesPluginTest, StartReadsTheSixResourcesInOrderThenListensForServerMessages)
{
    LoadAndStart();

    // No resource is seeded here, so the six reads must happen even when none of them finds a
    // value.
    EXPECT_THAT(RequestedUrls(),
                ElementsAre(kSession, kDataPacket, kSeasonReward, kServiceEnabled, kGameflow, kJwtEnabled));
    std::vector<std::string> names;
    for (const TavHost::SubscribeRecord& subscribe : host_.Subscribes()) {
        names.push_back(subscribe.eventName);
    }
    // The resource subscriptions follow the same order as the reads, between the three
    // service-proxy events and the server messages. Reads and subscriptions are recorded in
    // separate lists, so how the two interleave is not checked.
    EXPECT_THAT(names, ElementsAre("OnServiceProxyUuidEvent", "OnServiceProxyMethodEvent", "OnServiceProxyAsyncEvent",
                                   "OnJsonApiEvent_yev-login_v1_session", "OnJsonApiEvent_yev-login_v1_login-data-packet",
                                   "OnJsonApiEvent_yev-platform-config_v1_namespaces_SeasonReward",
                                   "OnJsonApiEvent_yev-platform-config_v1_namespaces_ClientSystemStates_leagueServiceEnabled",
                                   "OnJsonApiEvent_yev-gameflow_v1_session",
                                   "OnJsonApiEvent_yev-platform-config_v1_namespaces_LeagueConfig_JWTEnabled",
                                   "OnLcdsEvent_com_vornworks_platform_messaging_persistence_SimpleDialogMessage"));
}

// The service is seeded as on, yet the refresh reports it as not available: SeasonReward is read
// third and starts the refresh, while the service switch is read only after it.
TEST_F(LeaguesPluginTest, StartUpRefreshRunsBeforeTheSwitchesAreKnownAndAsksNoServer)
{
    SignIn();
    host_.SeedResource(kDataPacket, Json(R"({"simpleMessages":[]})"));
    host_.SeedResource(kSeasonReward, Json(R"({"QualificationWarningEnabled":true})"));
    host_.SeedResource(kServiceEnabled, Json("true"));

    LoadAndStart();

    EXPECT_THAT(LogTexts(), testing::Contains("LoadSummonerLeaguesData called while League service is not available."));
    EXPECT_TRUE(gateway_.ServiceProxyCalls().empty());
    // The warning replaces the server call but not the publication. The data packet seeded
    // alongside adds no second one.
    EXPECT_EQ(NotificationPublications(), 1u);
}

TEST_F(LeaguesPluginTest, TheStartUpRefreshWarnsOnceThatTheServiceIsNotAvailable)
{
    SignIn();
    host_.SeedResource(kSeasonReward, Json("{}"));

    LoadAndStart();

    // ElementsAre allows no other warning or error, where Contains would let a repeated line
    // through. The leading 1 is the log level.
    EXPECT_THAT(WarningsAndErrorsSince(0),
                ElementsAre("1 LoadSummonerLeaguesData called while League service is not available."));
}

TEST_F(LeaguesPluginTest, ASeasonRewardDeleteAsTheFirstEventStillRefreshes)
{
    SignIn();
    host_.SeedResource(kServiceEnabled, Json("true"));
    // One answer is scripted because only one call is expected over the whole test.
    server_.ScriptServiceProxy("leagues.getMyLeaguePositions", {TavHost::ServiceProxyScript{}});
    LoadAndStart();
    // Being signed in with the service on is not enough: without SeasonReward, Start publishes
    // nothing.
    ASSERT_EQ(NotificationPublications(), 0u);

    // Not there at Start, so the Delete is the first event the plugin sees of it.
    host_.SeedResource(kSeasonReward, Json("{}"));
    ASSERT_TRUE(host_.DeleteResource(kSeasonReward));
    ASSERT_TRUE(host_.RunUntilIdle());

    ASSERT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].method, "getMyLeaguePositions");
    EXPECT_EQ(NotificationPublications(), 1u);
    // The Delete has already used up the one refresh that SeasonReward gives, so this update must
    // leave both counts at one.
    Set(kSeasonReward, "{}");
    EXPECT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(NotificationPublications(), 1u);
}

TEST_F(LeaguesPluginTest, ALoginDataPacketDeleteRefreshesNothing)
{
    SignIn();
    host_.SeedResource(kServiceEnabled, Json("true"));
    host_.SeedResource(kDataPacket, Json(R"({"simpleMessages":[]})"));
    // Two answers: one for the first SeasonReward event, one for the packet update at the end.
    server_.ScriptServiceProxy("leagues.getMyLeaguePositions",
                               {TavHost::ServiceProxyScript{}, TavHost::ServiceProxyScript{}});
    LoadAndStart();
    // The first SeasonReward event brings both counts to one, the baseline against which the
    // Delete below is measured.
    Set(kSeasonReward, "{}");
    ASSERT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    ASSERT_EQ(NotificationPublications(), 1u);

    ASSERT_TRUE(host_.DeleteResource(kDataPacket));
    ASSERT_TRUE(host_.RunUntilIdle());

    EXPECT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(NotificationPublications(), 1u);
    // An update of the packet does refresh.
    Set(kDataPacket, R"({"simpleMessages":[]})");
    EXPECT_EQ(gateway_.ServiceProxyCalls().size(), 2u);
    EXPECT_EQ(NotificationPublications(), 2u);
}

TEST_F(LeaguesPluginTest, RefreshAsksForThePositionsOnceTheServiceIsOn)
{
    SignIn();
    // The switch is given as the number 1 instead of true; the positions call expected below shows
    // that the plugin takes it as on.
    host_.SeedResource(kServiceEnabled, Json("1"));
    server_.ScriptServiceProxy("leagues.getMyLeaguePositions", {TavHost::ServiceProxyScript{}});
    LoadAndStart();

    // The first SeasonReward event is the one that refreshes.
    Set(kSeasonReward, R"({"QualificationWarningEnabled":false})");

    ASSERT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].method, "getMyLeaguePositions");
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].payload, "");
    EXPECT_EQ(NotificationPublications(), 1u);

    // Later SeasonReward events are ignored.
    Set(kSeasonReward, R"({"QualificationWarningEnabled":true})");
    // The value did change from false to true, so it is the event's place in the sequence that
    // decides, not its content.
    EXPECT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
}

TEST_F(LeaguesPluginTest, AFailedPositionsCallIsLoggedAndTheListStillPublished)
{
    SignIn();
    host_.SeedResource(kServiceEnabled, Json("true"));
    TavHost::ServiceProxyScript failing;
    // The script's error text is expected unchanged at the end of the plugin's log line.
    failing.error = "LEAGUES_DOWN";
    server_.ScriptServiceProxy("leagues.getMyLeaguePositions", {failing});
    LoadAndStart();

    Set(kSeasonReward, "{}");

    EXPECT_THAT(LogTexts(), testing::Contains("Failed to get my leagues: LEAGUES_DOWN"));
    // A failed call ends in the same single publication as a successful one.
    EXPECT_EQ(NotificationPublications(), 1u);
}

TEST_F(LeaguesPluginTest, NoRefreshWithoutASignedInPlayer)
{
    // Signed in with a summoner id of 0: not logged in.
    SignIn(0, 2100);
    host_.SeedResource(kServiceEnabled, Json("true"));
    LoadAndStart();

    Set(kSeasonReward, "{}");

    // The state and the account id are those of a normal login, so the summoner id of 0 alone
    // stops both the server call and the publication.
    EXPECT_TRUE(gateway_.ServiceProxyCalls().empty());
    EXPECT_EQ(NotificationPublications(), 0u);
}

TEST_F(LeaguesPluginTest, GameflowPhasesHoldNotificationsBackAndReleaseThemOnce)
{
    LoadAndStart();

    Set(kGameflow, R"({"phase":"Lobby"})");
    Set(kGameflow, R"({"phase":"Matchmaking"})");
    EXPECT_EQ(NotificationPublications(), 0u);
    Set(kGameflow, R"({"phase":"InProgress"})");
    EXPECT_EQ(NotificationPublications(), 0u);
    // Entering InProgress held the list back; EndOfGame does not hold, so the step between them
    // releases it. Nobody is signed in here, so the release does not depend on a login.
    Set(kGameflow, R"({"phase":"EndOfGame"})");
    EXPECT_EQ(NotificationPublications(), 1u);
    Set(kGameflow, R"({"phase":"ReadyCheck"})");
    // Deleting the session while ReadyCheck holds the list back counts as leaving that phase,
    // which brings the total to two.
    ASSERT_TRUE(host_.DeleteResource(kGameflow));
    ASSERT_TRUE(host_.RunUntilIdle());
    EXPECT_EQ(NotificationPublications(), 2u);
}

// Every phase in turn, each followed by Lobby: leaving a phase that held notifications back
// publishes the list once; leaving any other phase publishes nothing.
TEST_F(LeaguesPluginTest, EachGameflowPhaseHoldsNotificationsBackOrNot)
{
    LoadAndStart();
    const struct {
        const char* phase;
        bool heldBack;
    } cases[] = {
        {"None", false},          {"Lobby", false},          {"Matchmaking", false},
        {"CheckedIntoTournament", false}, {"ReadyCheck", true}, {"ChampSelect", true},
        {"GameStart", true},      {"FailedToLaunch", true},  {"InProgress", true},
        {"Reconnect", true},      {"WaitingForStats", true}, {"PreEndOfGame", true},
        {"EndOfGame", false},     {"TerminatedInError", false},
    };
    for (const auto& c : cases) {
        // Taken anew for each phase, because the count keeps growing across the table.
        const size_t before = NotificationPublications();
        Set(kGameflow, std::string(R"({"phase":")") + c.phase + R"("})");
        EXPECT_EQ(NotificationPublications(), before) << "entering " << c.phase;
        Set(kGameflow, R"({"phase":"Lobby"})");
        // For ChampSelect the count goes from n to n + 1 on the return to Lobby; for Matchmaking
        // it stays at n. The Lobby case sets the same phase twice and must also publish nothing.
        EXPECT_EQ(NotificationPublications(), before + (c.heldBack ? 1 : 0)) << "leaving " << c.phase;
    }
}

TEST_F(LeaguesPluginTest, NotificationsAnswerAnEmptyListAndUnknownIdsCannotBeAcknowledged)
{
    LoadAndStart();

    const TavHost::HostResponse list = session_->CallEndpoint(kGet, kNotifications);
    ASSERT_TRUE(list.Succeeded()) << *list.error;
    // With no notifications the answer is an empty array, neither null nor an error.
    EXPECT_EQ(TavHost::NativeToJson(list.value.Native()), "[]");

    const TavHost::HostResponse ack = session_->CallEndpoint(kPost, "/yev-leagues/v2/notifications/7/acknowledge");
    EXPECT_EQ(ack.status, 403u);
    EXPECT_EQ(ack.error, "Unable to delete notification with id 7. Either notification is acknowledged or it is not an "
                         "acknowledgeable notification");
}

TEST_F(LeaguesPluginTest, ShutdownLeavesNothingSubscribed)
{
    SignIn();
    LoadAndStart();
    // The session was seeded before Start, so the plugin shuts down after handling a login, not
    // from an idle state.
    ASSERT_TRUE(session_->Shutdown());
    EXPECT_TRUE(session_->LeftoverSubscriptions().empty());
    EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
}

}  // namespace

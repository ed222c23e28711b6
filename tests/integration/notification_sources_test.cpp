// League notifications made by the real plugin in the simulated host: from the login data packet,
// from messages the game server pushes, held back while a game is played, and gone with the
// account that signed out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/game_server.h"
#include "host/host_value.h"
#include "host/host_value_json.h"
#include "host/login_gateway.h"
#include "plugin_fixture.h"

namespace {

using testing::ElementsAre;

constexpr uint32_t kGet = 2;
constexpr uint32_t kPost = 6;

constexpr char kSession[] = "/yev-login/v1/session";
constexpr char kDataPacket[] = "/yev-login/v1/login-data-packet";
constexpr char kServiceEnabled[] = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
constexpr char kGameflow[] = "/yev-gameflow/v1/session";
constexpr char kNotifications[] = "/yev-leagues/v2/notifications";
constexpr char kNotificationEvent[] = "OnJsonApiEvent_yev-leagues_v2_notifications";
constexpr char kSummonerLeaguesEvent[] = "OnJsonApiEvent_yev-leagues_v1_summoner-leagues";
constexpr char kMessageClass[] = "com.vornworks.platform.messaging.persistence.SimpleDialogMessage";
constexpr char kAcknowledgeKey[] = "clientFacadeService.callPersistenceMessaging";

TavHost::HostValue Message(const std::string& msgId, const std::string& param, uint64_t accountId = 2100)
{
    return TavHost::HostValue::Structure({
        {"accountId", TavHost::HostValue::Unsigned(accountId)},
        {"msgId", TavHost::HostValue::String(msgId)},
        {"type", TavHost::HostValue::String("leagues")},
        {"params", TavHost::HostValue::Collection({TavHost::HostValue::String(param)})},
    });
}

// One notification as the list answers it.
struct Listed {
    uint64_t id = 0;
    std::string type;
    std::string titleType;
    uint64_t priority = 0;
    bool acknowledged = false;
};

std::string TextOf(const Vorn::NativeValue& object, std::string_view name)
{
    const Vorn::NativeValue* member = TavHost::NativeMember(object, name);
    const std::optional<std::string_view> text = member != nullptr ? TavHost::NativeText(*member) : std::nullopt;
    return text ? std::string(*text) : std::string("<missing>");
}

uint64_t UnsignedOf(const Vorn::NativeValue& object, std::string_view name)
{
    const Vorn::NativeValue* member = TavHost::NativeMember(object, name);
    return member != nullptr ? TavHost::NativeUnsigned(*member).value_or(~0ull) : ~0ull;
}

std::vector<Listed> ReadList(const Vorn::NativeValue& list)
{
    std::vector<Listed> listed;
    EXPECT_EQ(list.kind.Get(), Vorn::NativeKindCollection);
    if (list.kind.Get() != Vorn::NativeKindCollection) {
        return listed;
    }
    const Vorn::NativeValue* elements = list.collection.data.Get();
    for (uint32_t index = 0; index < list.collection.size.Get(); ++index) {
        const Vorn::NativeValue& element = elements[index];
        Listed notification;
        notification.id = UnsignedOf(element, "id");
        notification.type = TextOf(element, "type");
        notification.titleType = TextOf(element, "titleType");
        notification.priority = UnsignedOf(element, "priority");
        const Vorn::NativeValue* acknowledged = TavHost::NativeMember(element, "acknowledgedByPlayer");
        notification.acknowledged = acknowledged != nullptr && TavHost::NativeBool(*acknowledged).value_or(false);
        listed.push_back(notification);
    }
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.id != b.id ? a.id < b.id : a.priority < b.priority; });
    return listed;
}

class PluginNotificationSourcesTest : public PluginFixture {
protected:
    void SignIn(bool serviceEnabled)
    {
        host_.SeedResource(kSession, Json(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        host_.SeedResource(kServiceEnabled, Json(serviceEnabled ? "true" : "false"));
    }

    void Set(const char* path, std::string_view json)
    {
        host_.SetResource(path, Json(json));
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    void Push(const TavHost::HostValue& body)
    {
        host_.PushLcdsMessage(kMessageClass, body);
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    std::vector<Listed> List()
    {
        const TavHost::HostResponse response = session_->CallEndpoint(kGet, kNotifications);
        EXPECT_TRUE(response.Succeeded()) << response.error.value_or("");
        return ReadList(response.value.Native());
    }

    std::vector<const TavHost::SentEvent*> EventsNamed(const char* name) const
    {
        std::vector<const TavHost::SentEvent*> events;
        for (const TavHost::SentEvent& event : host_.SentEvents()) {
            if (event.name == name) {
                events.push_back(&event);
            }
        }
        return events;
    }

    void ScriptAnswer(const std::string& key, const std::string& payload)
    {
        TavHost::ServiceProxyScript script;
        script.payloadText = payload;
        server_.ScriptServiceProxy(key, {script});
    }

    // The lists published on the notifications resource, in order.
    std::vector<std::vector<Listed>> PublishedLists() const
    {
        std::vector<std::vector<Listed>> lists;
        for (const TavHost::SentEvent* event : EventsNamed(kNotificationEvent)) {
            const Vorn::NativeValue* data = TavHost::NativeMember(event->value.Native(), "data");
            EXPECT_NE(data, nullptr);
            lists.push_back(data != nullptr ? ReadList(*data) : std::vector<Listed>{});
        }
        return lists;
    }

    // The argument lists of the LCDS calls the plugin made, as JSON.
    std::vector<std::string> LcdsArguments() const
    {
        std::vector<std::string> texts;
        for (const TavHost::LcdsCall& call : gateway_.LcdsCalls()) {
            texts.push_back(TavHost::NativeToJson(call.arguments.Native()));
        }
        return texts;
    }

    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const TavHost::LogLine& line : host_.LogLines()) {
            texts.push_back(line.text);
        }
        return texts;
    }

    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
};

TEST_F(PluginNotificationSourcesTest, LoginDataPacketNotificationsAreListedAndAcknowledgedOnTheServer)
{
    SignIn(false);
    host_.SeedResource(kDataPacket, Json(R"({"simpleMessages":[
        {"accountId":3100,"msgId":"p-0","type":"leagues",
         "params":["{\"notifyReason\":\"LEAGUE_PROMOTED\",\"leagueItem\":{\"tier\":\"GOLD\"}}"]},
        {"accountId":3100,"msgId":"x-1","type":"other","params":[]},
        {"accountId":3100,"msgId":"p-1","type":"leagues","params":["{\"notifyReason\":\"NOT_YET_SEEDED\"}"]}]})"));
    server_.ScriptLcds(kAcknowledgeKey, {TavHost::LcdsScript{}});
    LoadAndStart();

    std::vector<Listed> list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 0u);
    EXPECT_EQ(list[0].type, "LEAGUES_MESSAGE_LEAGUE_PROMOTED");
    EXPECT_EQ(list[0].titleType, "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE");
    EXPECT_EQ(list[1].id, 1u);
    EXPECT_EQ(list[1].type, "LEAGUES_MESSAGE_NOT_YET_SEEDED");
    // Acknowledged on the server as it arrived, with the message's own account, yet not marked.
    EXPECT_FALSE(list[1].acknowledged);
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);
    const std::string arrival = TavHost::NativeToJson(gateway_.LcdsCalls()[0].arguments.Native());
    EXPECT_THAT(arrival, testing::HasSubstr(R"("accountId":3100)"));
    EXPECT_THAT(arrival, testing::HasSubstr(R"("msgId":"p-1")"));

    // The player's acknowledgement goes to the server for the signed-in account.
    const TavHost::HostResponse ack = session_->CallEndpoint(kPost, "/yev-leagues/v2/notifications/0/acknowledge");
    ASSERT_TRUE(ack.Succeeded()) << ack.error.value_or("");
    ASSERT_EQ(gateway_.LcdsCalls().size(), 2u);
    EXPECT_EQ(gateway_.LcdsCalls()[1].destination, "clientFacadeService");
    EXPECT_EQ(gateway_.LcdsCalls()[1].method, "callPersistenceMessaging");
    const std::string player = TavHost::NativeToJson(gateway_.LcdsCalls()[1].arguments.Native());
    EXPECT_THAT(player, testing::HasSubstr(R"("accountId":2100)"));
    EXPECT_THAT(player, testing::HasSubstr(R"("msgId":"p-0")"));
    EXPECT_THAT(player, testing::HasSubstr(R"("command":"ack")"));

    list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].acknowledged);
    EXPECT_FALSE(list[1].acknowledged);
}

// Series wins are a 32-bit number: only the low 32 bits of what the message says count, with
// their sign, for the message key and for the wins listed.
TEST_F(PluginNotificationSourcesTest, SeriesWinsAreReadAsSigned32Bit)
{
    const struct {
        const char* wins;
        const char* type;
        uint64_t listedWins;
    } cases[] = {
        {"4294967297", "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_START_SINGULAR", 1},
        {"4294967296", "LEAGUES_MESSAGE_MINISERIES_START", 0},
        {"4294967298", "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_START_PLURAL", 2},
        {"4294967295", "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_START_PLURAL", ~0ull},
    };
    std::string messages;
    for (const auto& c : cases) {
        messages += std::string(messages.empty() ? "" : ",") + R"({"accountId":2100,"msgId":"s-)" + c.wins +
                    R"(","type":"leagues","params":["{\"notifyReason\":\"MINISERIES_START\",\"leagueItem\":)" +
                    R"({\"tier\":\"GOLD\",\"rank\":\"II\",\"miniSeries\":{\"progress\":\"WNN\",\"wins\":)" +
                    c.wins + R"(}}}"]})";
    }
    SignIn(false);
    host_.SeedResource(kDataPacket, Json(R"({"simpleMessages":[)" + messages + "]}"));
    LoadAndStart();

    const TavHost::HostResponse response = session_->CallEndpoint(kGet, kNotifications);
    ASSERT_TRUE(response.Succeeded()) << response.error.value_or("");
    const std::vector<Listed> list = ReadList(response.value.Native());
    ASSERT_EQ(list.size(), std::size(cases));
    const Vorn::NativeValue* elements = response.value.Native().collection.data.Get();
    for (size_t index = 0; index < list.size(); ++index) {
        const Vorn::NativeValue& element = elements[index];
        const Vorn::NativeValue* data = TavHost::NativeMember(element, "data");
        ASSERT_NE(data, nullptr);
        ASSERT_NE(TavHost::NativeMember(*data, "miniseriesWins"), nullptr);
        const uint64_t id = UnsignedOf(element, "id");
        ASSERT_LT(id, std::size(cases));
        EXPECT_EQ(TextOf(element, "type"), cases[id].type) << "wins " << cases[id].wins;
        EXPECT_EQ(UnsignedOf(*data, "miniseriesWins"), cases[id].listedWins) << "wins " << cases[id].wins;
    }
}

TEST_F(PluginNotificationSourcesTest, AServerMessageMakesANotificationAndPublishesTheLeaguesAndTheList)
{
    SignIn(true);
    ScriptAnswer("leagues.getMyLeaguePositions", R"({"summonerLeagues":[]})");
    ScriptAnswer("leagues.getAllMyLeagues", R"({"summonerLeagues":[]})");
    LoadAndStart();

    Push(Message("s-1", R"({"notifyReason":"MINISERIES_CANCEL",
                            "leagueItem":{"tier":"SILVER","queueType":"RANKED_FLEX_SR"}})"));

    // The series-cancel notification is listed twice under one id.
    const std::vector<Listed> list = List();
    ASSERT_EQ(list.size(), 2u);
    for (const Listed& notification : list) {
        EXPECT_EQ(notification.id, 0u);
        EXPECT_EQ(notification.type, "LEAGUES_SYSTEM_SERIES_ENDED");
        EXPECT_EQ(notification.titleType, "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_FLEXSR");
        EXPECT_EQ(notification.priority, 1100u);
    }

    const std::vector<const TavHost::SentEvent*> leagues = EventsNamed(kSummonerLeaguesEvent);
    ASSERT_EQ(leagues.size(), 1u);
    EXPECT_EQ(TextOf(leagues[0]->value.Native(), "uri"), "/yev-leagues/v1/summoner-leagues/21");
    const std::vector<const TavHost::SentEvent*> lists = EventsNamed(kNotificationEvent);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(TextOf(lists[0]->value.Native(), "uri"), kNotifications);
    const Vorn::NativeValue* data = TavHost::NativeMember(lists[0]->value.Native(), "data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ReadList(*data).size(), 2u);
}

TEST_F(PluginNotificationSourcesTest, AFailedPositionsCallPublishesNothingAndLogsNoToken)
{
    SignIn(true);
    // A reply that does not read, carrying a token.
    ScriptAnswer("leagues.getMyLeaguePositions",
                 R"({"summonerLeagues":"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIyMSJ9.c2lnbmF0dXJl"})");
    LoadAndStart();

    Push(Message("s-1", R"({"notifyReason":"LEAGUE_DEMOTED"})"));

    EXPECT_TRUE(EventsNamed(kNotificationEvent).empty());
    EXPECT_TRUE(EventsNamed(kSummonerLeaguesEvent).empty());
    const std::vector<std::string> logs = LogTexts();
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& text) {
        return text.rfind("Failed to get my league positions and progress: ", 0) == 0;
    })) << testing::PrintToString(logs);
    for (const std::string& text : logs) {
        EXPECT_EQ(text.find("eyJzdWIiOiIyMSJ9"), std::string::npos) << text;
    }
    // Kept all the same: the next list shows it.
    EXPECT_EQ(List().size(), 1u);
}

TEST_F(PluginNotificationSourcesTest, NotificationsOfAGameInProgressWaitUntilItEnds)
{
    SignIn(false);
    host_.SeedResource(kGameflow, Json(R"({"phase":"Lobby"})"));
    LoadAndStart();
    Set(kGameflow, R"({"phase":"InProgress"})");

    Push(Message("s-1", R"({"notifyReason":"NOT_YET_SEEDED"})"));
    EXPECT_TRUE(List().empty());
    // What was published meanwhile is the list from before the game.
    for (const TavHost::SentEvent* event : EventsNamed(kNotificationEvent)) {
        const Vorn::NativeValue* data = TavHost::NativeMember(event->value.Native(), "data");
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(ReadList(*data).empty());
    }
    const size_t published = EventsNamed(kNotificationEvent).size();

    Set(kGameflow, R"({"phase":"EndOfGame"})");

    const std::vector<Listed> list = List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, "LEAGUES_MESSAGE_NOT_YET_SEEDED");
    const std::vector<const TavHost::SentEvent*> events = EventsNamed(kNotificationEvent);
    ASSERT_EQ(events.size(), published + 1);
    const Vorn::NativeValue* data = TavHost::NativeMember(events.back()->value.Native(), "data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ReadList(*data).size(), 1u);
}

// --- Signing out

constexpr char kSignOut[] = R"({"state":"LOGGING_OUT","summonerId":21,"accountId":2100})";
constexpr char kSignInB[] = R"({"state":"SUCCEEDED","summonerId":22,"accountId":2200})";
constexpr char kSeasonReward[] = "/yev-platform-config/v1/namespaces/SeasonReward";
constexpr char kJwtEnabled[] = "/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled";

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

TEST_F(PluginNotificationSourcesTest, AfterASwitchOfAccountsNothingOfTheFirstIsListedOrAcknowledged)
{
    SignIn(false);
    host_.SeedResource(kDataPacket, Json(R"({"simpleMessages":[{"accountId":2100,"msgId":"ldp-A","type":"leagues",
        "params":["{\"notifyReason\":\"LEAGUE_PROMOTED\",\"leagueItem\":{\"tier\":\"GOLD\"}}"]}]})"));
    server_.ScriptLcds(kAcknowledgeKey, {TavHost::LcdsScript{}});
    LoadAndStart();
    Push(Message("srv-A", R"({"notifyReason":"NOT_YET_SEEDED"})"));
    ASSERT_EQ(List().size(), 2u);

    Set(kSession, kSignOut);
    // The emptied list is what the user interface is told.
    ASSERT_FALSE(PublishedLists().empty());
    EXPECT_THAT(PublishedLists().back(), IsEmpty());
    const size_t publishedAtSignOut = PublishedLists().size();

    Set(kSession, kSignInB);
    EXPECT_THAT(List(), IsEmpty());
    for (const char* id : {"0", "1"}) {
        const TavHost::HostResponse ack =
            session_->CallEndpoint(kPost, std::string("/yev-leagues/v2/notifications/") + id + "/acknowledge");
        EXPECT_EQ(ack.status, 403u) << id;
    }
    EXPECT_THAT(gateway_.LcdsCalls(), IsEmpty()) << "no acknowledgement of a message of the first account";

    // The second account's own message is listed under a new id and acknowledged for it.
    Push(Message("srv-B", R"({"notifyReason":"NOT_YET_SEEDED"})", 2200));
    const std::vector<Listed> listed = List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, 2u) << "ids go on, so no id of the first account names a new notification";
    const TavHost::HostResponse ack = session_->CallEndpoint(kPost, "/yev-leagues/v2/notifications/2/acknowledge");
    ASSERT_TRUE(ack.Succeeded()) << ack.error.value_or("");
    ASSERT_EQ(LcdsArguments().size(), 1u);
    EXPECT_THAT(LcdsArguments()[0], HasSubstr(R"("accountId":2200)"));
    EXPECT_THAT(LcdsArguments()[0], HasSubstr(R"("msgId":"srv-B")"));
    const std::vector<std::vector<Listed>> lists = PublishedLists();
    for (size_t index = publishedAtSignOut; index < lists.size(); ++index) {
        for (const Listed& notification : lists[index]) {
            EXPECT_EQ(notification.id, 2u) << "published list " << index;
        }
    }
}

TEST_F(PluginNotificationSourcesTest, AMessageHeldBackDuringAGameGoesWithTheSignOut)
{
    SignIn(false);
    host_.SeedResource(kGameflow, Json(R"({"phase":"Lobby"})"));
    server_.ScriptLcds(kAcknowledgeKey, {TavHost::LcdsScript{}});
    LoadAndStart();
    Set(kGameflow, R"({"phase":"InProgress"})");
    Push(Message("srv-A", R"({"notifyReason":"MINISERIES_START","leagueItem":{"tier":"SILVER"}})"));
    ASSERT_THAT(List(), IsEmpty()) << "held back";

    Set(kSession, kSignOut);
    Set(kSession, kSignInB);
    Set(kGameflow, R"({"phase":"EndOfGame"})");

    EXPECT_THAT(List(), IsEmpty());
    ASSERT_FALSE(PublishedLists().empty());
    EXPECT_THAT(PublishedLists().back(), IsEmpty()) << "the release shows nothing of the first account";
    const TavHost::HostResponse ack = session_->CallEndpoint(kPost, "/yev-leagues/v2/notifications/0/acknowledge");
    EXPECT_EQ(ack.status, 403u);
    EXPECT_THAT(gateway_.LcdsCalls(), IsEmpty());
}

TEST_F(PluginNotificationSourcesTest, AMessageStillQueuedWhenTheAccountChangesIsDropped)
{
    SignIn(false);
    LoadAndStart();
    // The message reaches the plugin with the sign-out and the next sign-in; its job runs after them.
    host_.PushLcdsMessage(kMessageClass, Message("srv-A", R"({"notifyReason":"NOT_YET_SEEDED"})"));
    host_.SetResource(kSession, Json(kSignOut));
    host_.SetResource(kSession, Json(kSignInB));
    ASSERT_TRUE(host_.RunUntilIdle());

    EXPECT_THAT(List(), IsEmpty());
    for (const std::vector<Listed>& list : PublishedLists()) {
        EXPECT_THAT(list, IsEmpty());
    }
    EXPECT_THAT(LogTexts(), Contains(HasSubstr("HandleLeaguesMessage: the message is not for the signed-in account.")));
}

// The sign-out comes while the plugin waits for the server on the first account's behalf: what
// the server then answers is theirs and is neither kept nor published, and nothing more is asked.
struct SignOutDuringAWait {
    const char* name;
    // A league change message starts the wait; otherwise the refresh of the first SeasonReward event.
    bool fromMessage;
    // How many of the calls (positions, leagues, signed positions) are answered inside their
    // request: the sign-out meets the wait of the call after them.
    size_t inlineAnswers;
    std::vector<std::string> methods;
};

void PrintTo(const SignOutDuringAWait& wait, std::ostream* out)
{
    *out << wait.name;
}

class SignOutDuringAWaitTest : public PluginNotificationSourcesTest,
                               public testing::WithParamInterface<SignOutDuringAWait> {
protected:
    void StartTheWaitAndSignOutDuringIt()
    {
        if (!GetParam().fromMessage) {
            // The refresh waits; the sign-out is next in line.
            host_.SetResource(kSeasonReward, Json("{}"));
            host_.SetResource(kSession, Json(kSignOut));
            return;
        }
        // The message's job runs in the round after its event; the sign-out comes in a round
        // nested in that job's first wait.
        host_.PushLcdsMessage(kMessageClass, Message("srv-A", R"({"notifyReason":"LEAGUE_DEMOTED"})"));
        ASSERT_TRUE(host_.RunRound());
        host_.PostTask([this]() { host_.PostTask([this]() { host_.SetResource(kSession, Json(kSignOut)); }); });
    }
};

TEST_P(SignOutDuringAWaitTest, LeavesNothingOfTheAnswer)
{
    SignIn(true);
    if (GetParam().fromMessage) {
        // A message's league change would also reload the signed positions.
        host_.SeedResource(kJwtEnabled, Json("true"));
    }
    const std::pair<const char*, const char*> answers[] = {
        {"leagues.getMyLeaguePositions", R"({"summonerLeagues":[{"queueType":"RANKED_SOLO_5x5","tier":"GOLD",
            "playerOrTeamId":"21","displayDecayWarning":true,"inactivityStatus":"INACTIVE","demotionWarning":1}]})"},
        {"leagues.getAllMyLeagues", R"({"summonerLeagues":[]})"},
        {"leagues.getMySignedLeaguePositions", R"({"summonerLeagues":[]})"},
    };
    for (size_t index = 0; index < std::size(answers); ++index) {
        TavHost::ServiceProxyScript script;
        script.payloadText = answers[index].second;
        script.delivery = index < GetParam().inlineAnswers ? TavHost::Delivery::Inline : TavHost::Delivery::AfterYields;
        script.yields = 3;
        server_.ScriptServiceProxy(answers[index].first, {script});
    }
    LoadAndStart();

    StartTheWaitAndSignOutDuringIt();
    ASSERT_TRUE(host_.RunUntilIdle());

    EXPECT_THAT(List(), IsEmpty());
    const std::vector<std::vector<Listed>> lists = PublishedLists();
    ASSERT_EQ(lists.size(), 1u) << "only the sign-out's list";
    EXPECT_THAT(lists[0], IsEmpty());
    EXPECT_THAT(EventsNamed(kSummonerLeaguesEvent), IsEmpty());
    std::vector<std::string> methods;
    for (const TavHost::ServiceProxyCall& call : gateway_.ServiceProxyCalls()) {
        methods.push_back(call.method);
    }
    EXPECT_EQ(methods, GetParam().methods);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, SignOutDuringAWaitTest,
    testing::Values(SignOutDuringAWait{"RefreshPositions", false, 0, {"getMyLeaguePositions"}},
                    SignOutDuringAWait{"MessagePositions", true, 0, {"getMyLeaguePositions"}},
                    SignOutDuringAWait{"MessageLeagues", true, 1, {"getMyLeaguePositions", "getAllMyLeagues"}},
                    SignOutDuringAWait{"MessageSignedPositions",
                                       true,
                                       2,
                                       {"getMyLeaguePositions", "getAllMyLeagues", "getMySignedLeaguePositions"}}),
    [](const testing::TestParamInfo<SignOutDuringAWait>& info) { return std::string(info.param.name); });

}  // namespace

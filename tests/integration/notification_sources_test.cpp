// League notifications made by the real plugin in the simulated host: from the login data packet,
// from messages the game server pushes, and held back while a game is played.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

TavHost::HostValue Message(const std::string& msgId, const std::string& param)
{
    return TavHost::HostValue::Structure({
        {"accountId", TavHost::HostValue::Unsigned(2100)},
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

}  // namespace

// How league notifications are made and what they say: the keys and titles of server messages,
// the reading of message params, the decay and demotion-shield notifications of league
// positions, and the plugin's login data packet and server message sources in the simulated host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/game_server.h"
#include "host/host_value.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "leagues/lcds_records.h"
#include "leagues/league_notification_params.h"
#include "leagues/league_notification_store.h"
#include "leagues/league_notification_texts.h"
#include "leagues/leagues_plugin.h"
#include "support/module_in_host.h"

namespace Vorn::Client::Leagues {
namespace {

using Api::LeagueNotificationResource;
using LCDS::LeaguesLcdsLeagueItemDTO;
using LCDS::LeaguesLcdsQueueType;
using LCDS::LeaguesLcdsSimpleMessage;
using testing::ElementsAre;

// Runs the parser on a fresh notification and returns a copy of the result, so the shared object
// may go away when the helper returns. The order of the params matters, because a later qualifying
// param writes over what an earlier one left.
LeagueNotificationResource Parsed(const std::vector<std::string>& params)
{
    SharedNotification notification = MakeSharedNotification();
    ParseLeagueNotificationItem(*notification, params);
    return *notification;
}

// Builds a server message with fixed account 2100. The store looks at the type first and turns
// only "leagues" messages into notifications. Each entry of params is a separate text that is
// expected to hold one JSON object.
LeaguesLcdsSimpleMessage Message(std::string type, std::vector<std::string> params, std::string msgId = "m-1")
{
    LeaguesLcdsSimpleMessage message;
    message.accountId = 2100;
    message.msgId = std::move(msgId);
    message.type = std::move(type);
    message.params = std::move(params);
    return message;
}

// Keeps the order of the list, so an ElementsAre check on the result pins the sequence of the
// notifications as well as their ids.
std::vector<uint64_t> Ids(const LeagueNotificationStore::NotificationList& list)
{
    std::vector<uint64_t> ids;
    for (const SharedNotification& notification : list) {
        ids.push_back(notification->id);
    }
    return ids;
}

// ---------------------------------------------------------------------------------------------
// Message keys and titles

TEST(NotificationTextsTest, MessageKeyFollowsTheReasonTheTierAndTheSeries)
{
    struct Case {
        const char* reason;
        const char* tier;
        const char* rank;
        uint64_t wins;
        bool decayWarning;
        const char* inactivity;
        const char* key;
    };
    // The largest unsigned value is what -1 turns into when it is stored as uint64_t. The singular
    // key belongs to exactly one win and the plain key to zero, so this value has to land on the
    // plural key like 3 does.
    constexpr uint64_t kNegativeWins = std::numeric_limits<uint64_t>::max();
    const Case cases[] = {
        {"LEAGUE_DEMOTED", "SILVER", "I", 0, false, "", "LEAGUES_MESSAGE_PROMOHELPER_LEAGUE_DEMOTED"},
        {"LEAGUE_DEMOTED", "GOLD", "I", 0, false, "", "LEAGUES_MESSAGE_LEAGUE_DEMOTED"},
        {"LEAGUE_DEMOTED", "PLATINUM", "IV", 0, false, "", "LEAGUES_MESSAGE_LEAGUE_DEMOTED"},
        {"MINISERIES_START", "GOLD", "I", 1, false, "", "LEAGUES_MESSAGE_MINISERIES_START"},
        {"MINISERIES_START", "GOLD", "II", 0, false, "", "LEAGUES_MESSAGE_MINISERIES_START"},
        {"MINISERIES_START", "GOLD", "II", 1, false, "", "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_START_SINGULAR"},
        {"MINISERIES_START", "GOLD", "II", 3, false, "", "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_START_PLURAL"},
        {"MINISERIES_START", "BRONZE", "V", kNegativeWins, false, "",
         "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_START_PLURAL"},
        {"MINISERIES_START", "DIAMOND", "II", 1, false, "", "LEAGUES_MESSAGE_MINISERIES_START"},
        {"LEAGUE_UPDATE_DECAY", "GOLD", "II", 0, false, "", "LEAGUES_SYSTEM_DECAY"},
        {"MINISERIES_LOST", "GOLD", "i", 0, false, "", "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_LOST"},
        {"MINISERIES_LOST", "gold", "II", 0, false, "", "LEAGUES_MESSAGE_MINISERIES_LOST"},
        {"MINISERIES_CANCEL", "GOLD", "II", 0, true, "INACTIVE", "LEAGUES_SYSTEM_SERIES_ENDED_DECAY"},
        {"MINISERIES_CANCEL", "GOLD", "II", 0, true, "WARNING", "LEAGUES_SYSTEM_SERIES_ENDED"},
        {"MINISERIES_CANCEL", "GOLD", "II", 0, false, "INACTIVE", "LEAGUES_SYSTEM_SERIES_ENDED"},
        {"LEAGUE_PROMOTED", "SILVER", "I", 0, false, "", "LEAGUES_MESSAGE_LEAGUE_PROMOTED"},
        {"", "SILVER", "I", 0, false, "", "LEAGUES_MESSAGE_"},
        // The server's reason is taken whole, placeholders and all.
        {"ODD_%1_%s", "SILVER", "I", 0, false, "", "LEAGUES_MESSAGE_ODD_%1_%s"},
    };
    for (const Case& test : cases) {
        // The fields are set directly instead of through a param, so the key function is tested
        // apart from the JSON reading and can be given win counts such as the wrapped -1.
        LeagueNotificationResource notification;
        notification.data.notifyReason = test.reason;
        notification.data.tier = test.tier;
        notification.data.rank = test.rank;
        notification.data.miniseriesWins = test.wins;
        notification.data.displayDecayWarning = test.decayWarning;
        notification.data.inactivityStatus = test.inactivity;
        EXPECT_EQ(GetNotificationMessageKey(notification), test.key)
            << test.reason << " " << test.tier << " " << test.rank << " " << test.wins;
    }
}

TEST(NotificationTextsTest, PromotionHelperTiersAreTheLowTiersAndGoldBelowRankOne)
{
    struct Case {
        const char* tier;
        const char* rank;
        bool helper;
    };
    // Tier and rank are compared exactly, including case. GOLD is excluded only for the rank "I",
    // so GOLD with "i" or with no rank still counts as a helper tier, while "bronze" matches no
    // tier and does not count.
    const Case cases[] = {
        {"BRONZE", "I", true},  {"SILVER", "I", true},     {"GOLD", "II", true}, {"GOLD", "V", true},
        {"GOLD", "I", false},   {"GOLD", "i", true},       {"GOLD", "", true},   {"PLATINUM", "V", false},
        {"bronze", "V", false}, {"CHALLENGER", "", false}, {"", "", false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(IsPromoHelperTier(test.tier, test.rank), test.helper) << test.tier << " " << test.rank;
    }
}

TEST(NotificationTextsTest, TitleFollowsTheReasonAndForAnEndedSeriesNamesTheQueue)
{
    struct Case {
        const char* param;
        const char* title;
    };
    // Started, lost and dodged series share one title, decay has its own, and reasons without a
    // rule, the empty one included, fall back to the general update title. For a cancelled series
    // the queue name is appended: RANKED_FLEX_SR becomes FLEXSR and gives ..._TITLE_FLEXSR. A
    // queue in lower case or a missing queue gives NONE.
    const Case cases[] = {
        {R"({"notifyReason":"MINISERIES_START"})", "LEAGUES_GENERAL_LEAGUE_MINISERIES_TITLE"},
        {R"({"notifyReason":"QUEUE_DODGE"})", "LEAGUES_GENERAL_LEAGUE_MINISERIES_TITLE"},
        {R"({"notifyReason":"MINISERIES_LOST"})", "LEAGUES_GENERAL_LEAGUE_MINISERIES_TITLE"},
        {R"({"notifyReason":"LEAGUE_UPDATE_DECAY"})", "LEAGUES_SYSTEM_DECAY_TITLE"},
        {R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"queueType":"RANKED_FLEX_SR"}})",
         "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_FLEXSR"},
        {R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"queueType":"RANKED_SOLO_5x5"}})",
         "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_SOLO5V5"},
        {R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"queueType":"RANKED_FLEX_TT"}})",
         "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_FLEXTT"},
        {R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"queueType":"ranked_flex_sr"}})",
         "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_NONE"},
        {R"({"notifyReason":"MINISERIES_CANCEL"})", "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_NONE"},
        {R"({"notifyReason":"LEAGUE_POINTS_UPDATE"})", "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE"},
        {R"({"notifyReason":"LEAGUE_DEMOTED"})", "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE"},
        {R"({"notifyReason":""})", "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE"},
    };
    for (const Case& test : cases) {
        // The title is checked through the parser because its queue part depends on the queue type
        // already having been read from the leagueItem of the same param.
        EXPECT_EQ(Parsed({test.param}).titleType, test.title) << test.param;
    }
}

TEST(NotificationTextsTest, QueueTypeNamesOfTheServerQueues)
{
    EXPECT_STREQ(QueueTypeName(LeaguesLcdsQueueType::RANKED_SOLO_5x5), "SOLO5V5");
    EXPECT_STREQ(QueueTypeName(LeaguesLcdsQueueType::RANKED_FLEX_SR), "FLEXSR");
    EXPECT_STREQ(QueueTypeName(LeaguesLcdsQueueType::RANKED_FLEX_TT), "FLEXTT");
    // A value-initialised enum holds zero, which stands for none of the three queues. The value 4
    // in the next check comes from a cast and must end in the same fallback, so a number without a
    // known name never yields an empty or null name.
    EXPECT_STREQ(QueueTypeName(LeaguesLcdsQueueType{}), "NONE");
    EXPECT_STREQ(QueueTypeName(static_cast<LeaguesLcdsQueueType>(4)), "NONE");
}

// ---------------------------------------------------------------------------------------------
// Reading message params

TEST(NotificationParamsTest, AParamFillsEveryMemberOfTheNotificationData)
{
    // Members sit on two levels: the reason, the points delta, the game id and the seeding games
    // at the top, and the standing inside leagueItem with the series nested once more. The game id
    // 9000000001 does not fit in 32 bits, so reading it through a narrower type would show.
    const LeagueNotificationResource n = Parsed({R"({
        "notifyReason": "MINISERIES_START", "leaguePointsDelta": -12, "gameId": 9000000001,
        "minGamesForSeeding": 3,
        "leagueItem": {
            "leaguePoints": 100, "playerOrTeamId": "21", "playerOrTeamName": "Ann",
            "leagueName": "Iron Wolves' 2", "queueType": "RANKED_FLEX_TT", "tier": "SILVER", "rank": "III",
            "previousDayLeaguePosition": 7, "wins": 40, "losses": 38, "lastPlayed": 1500000000000,
            "timeUntilDecay": 5, "inactivityStatus": "WARNING", "timeUntilInactivityStatusChanges": 86400000,
            "timeLastDecayMessageShown": 1400000000000,
            "miniSeries": {"progress": "WLN", "wins": 1, "timeLeftToPlayMillis": 77},
            "demotionWarning": 2, "seasonEndTier": "GOLD", "seasonEndRank": "IV", "seasonEndApexPosition": 12,
            "inactive": true, "totalPlayed": 78, "displayDecayWarning": true,
            "hotStreak": true, "veteran": false, "freshBlood": true
        }})"});
    const Api::LeagueNotificationItem& d = n.data;
    EXPECT_EQ(d.notifyReason, "MINISERIES_START");
    EXPECT_EQ(d.leaguePointsDelta, -12);
    EXPECT_EQ(d.gameId, 9000000001u);
    EXPECT_EQ(d.minGamesForSeeding, 3);
    EXPECT_EQ(d.points, 100);
    EXPECT_EQ(d.playerOrTeamId, "21");
    EXPECT_EQ(d.playerOrTeamName, "Ann");
    // The name loses its spaces, the apostrophe and the digit: "Iron Wolves' 2" is reduced to
    // "IronWolves".
    EXPECT_EQ(d.leagueName, "IronWolves");
    // Queue types are translated to their short names while reading, so the data holds FLEXTT and
    // not the server's RANKED_FLEX_TT. Tier and rank are kept as the server wrote them.
    EXPECT_EQ(d.queueType, "FLEXTT");
    EXPECT_EQ(d.tier, "SILVER");
    EXPECT_EQ(d.rank, "III");
    EXPECT_EQ(d.previousPosition, 7u);
    EXPECT_EQ(d.wins, 40u);
    EXPECT_EQ(d.losses, 38u);
    EXPECT_EQ(d.lastPlayed, 1500000000000u);
    EXPECT_EQ(d.timeUntilDecay, 5);
    EXPECT_EQ(d.inactivityStatus, "WARNING");
    EXPECT_EQ(d.timeUntilInactivityStatusChanges, 86400000u);
    EXPECT_EQ(d.timeLastDecayMessageShown, 1400000000000u);
    // Each letter of the progress text becomes one entry in the same order, so "WLN" gives a win,
    // a loss and an N.
    EXPECT_THAT(d.miniseriesResults, ElementsAre(Api::Miniseries::W, Api::Miniseries::L, Api::Miniseries::N));
    EXPECT_EQ(d.miniseriesWins, 1u);
    // Only system notifications carry the time left in the series.
    EXPECT_EQ(d.miniseriesTimeLeftToPlayMillis, 0u);
    EXPECT_EQ(d.demotionWarning, 2);
    EXPECT_EQ(d.seasonEndTier, "GOLD");
    EXPECT_EQ(d.seasonEndRank, "IV");
    EXPECT_EQ(d.seasonEndApexPosition, 12u);
    EXPECT_TRUE(d.inactive);
    EXPECT_EQ(d.totalPlayed, 78u);
    EXPECT_TRUE(d.displayDecayWarning);
    // An emblem is listed only when its flag is true. The veteran flag is present but false, so it
    // leaves no entry between the other two.
    EXPECT_THAT(d.emblems, ElementsAre(Api::LeagueEmblem::HOTSTREAK, Api::LeagueEmblem::FRESHBLOOD));

    // The key depends on data from the same param: SILVER is a helper tier and the series has one
    // win, hence the singular form. It can therefore only be worked out after the league item and
    // the series have been read.
    EXPECT_EQ(n.type, "LEAGUES_MESSAGE_PROMOHELPER_MINISERIES_START_SINGULAR");
    EXPECT_EQ(n.titleType, "LEAGUES_GENERAL_LEAGUE_MINISERIES_TITLE");
    EXPECT_EQ(n.severity, Api::Severity::ALERT);
    // Parsing leaves the priority at zero. The store raises it later for the messages that get an
    // extra entry, so a non-zero value here would mix up the two steps.
    EXPECT_EQ(n.priority, 0u);
    EXPECT_FALSE(n.acknowledgedByPlayer);
}

TEST(NotificationParamsTest, APromotionInGoldIsAPlainMessageWithTheLeagueNameCleaned)
{
    const LeagueNotificationResource n = Parsed({R"({"notifyReason":"LEAGUE_PROMOTED","leagueItem":{
        "tier":"GOLD","rank":"II","queueType":"RANKED_SOLO_5x5","leagueName":"Iron's Wolves"}})"});
    EXPECT_EQ(n.type, "LEAGUES_MESSAGE_LEAGUE_PROMOTED");
    EXPECT_EQ(n.titleType, "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE");
    EXPECT_EQ(n.data.queueType, "SOLO5V5");
    EXPECT_EQ(n.data.leagueName, "IronsWolves");
    // A param without minGamesForSeeding leaves the initial -1 in place, which keeps "not told"
    // apart from a server value of 0.
    EXPECT_EQ(n.data.minGamesForSeeding, -1);
}

TEST(NotificationParamsTest, ThirtyTwoBitMembersKeepTheirLowBitsWithTheirSign)
{
    // The values are picked around the 32-bit limits. 4294967295 is 2^32 - 1, whose low 32 bits
    // are all ones, so it reads as -1; 4294967298 is 2^32 + 2 and reads as 2; 4294967297 reads as
    // 1. 2147483648 is 2^31, only the sign bit, and so becomes the smallest int32_t.
    const LeagueNotificationResource n = Parsed({R"({"notifyReason":"LEAGUE_POINTS_UPDATE",
        "leaguePointsDelta": 4294967295, "minGamesForSeeding": 4294967298,
        "leagueItem": {"leaguePoints": -5, "previousDayLeaguePosition": -1, "timeUntilDecay": 2147483648,
                       "demotionWarning": 4294967297, "miniSeries": {"progress": "W", "wins": -2}}})"});
    EXPECT_EQ(n.data.leaguePointsDelta, -1);
    EXPECT_EQ(n.data.minGamesForSeeding, 2);
    EXPECT_EQ(n.data.points, -5);
    // This member is 64 bits wide and unsigned, so -1 is not cut down but wraps to 2^64 - 1. The
    // wins of the series below wrap the same way, from -2 to 2^64 - 2.
    EXPECT_EQ(n.data.previousPosition, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(n.data.timeUntilDecay, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(n.data.demotionWarning, 1);
    EXPECT_EQ(n.data.miniseriesWins, static_cast<uint64_t>(-2));
}

TEST(NotificationParamsTest, MembersOfAnotherKindReadAsEmptyZeroOrFalse)
{
    // No value is converted between JSON kinds. The text "12" does not become the number 12, the
    // number 1 does not become true, the text "true" does not set a flag, and an array holding
    // "GOLD" is not unwrapped to its only element.
    const LeagueNotificationResource n = Parsed({R"({"notifyReason":7, "gameId":"12",
        "leagueItem": {"playerOrTeamName": 5, "wins": "3", "inactive": 1, "displayDecayWarning": "true",
                       "tier": ["GOLD"], "hotStreak": "yes", "miniSeries": "WWL"}})"});
    EXPECT_EQ(n.data.notifyReason, "");
    EXPECT_EQ(n.data.gameId, 0u);
    EXPECT_EQ(n.data.playerOrTeamName, "");
    EXPECT_EQ(n.data.wins, 0u);
    EXPECT_FALSE(n.data.inactive);
    EXPECT_FALSE(n.data.displayDecayWarning);
    EXPECT_EQ(n.data.tier, "");
    EXPECT_TRUE(n.data.emblems.empty());
    // The series here is a text instead of an object. Its letters look like a valid progress but
    // must not be taken for one.
    EXPECT_TRUE(n.data.miniseriesResults.empty());
    // A reason that is no text still makes it a message notification, of the empty reason.
    EXPECT_EQ(n.type, "LEAGUES_MESSAGE_");
    EXPECT_EQ(n.titleType, "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE");
}

TEST(NotificationParamsTest, OnlyObjectsWithAReasonCountAndLaterOnesOverwrite)
{
    // The values checked below come from two of these params: the SILVER demotion and the DIAMOND
    // lost series after it. The text in between is a JSON string that merely contains an object,
    // and the texts that are not JSON must not stop the reading of those that follow.
    const LeagueNotificationResource n = Parsed({
        "not json",
        R"(["notifyReason"])",
        R"({"leagueItem":{"tier":"PLATINUM"}})",
        R"({"notifyReason":"LEAGUE_DEMOTED","minGamesForSeeding":4,"leagueItem":{"tier":"SILVER","wins":9}})",
        R"("{\"notifyReason\":\"QUEUE_DODGE\"}")",
        R"({"notifyReason":"MINISERIES_LOST","leagueItem":{"tier":"DIAMOND"}})",
        "",
    });
    // The reason, the tier and both texts derived from them follow the last qualifying object, so
    // DIAMOND gives the plain key although the earlier SILVER would have called for the helper
    // one.
    EXPECT_EQ(n.data.notifyReason, "MINISERIES_LOST");
    EXPECT_EQ(n.data.tier, "DIAMOND");
    // Read again from the later object, where it is missing.
    EXPECT_EQ(n.data.wins, 0u);
    // Kept: the later object does not carry it.
    EXPECT_EQ(n.data.minGamesForSeeding, 4);
    EXPECT_EQ(n.type, "LEAGUES_MESSAGE_MINISERIES_LOST");
    EXPECT_EQ(n.titleType, "LEAGUES_GENERAL_LEAGUE_MINISERIES_TITLE");
}

TEST(NotificationParamsTest, WithoutAQualifyingParamTheNotificationKeepsItsDefaults)
{
    // All three texts are valid JSON but none qualifies: an empty object, an object whose member
    // is called reason instead of notifyReason, and a bare number.
    const LeagueNotificationResource n = Parsed({"{}", R"({"reason":"LEAGUE_DEMOTED"})", "12"});
    // The empty type tells this case apart from a param whose notifyReason is present but is no
    // text, which gives "LEAGUES_MESSAGE_".
    EXPECT_EQ(n.type, "");
    EXPECT_EQ(n.titleType, "");
    EXPECT_EQ(n.data.minGamesForSeeding, -1);
    EXPECT_EQ(n.severity, Api::Severity::ALERT);
}

TEST(NotificationParamsTest, ASeriesWhoseProgressIsNullLeavesTheSeriesEmpty)
{
    // The progress is the four-letter text "null", not a JSON null. It has to be recognised as a
    // series that does not exist, or its letters would be read as results.
    const LeagueNotificationResource n =
        Parsed({R"({"notifyReason":"MINISERIES_START","leagueItem":{"tier":"GOLD","rank":"II",
            "miniSeries":{"progress":"null","wins":2}}})"});
    EXPECT_TRUE(n.data.miniseriesResults.empty());
    // The two wins are dropped together with the progress. This also decides the key: GOLD II with
    // two wins would get the plural helper key, but with zero wins it gets the plain one.
    EXPECT_EQ(n.data.miniseriesWins, 0u);
    EXPECT_EQ(n.type, "LEAGUES_MESSAGE_MINISERIES_START");
}

TEST(NotificationParamsTest, LeagueChangeMessagesNameAChangeOfStandingAsTheirReason)
{
    struct Case {
        const char* type;
        std::vector<std::string> params;
        bool change;
    };
    // Both the message type and the reason must match exactly, so "Leagues" and "league_promoted"
    // do not count, nor does a reason wrapped in an array. The row with three params shows that
    // the search goes on past a broken text and past a reason that changes nothing, until
    // QUEUE_DODGE makes the message a change.
    const Case cases[] = {
        {"leagues", {R"({"notifyReason":"LEAGUE_POINTS_UPDATE"})"}, true},
        {"leagues", {R"({"notifyReason":"LEAGUE_PROMOTED"})"}, true},
        {"leagues", {R"({"notifyReason":"LEAGUE_DEMOTED"})"}, true},
        {"leagues", {R"({"notifyReason":"LEAGUE_UPDATE_DECAY"})"}, true},
        {"leagues", {R"({"notifyReason":"MINISERIES_START"})"}, true},
        {"leagues", {R"({"notifyReason":"MINISERIES_LOST"})"}, true},
        {"leagues", {R"({"notifyReason":"MINISERIES_CANCEL"})"}, true},
        {"leagues", {R"({"notifyReason":"QUEUE_DODGE"})"}, true},
        {"leagues", {R"({"notifyReason":"NOT_YET_SEEDED"})"}, false},
        {"leagues", {R"({"notifyReason":"league_promoted"})"}, false},
        {"leagues", {R"({"notifyReason":["LEAGUE_PROMOTED"]})"}, false},
        {"leagues", {"broken {", R"({"notifyReason":"NOT_YET_SEEDED"})", R"({"notifyReason":"QUEUE_DODGE"})"}, true},
        {"leagues", {}, false},
        {"Leagues", {R"({"notifyReason":"LEAGUE_PROMOTED"})"}, false},
        {"champions", {R"({"notifyReason":"LEAGUE_PROMOTED"})"}, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(IsLeagueChangeMessage(Message(test.type, test.params)), test.change)
            << test.type << " " << testing::PrintToString(test.params);
    }
}

// ---------------------------------------------------------------------------------------------
// Server messages in the store

TEST(MessageNotificationTest, AMessageOfAnotherTypeMakesNothingAndTakesNoId)
{
    LeagueNotificationStore store;
    EXPECT_FALSE(store.AddMessageNotification(Message("champions", {R"({"notifyReason":"LEAGUE_PROMOTED"})"})));
    // Ids start at 0, so a next id of 0 means that the refused message has not used one up. Later
    // tests count on ids without gaps from refused messages.
    EXPECT_EQ(store.PeekNextId(), 0u);
    EXPECT_TRUE(store.GetNotificationList().empty());
}

TEST(MessageNotificationTest, AMessageNotificationCarriesTheMessageIdAndIsMappedUnderItsId)
{
    LeagueNotificationStore store;
    ASSERT_TRUE(store.AddMessageNotification(
        Message("leagues", {R"({"notifyReason":"LEAGUE_PROMOTED","leagueItem":{"tier":"GOLD"}})"}, "m-7")));
    // The lookup goes by the notification's own id, which is 0 for the first one made in a store,
    // and not by the server's message id "m-7".
    const SharedNotification notification = store.FindMessageNotification(0);
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->msgId, "m-7");
    EXPECT_EQ(notification->type, "LEAGUES_MESSAGE_LEAGUE_PROMOTED");
    EXPECT_EQ(notification->priority, 0u);
    // A promotion has no second entry. Only an ended series and a demotion by decay lead to an
    // extra in these tests.
    EXPECT_TRUE(store.GetMessageExtras().empty());
    EXPECT_EQ(store.PeekNextId(), 1u);
}

TEST(MessageNotificationTest, AMessageWithoutAnyObjectStillMakesANotification)
{
    LeagueNotificationStore store;
    // Acceptance depends on the type of the message and not on its content. The parser finds no
    // object here and leaves both texts empty, yet the call succeeds and the notification is
    // listed.
    ASSERT_TRUE(store.AddMessageNotification(Message("leagues", {"plain words"})));
    const std::vector<LeagueNotificationResource> list = store.GetNotificationList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, "");
    EXPECT_EQ(list[0].titleType, "");
}

TEST(MessageNotificationTest, AnEndedSeriesIsListedTwiceAsOneNotificationOutsideBronze)
{
    LeagueNotificationStore store;
    ASSERT_TRUE(store.AddMessageNotification(Message(
        "leagues",
        {R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"tier":"SILVER","queueType":"RANKED_FLEX_SR"}})"})));
    const SharedNotification notification = store.FindMessageNotification(0);
    ASSERT_NE(notification, nullptr);
    ASSERT_EQ(store.GetMessageExtras().size(), 1u);
    // The extra is the same shared object and not a copy. The raised priority is thus seen through
    // both entries, and no second id is needed. Replacing it with a copy would break the equal ids
    // that the list is checked for below.
    EXPECT_EQ(store.GetMessageExtras()[0], notification);
    EXPECT_EQ(notification->priority, 1100u);
    EXPECT_EQ(notification->titleType, "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_FLEXSR");
    // The param has no decay warning and no inactivity status, so the key is the plain
    // ended-series one and not the decay variant.
    EXPECT_EQ(notification->type, "LEAGUES_SYSTEM_SERIES_ENDED");
    EXPECT_EQ(store.PeekNextId(), 1u);

    const std::vector<LeagueNotificationResource> list = store.GetNotificationList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, list[1].id);
    EXPECT_EQ(list[1].priority, 1100u);

    // A second store gives the Bronze case an empty list of its own. Tier is the only difference
    // from the message above, and it removes both the extra entry and the priority of 1100.
    LeagueNotificationStore bronze;
    ASSERT_TRUE(bronze.AddMessageNotification(Message(
        "leagues",
        {R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"tier":"BRONZE","queueType":"RANKED_FLEX_SR"}})"})));
    ASSERT_EQ(bronze.GetNotificationList().size(), 1u);
    EXPECT_EQ(bronze.GetNotificationList()[0].priority, 0u);
}

TEST(MessageNotificationTest, ADemotionByDecayGetsACopyWithTheNextIdAndTheSameMessageId)
{
    LeagueNotificationStore store;
    ASSERT_TRUE(store.AddMessageNotification(
        Message("leagues", {R"({"notifyReason":"LEAGUE_DEMOTED","leagueItem":{"tier":"GOLD","rank":"I",
                    "inactivityStatus":"INACTIVE","displayDecayWarning":true,"playerOrTeamName":"Ann"}})"},
                "m-9")));
    // The message itself must stay as it was parsed. Unlike the extra of an ended series, the
    // extra of a demotion gets a type, title and priority of its own, which would overwrite the
    // message's if both were one object.
    const SharedNotification message = store.FindMessageNotification(0);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->priority, 0u);
    EXPECT_EQ(message->type, "LEAGUES_MESSAGE_LEAGUE_DEMOTED");

    ASSERT_EQ(store.GetMessageExtras().size(), 1u);
    const SharedNotification& copy = store.GetMessageExtras()[0];
    EXPECT_NE(copy, message);
    // The message takes id 0 and the copy id 1, so the next free id is 2. The server's message id
    // stays the same on both, which is how the two can be traced back to one message.
    EXPECT_EQ(copy->id, 1u);
    EXPECT_EQ(copy->msgId, "m-9");
    EXPECT_EQ(copy->priority, 1200u);
    EXPECT_EQ(copy->type, "LEAGUES_SYSTEM_DECAY_DEMOTION");
    EXPECT_EQ(copy->titleType, "LEAGUES_SYSTEM_DECAY_TITLE");
    EXPECT_EQ(copy->severity, Api::Severity::ALERT);
    EXPECT_EQ(copy->data.playerOrTeamName, "Ann");
    EXPECT_EQ(store.PeekNextId(), 2u);
}

TEST(MessageNotificationTest, ADemotionWithoutDecayOrInBronzeGetsNoExtra)
{
    // Each param misses one of the conditions for the extra: the first has no decay warning flag,
    // the second has the status WARNING instead of INACTIVE, and the third is in Bronze.
    const char* params[] = {
        R"({"notifyReason":"LEAGUE_DEMOTED","leagueItem":{"tier":"GOLD","inactivityStatus":"INACTIVE"}})",
        R"({"notifyReason":"LEAGUE_DEMOTED","leagueItem":{"tier":"GOLD","inactivityStatus":"WARNING",
            "displayDecayWarning":true}})",
        R"({"notifyReason":"LEAGUE_DEMOTED","leagueItem":{"tier":"BRONZE","inactivityStatus":"INACTIVE",
            "displayDecayWarning":true}})",
    };
    for (const char* param : params) {
        LeagueNotificationStore store;
        ASSERT_TRUE(store.AddMessageNotification(Message("leagues", {param})));
        EXPECT_TRUE(store.GetMessageExtras().empty()) << param;
        // Just the message has taken an id. A copy that was made and then thrown away would leave
        // the counter at 2.
        EXPECT_EQ(store.PeekNextId(), 1u) << param;
    }
}

TEST(MessageNotificationTest, WhileHeldBackAMessageAndItsExtraWaitOutOfTheList)
{
    LeagueNotificationStore store;
    store.SetNotificationsAllowed(false);
    // The call still reports success while notifications are held back. Being held back changes
    // where the entries go, not whether they are made.
    ASSERT_TRUE(store.AddMessageNotification(
        Message("leagues", {R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"tier":"GOLD"}})"})));
    EXPECT_TRUE(store.GetNotificationList().empty());
    // The message and its extra wait in separate lists. Both show id 0 because the extra of an
    // ended series is the same object as the message.
    EXPECT_THAT(Ids(store.GetHeldBackMessages()), ElementsAre(0u));
    EXPECT_THAT(Ids(store.GetPendingMessageExtras()), ElementsAre(0u));

    ASSERT_TRUE(store.SetNotificationsAllowed(true));
    // Allowing notifications again brings both waiting entries into the list, which grows from
    // zero to two although there is only one notification object.
    EXPECT_EQ(store.GetNotificationList().size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// League positions

LeaguesLcdsLeagueItemDTO Position(const char* inactivity, const char* progress, bool decayWarning = true,
                                  LCDS::LeaguesLcdsLeagueTier tier = LCDS::LeaguesLcdsLeagueTier::GOLD)
{
    LeaguesLcdsLeagueItemDTO position;
    position.playerOrTeamId = "21";
    position.playerOrTeamName = "Ann";
    position.queueType = LeaguesLcdsQueueType::RANKED_FLEX_SR;
    position.tier = tier;
    position.displayDecayWarning = decayWarning;
    position.inactivityStatus = inactivity;
    position.miniSeries.progress = progress;
    // One hour in milliseconds. Parsed messages do not carry this time, so a test can tell by it
    // that the value came from a position.
    position.miniSeries.timeLeftToPlayMillis = 3600000;
    position.timeUntilInactivityStatusChanges = 86400000;
    return position;
}

TEST(PositionNotificationTest, TheFirstDecayRuleThatHoldsMakesTheNotification)
{
    struct Case {
        const char* inactivity;
        const char* progress;
        const char* type;
        const char* title;
        uint64_t priority;
    };
    // The rows fix the order in which the rules are tried. INACTIVE wins over a running series,
    // and a running series wins over WARNING: "WARNING" with "WL" gives the series type at 1400,
    // and the same status without a series gives DECAY_SOON at 1500. A series alone is enough for
    // the second rule, even with an empty status.
    const Case cases[] = {
        {"INACTIVE", "WL", "LEAGUES_SYSTEM_DECAY", "LEAGUES_SYSTEM_DECAY_TITLE", 1300},
        {"WARNING", "WL", "LEAGUES_SYSTEM_SERIES_INACTIVITY", "LEAGUES_SYSTEM_SERIES_INACTIVITY_TITLE", 1400},
        {"", "N", "LEAGUES_SYSTEM_SERIES_INACTIVITY", "LEAGUES_SYSTEM_SERIES_INACTIVITY_TITLE", 1400},
        {"WARNING", "", "LEAGUES_SYSTEM_DECAY_SOON", "LEAGUES_SYSTEM_DECAY_SOON_TITLE", 1500},
        {"GRACE", "", "LEAGUES_SYSTEM_DECAY_IMMINENT", "LEAGUES_SYSTEM_DECAY_IMMINENT_TITLE", 1600},
    };
    for (const Case& test : cases) {
        // A fresh store for each row starts the ids over, which is why each notification can be
        // expected to have id 0.
        LeagueNotificationStore store;
        store.UpdateDecayNotifications({Position(test.inactivity, test.progress)});
        ASSERT_EQ(store.GetSystemNotifications().size(), 1u) << test.inactivity << " " << test.progress;
        const LeagueNotificationResource& n = *store.GetSystemNotifications()[0];
        EXPECT_EQ(n.type, test.type);
        EXPECT_EQ(n.titleType, test.title);
        EXPECT_EQ(n.priority, test.priority);
        EXPECT_EQ(n.severity, Api::Severity::ALERT);
        EXPECT_EQ(n.id, 0u);
    }
}

TEST(PositionNotificationTest, ADecayNotificationCarriesThePositionsQueueNameAndTimes)
{
    LeagueNotificationStore store;
    store.UpdateDecayNotifications({Position("GRACE", "")});
    ASSERT_EQ(store.GetSystemNotifications().size(), 1u);
    const LeagueNotificationResource& n = *store.GetSystemNotifications()[0];
    EXPECT_EQ(n.data.queueType, "FLEXSR");
    EXPECT_EQ(n.data.playerOrTeamName, "Ann");
    EXPECT_EQ(n.data.inactivityStatus, "GRACE");
    EXPECT_EQ(n.data.timeUntilInactivityStatusChanges, 86400000u);
    EXPECT_EQ(n.data.miniseriesTimeLeftToPlayMillis, 3600000u);
    // The position has the id "21", but a decay notification does not take it over. The shield
    // notifications do, so the two kinds are filled by different rules.
    EXPECT_EQ(n.data.playerOrTeamId, "");
    EXPECT_EQ(n.data.minGamesForSeeding, -1);
    EXPECT_EQ(n.msgId, "");
    EXPECT_FALSE(n.acknowledgedByPlayer);
}

TEST(PositionNotificationTest, PositionsWithoutADecayRuleTakeNoIdInTheDecayPass)
{
    LeagueNotificationStore store;
    // The first position lacks the warning flag, the second is in Bronze, the third has a status
    // without a rule, and the fourth fails only by its lower case. The last one alone qualifies
    // and gets id 0, so the four before it have used no ids.
    store.UpdateDecayNotifications({
        Position("INACTIVE", "", false),
        Position("INACTIVE", "", true, LCDS::LeaguesLcdsLeagueTier::BRONZE),
        Position("ACTIVE", ""),
        Position("warning", ""),
        Position("WARNING", ""),
    });
    // Five shield candidates follow the one decay notification.
    EXPECT_THAT(Ids(store.GetSystemNotifications()), ElementsAre(0u));
    EXPECT_EQ(store.GetSystemNotifications()[0]->type, "LEAGUES_SYSTEM_DECAY_SOON");
    // One id for the decay notification and five for the shield candidates, one per position, make
    // 6. Updating the decay notifications thus includes the shield pass, and it runs second.
    EXPECT_EQ(store.PeekNextId(), 6u);
}

TEST(PositionNotificationTest, OnlyShieldLevelsOneAndTwoAreKeptThoughEveryPositionTakesAnId)
{
    LeagueNotificationStore store;
    // Four equal positions that differ afterwards only in shield level and queue. The decay flag
    // is off, so ids and entries can only come from the shields.
    std::vector<LeaguesLcdsLeagueItemDTO> positions(4, Position("", "", false));
    positions[0].demotionWarning = 0;
    positions[1].demotionWarning = 1;
    positions[1].playerOrTeamId = "21";
    positions[1].queueType = LeaguesLcdsQueueType::RANKED_SOLO_5x5;
    positions[2].demotionWarning = 3;
    positions[3].demotionWarning = 2;
    positions[3].queueType = LeaguesLcdsQueueType::RANKED_FLEX_TT;
    store.UpdatePositionNotifications(positions);

    // The positions take ids 0 to 3 in their order. Levels 0 and 3 are dropped after taking one,
    // which leaves 1 and 3 in the list and 4 as the next id. Taking ids only for kept shields
    // would give 0 and 1.
    ASSERT_THAT(Ids(store.GetPositionNotifications()), ElementsAre(1u, 3u));
    const LeagueNotificationResource& level1 = *store.GetPositionNotifications()[0];
    EXPECT_EQ(level1.type, "LEAGUES_SYSTEM_DEMOTION_SHIELD_LEVEL_1_WARNING");
    EXPECT_EQ(level1.titleType, "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE");
    EXPECT_EQ(level1.priority, 2100u);
    EXPECT_EQ(level1.severity, Api::Severity::WARNING);
    EXPECT_EQ(level1.data.playerOrTeamId, "21");
    EXPECT_EQ(level1.data.queueType, "SOLO5V5");
    // The level is told by the type alone; the member in the data stays at 0 although the position
    // had 1. A reader of the notification must not look for the level there.
    EXPECT_EQ(level1.data.demotionWarning, 0);

    const LeagueNotificationResource& level2 = *store.GetPositionNotifications()[1];
    EXPECT_EQ(level2.type, "LEAGUES_SYSTEM_DEMOTION_SHIELD_LEVEL_2_WARNING");
    EXPECT_EQ(level2.priority, 1800u);
    // The level changes the severity and the priority together: level 1 is a WARNING with 2100,
    // level 2 an ALERT with 1800.
    EXPECT_EQ(level2.severity, Api::Severity::ALERT);
    EXPECT_EQ(level2.data.queueType, "FLEXTT");
    EXPECT_EQ(store.PeekNextId(), 4u);
}

TEST(PositionNotificationTest, ABronzePositionGetsNoDecayNotificationButCanGetAShield)
{
    LeagueNotificationStore store;
    LeaguesLcdsLeagueItemDTO position = Position("INACTIVE", "", true, LCDS::LeaguesLcdsLeagueTier::BRONZE);
    position.demotionWarning = 1;
    store.UpdateDecayNotifications({position});
    EXPECT_TRUE(store.GetSystemNotifications().empty());
    // The shield gets id 0 because the decay pass before it made nothing for the Bronze position.
    // The tier bars decay notifications only.
    EXPECT_THAT(Ids(store.GetPositionNotifications()), ElementsAre(0u));
}

TEST(PositionNotificationTest, ADecayRebuildReplacesBothListsEvenWithoutPositions)
{
    LeagueNotificationStore store;
    LeaguesLcdsLeagueItemDTO position = Position("INACTIVE", "");
    position.demotionWarning = 2;
    store.UpdateDecayNotifications({position});
    ASSERT_EQ(store.GetSystemNotifications().size(), 1u);
    ASSERT_EQ(store.GetPositionNotifications().size(), 1u);

    // An empty vector of positions is a valid rebuild and not a call to be skipped. Returning
    // early on it would leave notifications of positions that are gone.
    store.UpdateDecayNotifications({});
    EXPECT_TRUE(store.GetSystemNotifications().empty());
    EXPECT_TRUE(store.GetPositionNotifications().empty());
}

TEST(PositionNotificationTest, ARebuildWhileHeldBackGoesToThePendingLists)
{
    LeagueNotificationStore store;
    LeaguesLcdsLeagueItemDTO position = Position("INACTIVE", "");
    position.demotionWarning = 1;
    store.UpdateDecayNotifications({position});
    store.SetNotificationsAllowed(false);
    store.UpdateDecayNotifications({position});

    // The first rebuild uses ids 0 and 1, the one while held back 2 and 3. The shown lists keep
    // the old entries, and the new ones wait beside them instead of replacing them right away.
    EXPECT_THAT(Ids(store.GetSystemNotifications()), ElementsAre(0u));
    EXPECT_THAT(Ids(store.GetPositionNotifications()), ElementsAre(1u));
    EXPECT_THAT(Ids(store.GetPendingSystemNotifications()), ElementsAre(2u));
    EXPECT_THAT(Ids(store.GetPendingPositionNotifications()), ElementsAre(3u));
}

// ---------------------------------------------------------------------------------------------
// The plugin's sources in the simulated host

using Testing::HostJson;

constexpr char kSession[] = "/yev-login/v1/session";
constexpr char kDataPacket[] = "/yev-login/v1/login-data-packet";
constexpr char kServiceEnabled[] = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
constexpr char kGameflow[] = "/yev-gameflow/v1/session";
constexpr char kMessageClass[] = "com.vornworks.platform.messaging.persistence.SimpleDialogMessage";
// The scripted answer is looked up by service and method joined with a dot. The recorded call has
// them apart, as destination and method.
constexpr char kAcknowledgeKey[] = "clientFacadeService.callPersistenceMessaging";
constexpr char kNotificationEvent[] = "OnJsonApiEvent_yev-leagues_v2_notifications";
// Event names replace the slashes of the resource path with underscores and keep the hyphens. The
// id of the summoner is not part of the name; it appears only in the uri inside the event.
constexpr char kSummonerLeaguesEvent[] = "OnJsonApiEvent_yev-leagues_v1_summoner-leagues";

// Set by the loader when the session loads the plugin, so it may be used only after Start has
// succeeded. The tests reach the notification store through it and do not delete it.
LeaguesPlugin* plugin = nullptr;

void* LoadLeagues(PluginInitRecord* record)
{
    plugin = CreateLeaguesPlugin(record, "yev-leagues");
    return plugin;
}

// The host-side counterpart of Message: the same four members, but as a structure that the
// simulated host can push. The params become a collection of strings, each still holding its JSON
// as text that the plugin has to parse.
TavHost::HostValue MessageBody(const std::string& type, const std::vector<std::string>& params,
                               const std::string& msgId, uint64_t accountId = 2100)
{
    std::vector<TavHost::HostValue> texts;
    for (const std::string& param : params) {
        texts.push_back(TavHost::HostValue::String(param));
    }
    return TavHost::HostValue::Structure({
        {"accountId", TavHost::HostValue::Unsigned(accountId)},
        {"msgId", TavHost::HostValue::String(msgId)},
        {"type", TavHost::HostValue::String(type)},
        {"params", TavHost::HostValue::Collection(std::move(texts))},
    });
}

// Runs the whole plugin against a simulated host, game server and login gateway. A test first
// scripts the server's answers, then calls Start, and then changes resources or pushes messages.
// The results are read from sent events, recorded calls, log lines and the plugin's store.
class NotificationSourcesTest : public testing::Test {
protected:
    void TearDown() override
    {
        // A test whose Start failed has no running session to shut down. The host's errors are
        // checked after the shutdown, so errors raised while shutting down fail the test as well.
        if (started_) {
            EXPECT_TRUE(session_.Shutdown());
        }
        EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
    }

    void Start(bool serviceEnabled)
    {
        // The session and the service flag are in place before the plugin is loaded, so it finds
        // them from the start. The summoner id 21 given here returns in the uri of the summoner
        // leagues event.
        host_.SeedResource(kSession, HostJson(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        host_.SeedResource(kServiceEnabled, HostJson(serviceEnabled ? "true" : "false"));
        // A fatal failure leaves only the function it happens in. This check keeps started_ false
        // after a failed load, and the tests wrap Start in the same macro to stop as well.
        ASSERT_NO_FATAL_FAILURE(Testing::LoadAndStart(session_));
        started_ = true;
    }

    void Set(const char* path, std::string_view json)
    {
        host_.SetResource(path, HostJson(json));
        // The host delivers its work in steps, so the change has taken effect only once the host
        // is idle. Without the wait, the expectations after the call could look at the state from
        // before it.
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    void Push(const TavHost::HostValue& body)
    {
        // The message class must be the one given here for the body to arrive as a persisted
        // dialog message. Whether it concerns leagues is decided afterwards by the type inside the
        // body.
        host_.PushLcdsMessage(kMessageClass, body);
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    void ScriptAnswer(const std::string& key, const std::string& payload)
    {
        TavHost::ServiceProxyScript script;
        script.payloadText = payload;
        server_.ScriptServiceProxy(key, {script});
    }

    void ScriptFailure(const std::string& key, const std::string& error)
    {
        TavHost::ServiceProxyScript script;
        script.error = error;
        server_.ScriptServiceProxy(key, {script});
    }

    // Counts over the whole run, including events sent during the start. A test with possible
    // earlier events has to take the count before its step and compare with it.
    size_t EventsNamed(const char* name) const
    {
        return static_cast<size_t>(
            std::count_if(host_.SentEvents().begin(), host_.SentEvents().end(),
                          [name](const TavHost::SentEvent& event) { return event.name == name; }));
    }

    std::vector<std::string> ServiceProxyMethods() const
    {
        std::vector<std::string> methods;
        for (const TavHost::ServiceProxyCall& call : gateway_.ServiceProxyCalls()) {
            methods.push_back(call.method);
        }
        return methods;
    }

    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const TavHost::LogLine& line : host_.LogLines()) {
            texts.push_back(line.text);
        }
        return texts;
    }

    // Sorted, so that the tests do not depend on the order of the list. Equal ids are kept: a
    // notification listed twice shows up twice.
    std::vector<uint64_t> ListedIds() const
    {
        std::vector<uint64_t> ids;
        for (const LeagueNotificationResource& notification : plugin->GetNotifications().GetNotificationList()) {
            ids.push_back(notification.id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    TavHost::PluginHost host_;
    TavHost::GameServer server_;
    // The gateway and the session refer to the members declared above them. Members are
    // constructed in this order and destroyed in reverse, so moving the host or the server below
    // these two would leave them with references to objects that do not yet exist.
    TavHost::LoginGateway gateway_{host_, server_};
    TavHost::PluginSession session_{host_, &LoadLeagues, "tav-be-yev-leagues"};
    bool started_ = false;
};

// One message of a login data packet: its type and its one param, a JSON text.
struct PacketMessage {
    const char* type;
    const char* param;
};

// The packet's messages get the ids "p-0", "p-1", ... and the accounts 3000, 3001, ...
std::string PacketJson(const std::vector<PacketMessage>& messages)
{
    std::string json = R"({"simpleMessages":[)";
    for (size_t index = 0; index < messages.size(); ++index) {
        std::string escaped;
        for (const char* c = messages[index].param; *c != '\0'; ++c) {
            // The param is itself JSON and is put inside a JSON string, so its quotes and
            // backslashes need a backslash: {"a":1} is written as {\"a\":1}. Other characters are
            // copied unchanged, so a param must not contain line breaks or other control
            // characters.
            if (*c == '"' || *c == '\\') {
                escaped += '\\';
            }
            escaped += *c;
        }
        json += (index == 0 ? "" : ",");
        // The index counts all messages of the packet, whatever their type. The third one has
        // msgId "p-2" and account 3002 even if the second is of another type.
        json += R"({"accountId":)" + std::to_string(3000 + index) + R"(,"msgId":"p-)" + std::to_string(index) +
                R"(","type":")" + messages[index].type + R"(","params":[")" + escaped + R"("]})";
    }
    return json + "]}";
}

TEST_F(NotificationSourcesTest, LoginDataPacketLeaguesMessagesBecomeNotificationsWithConsecutiveIds)
{
    // A script without an error lets the acknowledgement succeed. It is set before the start, so
    // the answer is ready when the packet arrives.
    server_.ScriptLcds(kAcknowledgeKey, {TavHost::LcdsScript{}});
    // The league service is off, and the packet's messages must become notifications all the same.
    ASSERT_NO_FATAL_FAILURE(Start(false));

    Set(kDataPacket, PacketJson({
                         {"leagues", R"({"notifyReason":"NOT_YET_SEEDED"})"},
                         {"champions", R"({"notifyReason":"LEAGUE_PROMOTED"})"},
                         {"leagues", R"({"notifyReason":"MINISERIES_CANCEL","leagueItem":{"tier":"GOLD"}})"},
                     }));

    // The champions message between the two takes no id, so the cancelled series gets 1. Its
    // message id is still "p-2", since that follows the place in the packet.
    EXPECT_THAT(ListedIds(), ElementsAre(0u, 1u));
    const SharedNotification seeded = plugin->GetNotifications().FindMessageNotification(0);
    const SharedNotification cancelled = plugin->GetNotifications().FindMessageNotification(1);
    ASSERT_NE(seeded, nullptr);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(seeded->msgId, "p-0");
    EXPECT_EQ(seeded->type, "LEAGUES_MESSAGE_NOT_YET_SEEDED");
    EXPECT_EQ(cancelled->msgId, "p-2");
    // No extras for the packet's messages.
    EXPECT_EQ(cancelled->priority, 0u);
    EXPECT_TRUE(plugin->GetNotifications().GetMessageExtras().empty());

    // The seeding notice is acknowledged at once, for the message's own account, and stays listed
    // as not acknowledged.
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);
    const TavHost::LcdsCall& ack = gateway_.LcdsCalls()[0];
    EXPECT_EQ(ack.destination, "clientFacadeService");
    EXPECT_EQ(ack.method, "callPersistenceMessaging");
    // Turned into text so that single members can be looked for without depending on their order
    // or on the rest of the structure.
    const std::string arguments = TavHost::NativeToJson(ack.arguments.Native());
    EXPECT_THAT(arguments, testing::HasSubstr(R"("accountId":3000)"));
    EXPECT_THAT(arguments, testing::HasSubstr(R"("msgId":"p-0")"));
    EXPECT_THAT(arguments, testing::HasSubstr(R"("command":"ack")"));
    EXPECT_FALSE(seeded->acknowledgedByPlayer);
    EXPECT_THAT(LogTexts(), testing::Contains("Acknowledged leagues notification 'p-0'"));
}

TEST_F(NotificationSourcesTest, APointsUpdateOfThePacketIsAcknowledgedAndStaysListedWhenTheServerRefuses)
{
    // The refusal concerns the acknowledgement alone. The notification has been made from the
    // packet and does not depend on the answer.
    TavHost::LcdsScript refused;
    refused.error = "no such message";
    server_.ScriptLcds(kAcknowledgeKey, {refused});
    ASSERT_NO_FATAL_FAILURE(Start(false));

    Set(kDataPacket, PacketJson({
                         {"leagues", R"({"notifyReason":"LEAGUE_POINTS_UPDATE"})"},
                         {"leagues", R"({"notifyReason":"LEAGUE_PROMOTED"})"},
                     }));

    // Only the points update is acknowledged; the promotion beside it causes no call. The single
    // call also means that a refused acknowledgement is not sent again here.
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);
    EXPECT_THAT(TavHost::NativeToJson(gateway_.LcdsCalls()[0].arguments.Native()),
                testing::HasSubstr(R"("msgId":"p-0")"));
    EXPECT_THAT(ListedIds(), ElementsAre(0u, 1u));
    const SharedNotification points = plugin->GetNotifications().FindMessageNotification(0);
    ASSERT_NE(points, nullptr);
    EXPECT_FALSE(points->acknowledgedByPlayer);
    EXPECT_THAT(LogTexts(), testing::Contains(testing::StartsWith("Failed to acknowledge leagues notification 'p-0'")));
}

TEST_F(NotificationSourcesTest, AnUpdatedPacketRepeatsItsNotificationsUnderNewIds)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const std::string packet = PacketJson({{"leagues", R"({"notifyReason":"LEAGUE_PROMOTED"})"}});

    Set(kDataPacket, packet);
    // The same text set a second time still counts as an update. Messages are not compared by
    // their message id, so "p-0" ends up in the list under ids 0 and 1.
    Set(kDataPacket, packet);

    EXPECT_THAT(ListedIds(), ElementsAre(0u, 1u));
}

TEST_F(NotificationSourcesTest, AServerMessageThatChangesNoStandingIsPublishedWithoutAskingTheServer)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));

    Push(MessageBody("leagues", {R"({"notifyReason":"NOT_YET_SEEDED"})"}, "s-1"));

    // The reason is no change of standing, so the list goes out at once and no positions are
    // fetched, although the service is on.
    EXPECT_EQ(EventsNamed(kNotificationEvent), 1u);
    EXPECT_TRUE(gateway_.ServiceProxyCalls().empty());
    const SharedNotification notification = plugin->GetNotifications().FindMessageNotification(0);
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->msgId, "s-1");
}

TEST_F(NotificationSourcesTest, AServerMessageOfAnotherTypeChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));

    Push(MessageBody("champions", {R"({"notifyReason":"LEAGUE_PROMOTED"})"}, "s-1"));

    // The type is checked before the reason. LEAGUE_PROMOTED would be a change of standing in a
    // leagues message, but here it leads neither to an event nor to a notification.
    EXPECT_EQ(EventsNamed(kNotificationEvent), 0u);
    EXPECT_TRUE(ListedIds().empty());
}

TEST_F(NotificationSourcesTest, ALeagueChangeWhileTheServiceIsOffIsKeptButNotPublished)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));

    Push(MessageBody("leagues", {R"({"notifyReason":"LEAGUE_PROMOTED"})"}, "s-1"));

    EXPECT_THAT(LogTexts(), testing::Contains("HandleLeaguesMessage called while League service is not available."));
    EXPECT_EQ(EventsNamed(kNotificationEvent), 0u);
    EXPECT_TRUE(gateway_.ServiceProxyCalls().empty());
    // The notification is stored before the service is found to be off. Only the fetching and the
    // publishing are left out, so the list has grown without an event telling of it.
    EXPECT_THAT(ListedIds(), ElementsAre(0u));
}

TEST_F(NotificationSourcesTest, ALeagueChangeWhosePositionsCallFailsIsLoggedAndNotPublished)
{
    ScriptFailure("leagues.getMyLeaguePositions", "POSITIONS_DOWN");
    ASSERT_NO_FATAL_FAILURE(Start(true));

    Push(MessageBody("leagues", {R"({"notifyReason":"LEAGUE_DEMOTED"})"}, "s-1"));

    // The second call, getAllMyLeagues, is not made after the positions have failed. The chain
    // ends there, with the message's notification kept in the store.
    EXPECT_THAT(ServiceProxyMethods(), ElementsAre("getMyLeaguePositions"));
    EXPECT_THAT(LogTexts(), testing::Contains("Failed to get my league positions and progress: POSITIONS_DOWN"));
    EXPECT_EQ(EventsNamed(kNotificationEvent), 0u);
    EXPECT_THAT(ListedIds(), ElementsAre(0u));
}

TEST_F(NotificationSourcesTest, ALeagueChangeRebuildsTheShieldsAndPublishesTheLeaguesAndTheList)
{
    // The position would meet the first decay rule too: GOLD, warning flag set and INACTIVE. That
    // makes a decay rebuild visible if one happened, while the demotion warning of 1 calls for a
    // shield.
    ScriptAnswer("leagues.getMyLeaguePositions",
                 R"({"summonerLeagues":[{"playerOrTeamId":"21","queueType":"RANKED_SOLO_5x5","demotionWarning":1,
                     "displayDecayWarning":true,"inactivityStatus":"INACTIVE","tier":"GOLD"}]})");
    ScriptAnswer("leagues.getAllMyLeagues", R"({"summonerLeagues":[]})");
    ASSERT_NO_FATAL_FAILURE(Start(true));

    Push(MessageBody("leagues", {R"({"notifyReason":"LEAGUE_POINTS_UPDATE"})"}, "s-1"));

    EXPECT_THAT(ServiceProxyMethods(), ElementsAre("getMyLeaguePositions", "getAllMyLeagues"));
    // The message notification takes id 0, the shield id 1; the decay list is not rebuilt here.
    EXPECT_THAT(Ids(plugin->GetNotifications().GetPositionNotifications()), ElementsAre(1u));
    EXPECT_TRUE(plugin->GetNotifications().GetSystemNotifications().empty());

    // Exactly one event is required here because the checks in the loop below run only for events
    // of this name. With none sent they would be skipped without a failure.
    ASSERT_EQ(EventsNamed(kSummonerLeaguesEvent), 1u);
    for (const TavHost::SentEvent& event : host_.SentEvents()) {
        if (event.name == kSummonerLeaguesEvent) {
            const std::string json = TavHost::NativeToJson(event.value.Native());
            // The 21 at the end is the summoner id of the seeded session. The empty list of
            // leagues from the scripted answer is sent as an empty array and does not hold the
            // event back.
            EXPECT_THAT(json, testing::HasSubstr(R"("uri":"/yev-leagues/v1/summoner-leagues/21")"));
            EXPECT_THAT(json, testing::HasSubstr(R"("eventType":"Update")"));
            EXPECT_THAT(json, testing::HasSubstr(R"("data":[])"));
        }
    }
    EXPECT_EQ(EventsNamed(kNotificationEvent), 1u);
    // The summoner leagues go out before the list.
    const auto leaguesAt = std::find_if(host_.SentEvents().begin(), host_.SentEvents().end(),
                                        [](const TavHost::SentEvent& e) { return e.name == kSummonerLeaguesEvent; });
    const auto listAt = std::find_if(host_.SentEvents().begin(), host_.SentEvents().end(),
                                     [](const TavHost::SentEvent& e) { return e.name == kNotificationEvent; });
    // Each search stops at the first event of its name, and the distances from the beginning are
    // compared. The counts above make sure that both events exist, so neither position is merely
    // the end of the list.
    EXPECT_LT(leaguesAt - host_.SentEvents().begin(), listAt - host_.SentEvents().begin());
}

TEST_F(NotificationSourcesTest, ALeagueChangeWhoseLeaguesFailStillPublishesTheList)
{
    ScriptAnswer("leagues.getMyLeaguePositions", R"({"summonerLeagues":[]})");
    // Failure at this second call is treated differently from failure of the positions. The
    // shields have been rebuilt by then, so the list is still worth publishing even without the
    // leagues.
    ScriptFailure("leagues.getAllMyLeagues", "LEAGUES_DOWN");
    ASSERT_NO_FATAL_FAILURE(Start(true));

    Push(MessageBody("leagues", {R"({"notifyReason":"QUEUE_DODGE"})"}, "s-1"));

    const std::vector<std::string> logs = LogTexts();
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& text) {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. The text after the colon is left open.
        return text.rfind("Failed to get leagues for summoner: ", 0) == 0;
    })) << testing::PrintToString(logs);
    EXPECT_EQ(EventsNamed(kSummonerLeaguesEvent), 0u);
    EXPECT_EQ(EventsNamed(kNotificationEvent), 1u);
}

TEST_F(NotificationSourcesTest, AMessageDuringAGameIsHeldBackUntilTheGameEnds)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // The game starts after the plugin does, so the change of phase reaches a running plugin. From
    // here on, new notifications are held back.
    Set(kGameflow, R"({"phase":"InProgress"})");

    Push(MessageBody("leagues", {R"({"notifyReason":"NOT_YET_SEEDED"})"}, "s-1"));
    EXPECT_TRUE(ListedIds().empty());
    EXPECT_THAT(Ids(plugin->GetNotifications().GetHeldBackMessages()), ElementsAre(0u));
    // Taken as a baseline because events may already have gone out during the game. Only the one
    // event added by the end of the game is of interest.
    const size_t publishedDuringGame = EventsNamed(kNotificationEvent);

    Set(kGameflow, R"({"phase":"EndOfGame"})");
    // The message keeps the id 0 that it got while held back. Releasing it moves the existing
    // notification and does not make a new one.
    EXPECT_THAT(ListedIds(), ElementsAre(0u));
    EXPECT_EQ(EventsNamed(kNotificationEvent), publishedDuringGame + 1);
}

}  // namespace
}  // namespace Vorn::Client::Leagues

// The summoner-leagues and challenger-leagues endpoints of the real plugin, answered by a scripted
// game server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>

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
using testing::IsEmpty;

// Runs the loaded plugin against a scripted server and checks what two league endpoints answer,
// which server calls they make and what they log. The builders below put together the server's
// reply texts, which a test scripts before StartSignedIn loads the plugin. Get then marks the
// current ends of the logs, events and calls, makes the request and parses the answer into
// answer_. NewLogLines, NewCalls and NewEvents count from those marks, so they speak of the latest
// request alone. Describe flattens a league into one line, so that order, positions and marks are
// compared in one text.
constexpr uint32_t kGet = 2;

// Seeded for a signed-in summoner and left out when the id is 0, which is how a test gets a plugin
// with nobody signed in.
constexpr char kSession[] = "/yev-login/v1/session";
constexpr char kServiceEnabled[] = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
// The reply keys are service, dot and method. NewCalls joins the recorded service and method in
// the same way, so the expected call texts begin with these names.
constexpr char kAllMyLeagues[] = "leagues.getAllMyLeagues";
constexpr char kLeaguesForPlayer[] = "leagues.getAllLeaguesForPlayer";
constexpr char kChallenger[] = "leagues.getChallengerLeague";
constexpr char kMaster[] = "leagues.getMasterLeagueTopX";
// The same id stands as the text "21" in the entries and request paths below; changing it here
// alone would make those requests ask about somebody else.
constexpr uint64_t kMe = 21;

// One server entry as JSON. Options are extra members, such as R"("inactive":true)".
std::string Entry(const std::string& id, const char* rank, int points, const std::string& extra = "")
{
    // Values go in unescaped, so they must not hold quotes or backslashes. The extra members come
    // last and may repeat a fixed one: a second playerOrTeamName follows the default "P21" in
    // AStandingCarriesTheEntrysValues, and the plugin is expected to take the later one.
    // Entry("5", "II", 10) gives id "5", name "P5", rank "II" and 10 points.
    return R"({"playerOrTeamId":")" + id + R"(","playerOrTeamName":"P)" + id + R"(","rank":")" + rank +
           R"(","leaguePoints":)" + std::to_string(points) + (extra.empty() ? "" : "," + extra) + "}";
}

// Joins texts that are JSON already, so it serves for whole leagues as well as for entries. No
// elements give "[]".
std::string Entries(const std::vector<std::string>& entries)
{
    std::string joined = "[";
    for (size_t i = 0; i < entries.size(); ++i) {
        joined += (i == 0 ? "" : ",") + entries[i];
    }
    return joined + "]";
}

// A league list's members; "requestorsRank" and "maxLeagueSize" go in extra.
std::string List(const char* tier, const char* queue, const std::vector<std::string>& entries,
                 const std::string& extra = "", uint64_t nextApexUpdate = 1000)
{
    // The answers show this name as "IronWolves": the spaces, the apostrophe and the digit do not
    // come through. The default next update of 1000 stays recognisable beside the 5555 or 7 that
    // some challenger replies carry, which tells whose update an answered league has.
    return R"({"name":"Iron Wolves' 2","tier":")" + std::string(tier) + R"(","queue":")" + queue +
           R"(","requestorsName":"Me","entries":)" + Entries(entries) +
           R"(,"nextApexUpdate":)" + std::to_string(nextApexUpdate) + (extra.empty() ? "" : "," + extra) + "}";
}

std::string SummonerLeagues(const std::vector<std::string>& lists)
{
    return R"({"summonerLeagues":)" + Entries(lists) + "}";
}

// Sets the payload alone and leaves the error at its default, which makes the call succeed. Fails
// is the counterpart, with an error and no payload.
TavHost::ServiceProxyScript Answer(std::string payloadText)
{
    TavHost::ServiceProxyScript script;
    script.payloadText = std::move(payloadText);
    return script;
}

TavHost::ServiceProxyScript Fails(std::string error)
{
    TavHost::ServiceProxyScript script;
    script.error = std::move(error);
    return script;
}

// "SOLO5V5 GOLD II IronWolves 1000 | I: 3#1 | II: 21#1(+2) 5#2" for one league of an answer:
// queue, tier, requester rank, name, next promotion update, then each division with its
// standings as id#position, "(delta)" when it is not 0, "+" pending promotion, "-" pending demotion.
std::string Describe(const rapidjson::Value& league)
{
    // Members are read without a check, and rapidjson asserts on a missing member or a wrong type.
    // A league that lacks one of these fields therefore stops the run instead of giving a shorter
    // text.
    std::string text = std::string(league["queueType"].GetString()) + " " + league["leagueTier"].GetString() + " " +
                       league["requesterLeagueRank"].GetString() + " " + league["leagueName"].GetString() + " " +
                       std::to_string(league["challengerNextPromotionUpdateInMs"].GetUint64());
    for (const rapidjson::Value& division : league["leagues"].GetArray()) {
        text += std::string(" | ") + division["leagueRank"].GetString() + ":";
        for (const rapidjson::Value& standing : division["standings"].GetArray()) {
            text += std::string(" ") + standing["id"].GetString() + "#" +
                    std::to_string(standing["position"].GetUint64());
            // The delta is signed, and to_string writes the minus itself, so just the plus has to
            // be added. A standing at position 1 that was fourth before reads "5#1(+3)".
            const int64_t delta = standing["positionDelta"].GetInt64();
            if (delta != 0) {
                text += "(" + std::string(delta > 0 ? "+" : "") + std::to_string(delta) + ")";
            }
            // The two flags are written independently of each other and after the delta, so a
            // promoted standing that also moved would read "21#1(+2)+".
            text += standing["pendingPromotion"].GetBool() ? "+" : "";
            text += standing["pendingDemotion"].GetBool() ? "-" : "";
        }
    }
    return text;
}

std::vector<std::string> DescribeAll(const rapidjson::Value& leagues)
{
    std::vector<std::string> described;
    // A value that is not an array gives an empty list, the same as an empty array does. A test
    // that expects no leagues therefore has to look at the answer's text too.
    if (leagues.IsArray()) {
        for (const rapidjson::Value& league : leagues.GetArray()) {
            described.push_back(Describe(league));
        }
    }
    return described;
}

// Fixture that adds the scripted server and the login gateway to the plugin host of PluginFixture,
// along with the marks that separate one request's effects from those before it.
class SummonerLeaguesTest : public PluginFixture {
protected:
    void StartSignedIn(bool serviceEnabled = true, uint64_t summonerId = kMe)
    {
        // The session resource is written just for a nonzero id. Both resources are seeded before
        // the plugin is loaded, so they are there when it starts.
        if (summonerId != 0) {
            host_.SeedResource(kSession, Json(R"({"state":"SUCCEEDED","summonerId":)" + std::to_string(summonerId) +
                                              R"(,"accountId":2100})"));
        }
        host_.SeedResource(kServiceEnabled, Json(serviceEnabled ? "true" : "false"));
        LoadAndStart();
    }

    TavHost::HostResponse Get(const std::string& url)
    {
        // The marks are taken before the call. Taken after it, they would hide everything the
        // request itself caused.
        logMark_ = host_.LogLines().size();
        eventMark_ = host_.SentEvents().size();
        callMark_ = gateway_.ServiceProxyCalls().size();
        TavHost::HostResponse response = session_->CallEndpoint(kGet, url);
        // The JSON text is a temporary that lives until Parse returns. Parse copies the strings it
        // keeps, so answer_ does not point into it. References into answer_ from an earlier
        // request are no longer valid after this line.
        answer_.Parse(TavHost::NativeToJson(response.value.Native()).c_str());
        return response;
    }

    // The plugin's warnings and errors since the last request.
    std::vector<std::string> NewLogLines() const { return WarningsAndErrorsSince(logMark_); }

    // "method payload" of each server call since the last request.
    std::vector<std::string> NewCalls() const
    {
        std::vector<std::string> calls;
        for (size_t index = callMark_; index < gateway_.ServiceProxyCalls().size(); ++index) {
            const TavHost::ServiceProxyCall& call = gateway_.ServiceProxyCalls()[index];
            // The space is written even when the payload is empty, which is why a call without
            // arguments is expected as "leagues.getAllMyLeagues " with a trailing space.
            calls.push_back(call.service + "." + call.method + " " + call.payload);
        }
        return calls;
    }

    size_t NewEvents() const { return host_.SentEvents().size() - eventMark_; }

    // Level number, space and text, the form in which WarningsAndErrorsSince hands out log entries
    // to compare with.
    static std::string Error(const std::string& text) { return std::to_string(kErrorLevel) + " " + text; }
    static std::string Warn(const std::string& text) { return std::to_string(kWarnLevel) + " " + text; }

    // Has to stand before gateway_, which is built from it: members are initialised in the order
    // of their declaration.
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
    rapidjson::Document answer_;
    size_t logMark_ = 0;
    size_t eventMark_ = 0;
    size_t callMark_ = 0;
};

// ---------------------------------------------------------------------------------------------
// GET /yev-leagues/v1/summoner-leagues/{summonerId}

TEST_F(SummonerLeaguesTest, TheSignedInSummonersLeaguesComeInDivisionsNumberedInTheServersOrder)
{
    // Entry 8 is dropped before the numbering, so 21 is second in division II, not third. Its
    // earlier position 1 gives 1 - 2 = -1, and entry 5 goes from 4 to 1, which is +3. Entries
    // without an earlier position have no delta. The inactive 21 stays because it is the
    // requester.
    server_.ScriptServiceProxy(
        kAllMyLeagues,
        {Answer(SummonerLeagues({
            // Points not descending, divisions II and I mixed, inactive entries of others dropped.
            List("GOLD", "RANKED_SOLO_5x5",
                 {Entry("5", "II", 10, R"("previousDayLeaguePosition":4)"), Entry("3", "I", 90),
                  Entry("21", "II", 50, R"("inactive":true,"previousDayLeaguePosition":1)"),
                  Entry("8", "II", 70, R"("inactive":true)"), Entry("9", "I", 95)},
                 R"("requestorsRank":"II")"),
            List("PLATINUM", "RANKED_FLEX_SR", {Entry("21", "V", 0)}, R"("requestorsRank":"V")"),
            List("SILVER", "RANKED_FLEX_TT", {Entry("44", "I", 3)}, R"("requestorsRank":"I")"),
        }))});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/21");

    // The streamed message is evaluated just when the assertion fails, so the empty error of a
    // successful response is not dereferenced.
    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_THAT(DescribeAll(answer_),
                ElementsAre("SOLO5V5 GOLD II IronWolves 1000 | I: 3#1 9#2 | II: 5#1(+3) 21#2(-1)",
                            "FLEXSR PLATINUM V IronWolves 1000 | V: 21#1",
                            "FLEXTT SILVER I IronWolves 1000 | I: 44#1"));
    EXPECT_THAT(NewCalls(), ElementsAre("leagues.getAllMyLeagues "));
    EXPECT_THAT(NewLogLines(), IsEmpty());
    EXPECT_EQ(NewEvents(), 0u);
}

TEST_F(SummonerLeaguesTest, AStandingCarriesTheEntrysValues)
{
    // Negative points and a negative decay count are used because both must come through as signed
    // numbers.
    server_.ScriptServiceProxy(
        kAllMyLeagues,
        {Answer(SummonerLeagues({List(
            "GOLD", "RANKED_SOLO_5x5",
            {Entry("21", "III", -4,
                   R"("playerOrTeamName":"Me Myself","wins":12,"losses":30,"hotStreak":true,"freshBlood":true,)"
                   R"("miniSeries":{"progress":"WLN","wins":1,"losses":1},"inactivityStatus":"GRACE",)"
                   R"("apexDaysUntilDecay":-2)")},
            R"("requestorsRank":"III")")}))});
    StartSignedIn();

    ASSERT_TRUE(Get("/yev-leagues/v1/summoner-leagues/21").Succeeded());

    // Checked with ASSERT because the indexing below needs an element to be there; rapidjson
    // asserts on an index past the end.
    ASSERT_TRUE(answer_.IsArray() && answer_.Size() == 1u);
    const rapidjson::Value& standing = answer_[0]["leagues"][0]["standings"][0];
    EXPECT_STREQ(standing["name"].GetString(), "Me Myself");
    EXPECT_EQ(standing["wins"].GetUint64(), 12u);
    EXPECT_EQ(standing["losses"].GetUint64(), 30u);
    EXPECT_EQ(standing["points"].GetInt64(), -4);
    EXPECT_EQ(standing["apexDaysUntilDecay"].GetInt64(), -2);
    EXPECT_STREQ(standing["inactivityStatus"].GetString(), "GRACE");
    // One emblem for each flag that is true in the entry, hot streak before fresh blood.
    ASSERT_TRUE(standing["emblems"].IsArray() && standing["emblems"].Size() == 2u);
    EXPECT_STREQ(standing["emblems"][0].GetString(), "HOTSTREAK");
    EXPECT_STREQ(standing["emblems"][1].GetString(), "FRESHBLOOD");
    // The progress text "WLN" is split into one result per character, in its order.
    ASSERT_TRUE(standing["miniseriesResults"].IsArray() && standing["miniseriesResults"].Size() == 3u);
    EXPECT_STREQ(standing["miniseriesResults"][0].GetString(), "W");
    EXPECT_STREQ(standing["miniseriesResults"][1].GetString(), "L");
    EXPECT_STREQ(standing["miniseriesResults"][2].GetString(), "N");
    // The league's name member is the requestorsName that List writes, not the entry's name "Me
    // Myself".
    EXPECT_STREQ(answer_[0]["name"].GetString(), "Me");
    // The series counts only order apex standings: they are not part of the answer.
    EXPECT_FALSE(standing.HasMember("seriesWins"));
}

TEST_F(SummonerLeaguesTest, AnotherSummonersLeaguesAreAskedForByTheirId)
{
    // Both entries are inactive, so which of them remains shows whose id the plugin takes for the
    // requester.
    server_.ScriptServiceProxy(
        kLeaguesForPlayer,
        {Answer(SummonerLeagues({List("GOLD", "RANKED_SOLO_5x5",
                                      {Entry("77", "I", 1, R"("inactive":true)"), Entry("21", "I", 2, R"("inactive":true)")},
                                      R"("requestorsRank":"I")")}))});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/77");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_THAT(NewCalls(), ElementsAre("leagues.getAllLeaguesForPlayer [77]"));
    // The requester is the summoner asked about: their inactive entry stays, not the signed-in one's.
    EXPECT_THAT(DescribeAll(answer_), ElementsAre("SOLO5V5 GOLD I IronWolves 1000 | I: 77#1"));
}

TEST_F(SummonerLeaguesTest, SummonerZeroWhileNobodyIsSignedInAsksForOwnLeagues)
{
    // Just the own-leagues method is scripted here, so a request by player id would find no reply
    // prepared.
    server_.ScriptServiceProxy(kAllMyLeagues, {Answer(SummonerLeagues({}))});
    StartSignedIn(true, 0);

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/0");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_THAT(NewCalls(), ElementsAre("leagues.getAllMyLeagues "));
    // Compared as text because DescribeAll would also give an empty list for an answer that is no
    // array.
    EXPECT_EQ(TavHost::NativeToJson(response.value.Native()), "[]");
}

// The queue's challenger league (size 2) and master league as the server has them.
void ScriptSoloApex(TavHost::GameServer& server, const std::vector<std::string>& challengers,
                    const std::vector<std::string>& masters)
{
    // A method's single reply is given again on further calls; the tests with two apex leagues
    // count on that. The master list's size of 900 has room for everybody, so standings without a
    // promotion mark show that the challenger league's size is the one used.
    server.ScriptServiceProxy(
        kChallenger,
        {Answer(List("CHALLENGER", "RANKED_SOLO_5x5", challengers, R"("maxLeagueSize":2)", 5555))});
    server.ScriptServiceProxy(kMaster,
                              {Answer(List("MASTER", "RANKED_SOLO_5x5", masters, R"("maxLeagueSize":900)"))});
}

TEST_F(SummonerLeaguesTest, AMasterLeagueIsSortedMarkedAgainstTheChallengerLeagueAndNumberedFromOne)
{
    // The server's order 40, 95, 70, 10 becomes 95, 70, 40, 10. The inactive m10 stays although it
    // is not the requester, unlike in the lower tiers. The differing ranks I, IV and II end up in
    // a single NA division, so the numbering runs through.
    server_.ScriptServiceProxy(
        kAllMyLeagues,
        {Answer(SummonerLeagues({List("MASTER", "RANKED_SOLO_5x5",
                                      {Entry("m40", "I", 40), Entry("21", "IV", 95), Entry("m70", "II", 70),
                                       Entry("m10", "I", 10, R"("inactive":true)")},
                                      R"("requestorsRank":"II")")}))});
    // Merged: c100, 21 (95), c80, m70, ... with room for 2: the summoner would move up.
    ScriptSoloApex(server_, {Entry("c100", "I", 100), Entry("c80", "I", 80)},
                   {Entry("21", "I", 95), Entry("m70", "I", 70)});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/21");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // The number of masters asked for goes out as the string "200", not as a number.
    EXPECT_THAT(NewCalls(), ElementsAre("leagues.getAllMyLeagues ", R"(leagues.getChallengerLeague ["RANKED_SOLO_5x5"])",
                                        R"(leagues.getMasterLeagueTopX ["RANKED_SOLO_5x5","200"])"));
    // The rank and division are NA in the apex tiers; the next update is the fresh challenger league's.
    EXPECT_THAT(DescribeAll(answer_), ElementsAre("SOLO5V5 MASTER NA IronWolves 5555 | NA: 21#1+ m70#2 m40#3 m10#4"));
    EXPECT_THAT(NewLogLines(), IsEmpty());
}

TEST_F(SummonerLeaguesTest, AChallengerLeagueIsMarkedWithTheSizeOfTheQueuesChallengerLeague)
{
    // The reply has c80 ahead of the requester's 100 points, so the answer also shows that the
    // league is sorted before it is numbered.
    server_.ScriptServiceProxy(
        kAllMyLeagues,
        {Answer(SummonerLeagues({List("CHALLENGER", "RANKED_SOLO_5x5",
                                      {Entry("c80", "I", 80), Entry("21", "I", 100), Entry("c60", "I", 60)},
                                      R"("requestorsRank":"I")")}))});
    // Merged: 21 (100), m90, c80, c60 with room for 2: c80 and c60 would move down, 21 stays.
    ScriptSoloApex(server_, {Entry("21", "I", 100), Entry("c80", "I", 80), Entry("c60", "I", 60)},
                   {Entry("m90", "I", 90), Entry("m50", "I", 50)});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/21");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // m90 takes the second place in the merged list and so pushes out c80, yet it does not appear
    // here: the master standings influence the marks and are not added to the league.
    EXPECT_THAT(DescribeAll(answer_), ElementsAre("SOLO5V5 CHALLENGER NA IronWolves 5555 | NA: 21#1 c80#2- c60#3-"));
    EXPECT_EQ(NewCalls().size(), 3u);
}

TEST_F(SummonerLeaguesTest, EmptyApexLeaguesOfTheQueueLeaveOnlyTheMasterSidesPromotions)
{
    // The server's order is ascending in both leagues, so a sorted league is told from an
    // untouched one: 21 with 9 points moves ahead of m1, while c1 stays ahead of c9. Both leagues
    // still take over the next update 5555.
    server_.ScriptServiceProxy(
        kAllMyLeagues,
        {Answer(SummonerLeagues({List("MASTER", "RANKED_SOLO_5x5", {Entry("m1", "I", 1), Entry("21", "I", 9)}),
                                 List("CHALLENGER", "RANKED_SOLO_5x5", {Entry("c1", "I", 1), Entry("c9", "I", 9)})}))});
    ScriptSoloApex(server_, {}, {});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/21");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // With no challenger standings the master league's best two fill the challenger league's
    // room; with no master standings the challenger league is neither sorted nor marked.
    EXPECT_THAT(DescribeAll(answer_), ElementsAre("SOLO5V5 MASTER NA IronWolves 5555 | NA: 21#1+ m1#2+",
                                                  "SOLO5V5 CHALLENGER NA IronWolves 5555 | NA: c1#1 c9#2"));
    // Two apex leagues: two further calls each.
    EXPECT_EQ(NewCalls().size(), 5u);
}

TEST_F(SummonerLeaguesTest, ApexLeaguesInTwoQueuesAskForBothQueues)
{
    server_.ScriptServiceProxy(
        kAllMyLeagues,
        {Answer(SummonerLeagues({List("MASTER", "RANKED_SOLO_5x5", {Entry("21", "I", 9)}),
                                 List("GOLD", "RANKED_FLEX_TT", {Entry("21", "I", 9)}),
                                 List("CHALLENGER", "RANKED_FLEX_SR", {Entry("21", "I", 9)})}))});
    // One reply for each method serves both queues. The calls are what is checked, and they follow
    // the order of the leagues, challenger before master. The Gold league between them causes no
    // calls of its own.
    server_.ScriptServiceProxy(kChallenger, {Answer(List("CHALLENGER", "RANKED_SOLO_5x5", {}))});
    server_.ScriptServiceProxy(kMaster, {Answer(List("MASTER", "RANKED_SOLO_5x5", {}))});
    StartSignedIn();

    ASSERT_TRUE(Get("/yev-leagues/v1/summoner-leagues/21").Succeeded());

    EXPECT_THAT(NewCalls(), ElementsAre("leagues.getAllMyLeagues ", R"(leagues.getChallengerLeague ["RANKED_SOLO_5x5"])",
                                        R"(leagues.getMasterLeagueTopX ["RANKED_SOLO_5x5","200"])",
                                        R"(leagues.getChallengerLeague ["RANKED_FLEX_SR"])",
                                        R"(leagues.getMasterLeagueTopX ["RANKED_FLEX_SR","200"])"));
}

TEST_F(SummonerLeaguesTest, FailingApexDataLeavesTheLeagueAsConverted)
{
    server_.ScriptServiceProxy(
        kAllMyLeagues,
        {Answer(SummonerLeagues({List("MASTER", "RANKED_SOLO_5x5", {Entry("m1", "I", 1), Entry("21", "I", 9)})}))});
    // One of the two replies failing is enough: the master data that did arrive is not used by
    // itself.
    server_.ScriptServiceProxy(kChallenger, {Fails("CHALLENGER_DOWN")});
    server_.ScriptServiceProxy(kMaster, {Answer(List("MASTER", "RANKED_SOLO_5x5", {Entry("21", "I", 9)}))});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/21");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // No marks, the server's order and the league's own next update.
    EXPECT_THAT(DescribeAll(answer_), ElementsAre("SOLO5V5 MASTER NA IronWolves 1000 | NA: m1#1 21#2"));
    EXPECT_THAT(NewLogLines(),
                ElementsAre(Error("Failed to get leagues RANKED_SOLO_5x5, apigetChallengerLeague: CHALLENGER_DOWN")));
    // The master league is asked for also after the challenger league failed.
    EXPECT_EQ(NewCalls().size(), 3u);
}

TEST_F(SummonerLeaguesTest, AFailingCallIsLoggedAndAnsweredWith500)
{
    // The id 77 is not the signed-in one, so the request goes through the method that takes a
    // player id.
    server_.ScriptServiceProxy(kLeaguesForPlayer, {Fails("LEAGUES_DOWN")});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/77");

    EXPECT_EQ(response.status, 500u);
    // The answer names the summoner id and the log line does not, so the two texts are compared
    // separately.
    EXPECT_EQ(response.error, "Error requesting league for summoner id: 77, error: LEAGUES_DOWN");
    EXPECT_THAT(NewLogLines(), ElementsAre(Error("Failed to get leagues: LEAGUES_DOWN")));
    EXPECT_EQ(NewEvents(), 0u);
}

TEST_F(SummonerLeaguesTest, AnUnreadableReplyIsAFailureToo)
{
    server_.ScriptServiceProxy(kAllMyLeagues, {Answer("not json")});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-leagues/21");

    EXPECT_EQ(response.status, 500u);
    ASSERT_TRUE(response.error.has_value());
    // The start and the quoted payload are checked, and the wording between them is left open.
    EXPECT_THAT(*response.error, testing::StartsWith("Error requesting league for summoner id: 21, error: "));
    EXPECT_THAT(*response.error, testing::HasSubstr("not json"));
    // ASSERT, because the next line takes the first element.
    ASSERT_EQ(NewLogLines().size(), 1u);
    EXPECT_THAT(NewLogLines()[0], testing::StartsWith(Error("Failed to get leagues: ")));
}

TEST_F(SummonerLeaguesTest, WithTheServiceSwitchedOffBothEndpointsAnswer500AndAskNoServer)
{
    // The summoner is signed in, so the switched-off service is the one reason left for refusing.
    StartSignedIn(false);

    // Get sets new marks on each round, so the second URL has to log its own warning; the first
    // one's is not counted again.
    for (const char* url : {"/yev-leagues/v1/summoner-leagues/21", "/yev-leagues/v1/challenger-leagues"}) {
        const TavHost::HostResponse response = Get(url);
        EXPECT_EQ(response.status, 500u) << url;
        EXPECT_EQ(response.error, "League service not available.") << url;
        EXPECT_THAT(NewLogLines(), ElementsAre(Warn("League service not available."))) << url;
        EXPECT_THAT(NewCalls(), IsEmpty()) << url;
    }
}

// ---------------------------------------------------------------------------------------------
// GET /yev-leagues/v1/challenger-leagues

TEST_F(SummonerLeaguesTest, ChallengerLeaguesAskEachQueueInTurnAndNumberTheMastersAfterTheChallengers)
{
    // Several replies for one method are given out in order, one per call, so their order here
    // must be the order in which the queues are asked: solo, then TT, then SR.
    server_.ScriptServiceProxy(
        kChallenger,
        {Answer(List("CHALLENGER", "RANKED_SOLO_5x5", {Entry("c50", "I", 50), Entry("c90", "I", 90)},
                     R"("maxLeagueSize":200)", 7)),
         Answer(List("CHALLENGER", "RANKED_FLEX_TT", {Entry("t1", "I", 1)}, R"("maxLeagueSize":1)")),
         Answer(List("CHALLENGER", "RANKED_FLEX_SR", {Entry("s1", "I", 1)}, R"("maxLeagueSize":0)"))});
    server_.ScriptServiceProxy(
        kMaster, {Answer(List("MASTER", "RANKED_SOLO_5x5", {Entry("m10", "I", 10), Entry("m70", "I", 70)})),
                  Answer(List("MASTER", "RANKED_FLEX_TT", {Entry("u1", "I", 5)})),
                  Answer(List("MASTER", "RANKED_FLEX_SR", {Entry("v1", "I", 5)}))});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/challenger-leagues");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_THAT(NewCalls(), ElementsAre(R"(leagues.getChallengerLeague ["RANKED_SOLO_5x5"])",
                                        R"(leagues.getMasterLeagueTopX ["RANKED_SOLO_5x5","200"])",
                                        R"(leagues.getChallengerLeague ["RANKED_FLEX_TT"])",
                                        R"(leagues.getMasterLeagueTopX ["RANKED_FLEX_TT","200"])",
                                        R"(leagues.getChallengerLeague ["RANKED_FLEX_SR"])",
                                        R"(leagues.getMasterLeagueTopX ["RANKED_FLEX_SR","200"])"));
    // Needed before the members are looked up, since rapidjson asserts when a value that is no
    // object is indexed by name.
    ASSERT_TRUE(answer_.IsObject());
    // In the TT queue u1 has 5 points and t1 has 1, so the single place goes to u1 and t1 would
    // move down. In the SR queue there are no places, so s1 would move down too.
    EXPECT_THAT(DescribeAll(answer_["challengers"]),
                ElementsAre("SOLO5V5 CHALLENGER NA IronWolves 7 | NA: c90#1 c50#2",
                            "FLEXTT CHALLENGER NA IronWolves 1000 | NA: t1#1-",
                            "FLEXSR CHALLENGER NA IronWolves 1000 | NA: s1#1-"));
    // The masters start after the league's size, not after the number of challengers: 200 + 1 =
    // 201 although there are just two challengers, 1 + 1 = 2 and 0 + 1 = 1. With 200 places both
    // solo masters would move up; with none v1 does not. The solo master league keeps its own
    // update 1000, not the challengers' 7.
    EXPECT_THAT(DescribeAll(answer_["masters"]),
                ElementsAre("SOLO5V5 MASTER NA IronWolves 1000 | NA: m70#201+ m10#202+",
                            "FLEXTT MASTER NA IronWolves 1000 | NA: u1#2+",
                            "FLEXSR MASTER NA IronWolves 1000 | NA: v1#1"));
    EXPECT_THAT(NewLogLines(), IsEmpty());
    EXPECT_EQ(NewEvents(), 0u);
}

TEST_F(SummonerLeaguesTest, AFailingQueueIsLeftOutAndTheOthersStillAnswered)
{
    // The second reply belongs to the TT queue. Its master reply below succeeds, yet the queue is
    // missing from both lists of the answer.
    server_.ScriptServiceProxy(kChallenger, {Answer(List("CHALLENGER", "RANKED_SOLO_5x5", {Entry("c", "I", 1)})),
                                             Fails("FLEX_DOWN"),
                                             Answer(List("CHALLENGER", "RANKED_FLEX_SR", {Entry("s", "I", 1)}))});
    server_.ScriptServiceProxy(kMaster, {Answer(List("MASTER", "RANKED_SOLO_5x5", {})),
                                         Answer(List("MASTER", "RANKED_FLEX_TT", {})),
                                         Answer(List("MASTER", "RANKED_FLEX_SR", {}))});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/challenger-leagues");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_THAT(DescribeAll(answer_["challengers"]),
                ElementsAre("SOLO5V5 CHALLENGER NA IronWolves 1000 | NA: c#1", "FLEXSR CHALLENGER NA IronWolves 1000 | NA: s#1"));
    // A league without entries is still answered, with no divisions. As there are no master
    // standings, the challengers above carry no marks.
    EXPECT_THAT(DescribeAll(answer_["masters"]),
                ElementsAre("SOLO5V5 MASTER NA IronWolves 1000", "FLEXSR MASTER NA IronWolves 1000"));
    EXPECT_THAT(NewLogLines(),
                ElementsAre(Error("Failed to get leagues RANKED_FLEX_TT, apigetChallengerLeague: FLEX_DOWN")));
    // Both calls of the failing queue were made.
    EXPECT_EQ(NewCalls().size(), 6u);
}

TEST_F(SummonerLeaguesTest, EveryQueueFailingStillAnswersEmptyLists)
{
    // The single failure is repeated for all three queues.
    server_.ScriptServiceProxy(kChallenger, {Fails("DOWN")});
    server_.ScriptServiceProxy(kMaster, {Fails("ALSO_DOWN")});
    StartSignedIn();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/challenger-leagues");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // Failing queues do not make the request fail: both members are present and empty, so a caller
    // can tell this from an error just by the log.
    EXPECT_EQ(TavHost::NativeToJson(response.value.Native()), R"({"challengers":[],"masters":[]})");
    EXPECT_THAT(NewLogLines(), ElementsAre(Error("Failed to get leagues RANKED_SOLO_5x5, apigetChallengerLeague: DOWN"),
                                           Error("Failed to get leagues RANKED_SOLO_5x5, apigetMasterLeagueTopX: ALSO_DOWN"),
                                           Error("Failed to get leagues RANKED_FLEX_TT, apigetChallengerLeague: DOWN"),
                                           Error("Failed to get leagues RANKED_FLEX_TT, apigetMasterLeagueTopX: ALSO_DOWN"),
                                           Error("Failed to get leagues RANKED_FLEX_SR, apigetChallengerLeague: DOWN"),
                                           Error("Failed to get leagues RANKED_FLEX_SR, apigetMasterLeagueTopX: ALSO_DOWN")));
}

}  // namespace

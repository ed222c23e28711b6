// The team, top-champions and tiers endpoints of the real plugin, answered by a scripted game server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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
using testing::UnorderedElementsAre;

// Runs the loaded plugin against a scripted server and checks the answers, server calls and log
// lines of the team, top-champions and tiers endpoints. Team and champion data come through LCDS
// calls, tiers through the service proxy, and the fixture has one helper for a reply and one for a
// failure of each kind. A test scripts its replies, loads the plugin and sends its request with
// Get. Answers are compared as JSON text where the order of members is fixed; TeamAnswer and
// TextWithFailure handle the places where it is not.
constexpr uint32_t kGet = 2;

// Destination, dot and method. The first three keys belong to LCDS calls and kTiers to a service
// proxy call, so each must be scripted with the matching helper.
constexpr char kFindTeam[] = "summonerTeamService.findTeamById";
constexpr char kTeamStats[] = "playerStatsService.getTeamAggregatedStats";
constexpr char kAggregatedStats[] = "playerStatsService.getAggregatedStats";
constexpr char kTiers[] = "leagues.getTiersForParticipants";
// The plugin compares the reply's class name with the one it expects, so a good body under another
// name is a failure.
constexpr char kTeamClass[] = "com.vornworks.team.dto.TeamDTO";
constexpr char kStatsClass[] = "com.vornworks.platform.statistics.AggregatedStats";

// Keeps the members in the order in which the value holds them, so a comparison with its result
// depends on that order.
std::string Compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// A text made of the prefix and a failure shown as a JSON object, whose members come in no fixed
// order: the object is compared member by member.
MATCHER_P2(TextWithFailure, prefix, failureJson, "is \"" + std::string(prefix) + "\" then the failure " + failureJson)
{
    // Both are copied into strings so that the matcher takes literals as well as std::string
    // arguments.
    const std::string text = arg;
    const std::string start = prefix;
    // compare copes with a text shorter than the prefix: it then reports a difference instead of
    // reading past the end.
    if (text.compare(0, start.size(), start) != 0) {
        return false;
    }
    rapidjson::Document actual;
    rapidjson::Document expected;
    // The whole rest of the text has to be one JSON value; anything after the object is a parse
    // error and the match fails.
    actual.Parse(text.c_str() + start.size());
    expected.Parse(std::string(failureJson).c_str());
    // The parse checks come first because two texts that do not parse could otherwise compare as
    // equal. rapidjson compares objects without regard to the order of their members.
    return !actual.HasParseError() && !expected.HasParseError() && actual == expected;
}

// The failure of an invoke request the server refused.
std::string InvokeFailure(const std::string& error, uint32_t status)
{
    // The error stands both inside the message and by itself, and goes in unescaped, so it must
    // not hold quotes. For "gone" and 500 the message ends in "invoke: gone" and errorCode_int is
    // 500.
    return R"({"message":"Error response for POST /yev-login/v1/session/invoke: )" + error + R"(","error":")" + error +
           R"(","errorCode_int":)" + std::to_string(status) +
           R"(,"method":"POST","url":"/yev-login/v1/session/invoke"})";
}

// Fixture that adds the scripted server and its gateway to PluginFixture. Each scripting helper
// sets up a single reply for its key.
class TeamEndpointsTest : public PluginFixture {
protected:
    void ScriptLcds(const char* key, const char* typeName, std::string_view body)
    {
        // The fields are given by position, so this line depends on their order in LcdsScript;
        // FailLcds sets its fields by name.
        server_.ScriptLcds(key, {TavHost::LcdsScript{typeName, Json(body), std::nullopt, 500}});
    }

    void FailLcds(const char* key, const std::string& error, uint32_t status)
    {
        // Type name and body stay at their defaults, as a failing call has neither.
        TavHost::LcdsScript script;
        script.error = error;
        script.status = status;
        server_.ScriptLcds(key, {script});
    }

    void ScriptTiers(std::string payloadText)
    {
        TavHost::ServiceProxyScript script;
        script.payloadText = std::move(payloadText);
        server_.ScriptServiceProxy(kTiers, {script});
    }

    void FailTiers(std::string error)
    {
        TavHost::ServiceProxyScript script;
        script.error = std::move(error);
        server_.ScriptServiceProxy(kTiers, {script});
    }

    TavHost::HostResponse Get(const std::string& url)
    {
        // Just the log has a mark here. The gateway's calls are counted from the start of the
        // test, so the expected numbers also show that the plugin makes no such calls while it
        // starts.
        logMark_ = host_.LogLines().size();
        return session_->CallEndpoint(kGet, url);
    }

    static std::string ValueJson(const TavHost::HostResponse& response)
    {
        return TavHost::NativeToJson(response.value.Native());
    }

    // The plugin's warnings and errors since the last request.
    std::vector<std::string> NewLogLines() const { return WarningsAndErrorsSince(logMark_); }

    static std::string Error(const std::string& text) { return std::to_string(kErrorLevel) + " " + text; }

    std::string LcdsArguments(size_t index) const
    {
        // at throws when there was no such call, which fails the test with a message instead of
        // reading past the end.
        return TavHost::NativeToJson(gateway_.LcdsCalls().at(index).arguments.Native());
    }

    // Declared before gateway_, which takes it in its initialiser and is therefore built after it.
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
    size_t logMark_ = 0;
};

// ---------------------------------------------------------------------------------------------
// GET /yev-leagues/v1/teams/{id}

constexpr char kTeamBody[] = R"({"teamId":{"fullId":"TEAM-1"},"name":"Iron Wolves","roster":{"memberList":[
    {"playerId":7,"playerName":"Ann"},{"playerId":9,"playerName":"Bo"},{"playerId":11,"playerName":"Cy"},
    {"playerId":7,"playerName":"Ann twice"}]}})";

// Ann 10 played, 4 won; Bo's overall rows say 0 games; Cy has no statistics; 404 is not a member.
constexpr char kTeamStatsBody[] = R"([{"id":{"fullId":"TEAM-1"},"queueType":"RANKED_TEAM_5x5",
    "playerAggregatedStatsList":[
      {"playerId":7,"aggregatedStats":{"lifetimeStatistics":[
        {"statType":"TOTAL_SESSIONS_PLAYED","value":31,"championId":12,"id":1},
        {"statType":"TOTAL_SESSIONS_PLAYED","value":10,"championId":0,"id":2},
        {"statType":"TOTAL_SESSIONS_WON","value":4,"championId":0,"id":3}]}},
      {"playerId":9,"aggregatedStats":{"lifetimeStatistics":[
        {"statType":"TOTAL_SESSIONS_PLAYED","value":0,"championId":0,"id":4},
        {"statType":"TOTAL_SESSIONS_WON","value":0,"championId":0,"id":5}]}},
      {"playerId":404,"aggregatedStats":{"lifetimeStatistics":[
        {"statType":"TOTAL_SESSIONS_PLAYED","value":99,"championId":0,"id":6}]}}]}])";

// Reads a team answer piece by piece, because its members come in varying order and the text as a
// whole cannot be compared.
class TeamAnswer {
public:
    explicit TeamAnswer(const std::string& json) { document_.Parse(json.c_str()); }

    bool IsObject() const { return document_.IsObject(); }
    std::string Text(const char* key) const
    {
        // A missing or non-string value gives a marker text, so the comparison fails readably.
        // HasMember needs an object, so IsObject is to be checked first.
        return document_.HasMember(key) && document_[key].IsString() ? document_[key].GetString() : "<missing>";
    }
    std::vector<std::string> Members() const
    {
        std::vector<std::string> members;
        if (document_.HasMember("members") && document_["members"].IsArray()) {
            for (const rapidjson::Value& member : document_["members"].GetArray()) {
                // One text per member, which lets UnorderedElementsAre compare them in whatever
                // order they come.
                members.push_back(Compact(member));
            }
        }
        return members;
    }

private:
    rapidjson::Document document_;
};

TEST_F(TeamEndpointsTest, ATeamIsAnsweredWithItsMembersAndTheirOverallStatistics)
{
    // The roster lists player 7 twice, and the first entry, "Ann", is the one answered.
    ScriptLcds(kFindTeam, kTeamClass, kTeamBody);
    ScriptLcds(kTeamStats, "java.util.ArrayList", kTeamStatsBody);
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/teams/TEAM-1");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    const TeamAnswer team(ValueJson(response));
    ASSERT_TRUE(team.IsObject()) << ValueJson(response);
    EXPECT_EQ(team.Text("id"), "TEAM-1");
    EXPECT_EQ(team.Text("name"), "Iron Wolves");
    // The members come in no fixed order.
    EXPECT_THAT(team.Members(),
                UnorderedElementsAre(R"({"id":7,"name":"Ann","totalGamePlayed":10,"winRate":40})",
                                     R"({"id":9,"name":"Bo","totalGamePlayed":0,"winRate":0})",
                                     R"({"id":11,"name":"Cy","totalGamePlayed":0,"winRate":0})"));
    EXPECT_THAT(NewLogLines(), IsEmpty());
}

TEST_F(TeamEndpointsTest, BothServerCallsTakeTheTeamIdRecord)
{
    ScriptLcds(kFindTeam, kTeamClass, kTeamBody);
    // An empty list is enough here, since just the arguments of the calls are checked.
    ScriptLcds(kTeamStats, "java.util.ArrayList", "[]");
    LoadAndStart();

    ASSERT_TRUE(Get("/yev-leagues/v1/teams/TEAM-1").Succeeded());

    ASSERT_EQ(gateway_.LcdsCalls().size(), 2u);
    EXPECT_EQ(gateway_.LcdsCalls()[0].destination, "summonerTeamService");
    EXPECT_EQ(gateway_.LcdsCalls()[0].method, "findTeamById");
    // The team id travels as a record with its class name, not as a plain string, and the second
    // call repeats the same record.
    EXPECT_EQ(LcdsArguments(0), R"([{"__class":"com.vornworks.team.TeamId","fullId":"TEAM-1"}])");
    EXPECT_EQ(gateway_.LcdsCalls()[1].destination, "playerStatsService");
    EXPECT_EQ(gateway_.LcdsCalls()[1].method, "getTeamAggregatedStats");
    EXPECT_EQ(LcdsArguments(1), R"([{"__class":"com.vornworks.team.TeamId","fullId":"TEAM-1"}])");
}

// The path names the team the servers are asked for; the answer names the team the server sent.
TEST_F(TeamEndpointsTest, TheAnswersIdIsTheServersTeamIdNotThePath)
{
    ScriptLcds(kFindTeam, kTeamClass, kTeamBody);
    ScriptLcds(kTeamStats, "java.util.ArrayList", "[]");
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/teams/asked-for");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(TeamAnswer(ValueJson(response)).Text("id"), "TEAM-1");
    EXPECT_EQ(LcdsArguments(0), R"([{"__class":"com.vornworks.team.TeamId","fullId":"asked-for"}])");
    EXPECT_EQ(LcdsArguments(1), R"([{"__class":"com.vornworks.team.TeamId","fullId":"asked-for"}])");
}

TEST_F(TeamEndpointsTest, ATeamWithAnEmptyRosterStillAsksForItsStatistics)
{
    ScriptLcds(kFindTeam, kTeamClass, R"({"teamId":{"fullId":"T-0"},"name":"Nobody","roster":{"memberList":[]}})");
    // These statistics do hold players, so the empty member list below shows that members come
    // from the roster alone.
    ScriptLcds(kTeamStats, "java.util.ArrayList", kTeamStatsBody);
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/teams/T-0");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(ValueJson(response), R"({"id":"T-0","members":[],"name":"Nobody"})");
    EXPECT_EQ(gateway_.LcdsCalls().size(), 2u);
}

TEST_F(TeamEndpointsTest, FailingStatisticsAreLoggedAndTheMembersAnsweredWithout)
{
    ScriptLcds(kFindTeam, kTeamClass, kTeamBody);
    // Neither the error nor its status reaches the caller: the request succeeds, and the failure
    // is seen in the log.
    FailLcds(kTeamStats, "stats are resting", 503);
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/teams/TEAM-1");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // The same zeros as for a player without statistics, so the answer alone does not show that
    // the call failed.
    EXPECT_THAT(TeamAnswer(ValueJson(response)).Members(),
                UnorderedElementsAre(R"({"id":7,"name":"Ann","totalGamePlayed":0,"winRate":0})",
                                     R"({"id":9,"name":"Bo","totalGamePlayed":0,"winRate":0})",
                                     R"({"id":11,"name":"Cy","totalGamePlayed":0,"winRate":0})"));
    EXPECT_THAT(NewLogLines(), ElementsAre(TextWithFailure(Error("Failed to get Team Static: "),
                                                           InvokeFailure("stats are resting", 503))));
}

TEST_F(TeamEndpointsTest, AFailingTeamCallIsLoggedAndAnsweredWith500)
{
    FailLcds(kFindTeam, "no such team", 404);
    // Scripted although it must not be used: the count of one call at the end then shows that the
    // plugin did not ask, not that a reply was lacking.
    ScriptLcds(kTeamStats, "java.util.ArrayList", "[]");
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/teams/TEAM-9");

    const std::string failure = InvokeFailure("no such team", 404);
    // The server's 404 is not passed on as the status; it remains visible as errorCode_int in the
    // failure text.
    EXPECT_EQ(response.status, 500u);
    EXPECT_THAT(response.error.value_or(""), TextWithFailure("Error requesting team for team id: TEAM-9, error: ", failure));
    EXPECT_THAT(NewLogLines(), ElementsAre(TextWithFailure(Error("Failed to get Team: "), failure)));
    // No statistics are asked for a team that was not found.
    EXPECT_EQ(gateway_.LcdsCalls().size(), 1u);
}

TEST_F(TeamEndpointsTest, AReplyOfAnotherClassIsATeamFailure)
{
    // The body is the same good team as in the other tests, so the class name is the one thing
    // that can make this fail.
    ScriptLcds(kFindTeam, "com.vornworks.team.dto.PlayerDTO", kTeamBody);
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/teams/TEAM-1");

    // This failure comes from the reply check and not from the invoke request, so it has other
    // fields: the class expected, the class received and the call's destination and method.
    const std::string failure = R"({"message":"Expected 'com.vornworks.team.dto.TeamDTO' as LCDS response for )"
                                R"(summonerTeamService.findTeamById, but got 'com.vornworks.team.dto.PlayerDTO'",)"
                                R"("actual":"com.vornworks.team.dto.PlayerDTO","destination":"summonerTeamService",)"
                                R"("expected":"com.vornworks.team.dto.TeamDTO","method":"findTeamById"})";
    EXPECT_EQ(response.status, 500u);
    EXPECT_THAT(response.error.value_or(""), TextWithFailure("Error requesting team for team id: TEAM-1, error: ", failure));
    EXPECT_THAT(NewLogLines(), ElementsAre(TextWithFailure(Error("Failed to get Team: "), failure)));
}

TEST_F(TeamEndpointsTest, ATeamIdWithPercentSignsIsShownAsItIs)
{
    FailLcds(kFindTeam, "gone", 500);
    LoadAndStart();

    // In a URL %25 stands for a percent sign, so the id becomes "A%1%s". Both %1 and %s look like
    // format placeholders and must reach the server and the error text unchanged.
    const TavHost::HostResponse response = Get("/yev-leagues/v1/teams/A%251%25s");

    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(LcdsArguments(0), R"([{"__class":"com.vornworks.team.TeamId","fullId":"A%1%s"}])");
    EXPECT_THAT(response.error.value_or(""),
                TextWithFailure("Error requesting team for team id: A%1%s, error: ", InvokeFailure("gone", 500)));
}

// ---------------------------------------------------------------------------------------------
// GET /yev-leagues/v1/summoner-top-champs/{summonerId}

std::string PlayedRow(int championId, const char* value)
{
    // The value is taken as text and written without quotes, so a fraction such as 0.5 can be
    // given exactly.
    return std::string(R"({"statType":"TOTAL_SESSIONS_PLAYED","championId":)") + std::to_string(championId) +
           R"(,"value":)" + value + "}";
}

std::string WonRow(int championId, const char* value)
{
    return std::string(R"({"statType":"TOTAL_SESSIONS_WON","championId":)") + std::to_string(championId) +
           R"(,"value":)" + value + "}";
}

TEST_F(TeamEndpointsTest, TopChampionsAreTheFiveMostPlayedWithTheirWinRates)
{
    // The plugin looks up the account id here before it asks for statistics. It differs from the
    // summoner id, so a mix-up of the two would show in the arguments.
    host_.SeedResource("/yev-summoner/v1/summoners/21", Json(R"({"summonerId":21,"accountId":2100})"));
    // Champion 0 holds the overall figures and is left out in spite of its 400 games. Of the eight
    // others 1, 4 and 8 have the fewest games, 4, 1 and 0.5, and fall outside the five. For
    // champion 5 the won row comes before the played row, so the order of the rows must not
    // matter.
    const std::string rows = PlayedRow(0, "400") + "," + WonRow(0, "200") + "," + PlayedRow(1, "4") + "," +
                             PlayedRow(2, "70") + "," + WonRow(2, "35") + "," + PlayedRow(3, "15") + "," +
                             PlayedRow(4, "1") + "," + WonRow(5, "11") + "," + PlayedRow(5, "33") + "," +
                             PlayedRow(6, "90") + "," + WonRow(6, "9") + "," + PlayedRow(7, "8") + "," +
                             PlayedRow(8, "0.5") + "," + WonRow(8, "0.5");
    ScriptLcds(kAggregatedStats, kStatsClass,
               R"({"key":{"userId":2100,"gameMode":"CLASSIC"},"lifetimeStatistics":[)" + rows + "]}");
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-top-champs/21");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // Sorted by games played, not by rate: 9 of 90 is 10 and 35 of 70 is 50. Champions 3 and 7
    // have no won row and get 0. The digits of 11 of 33 are those of a single-precision number
    // widened to double, so the rate must stay a float for this text to match.
    EXPECT_EQ(ValueJson(response), R"([{"championId":6,"totalGamePlayed":90,"winRate":10},)"
                                   R"({"championId":2,"totalGamePlayed":70,"winRate":50},)"
                                   R"({"championId":5,"totalGamePlayed":33,"winRate":33.333335876464844},)"
                                   R"({"championId":3,"totalGamePlayed":15,"winRate":0},)"
                                   R"({"championId":7,"totalGamePlayed":8,"winRate":0}])");
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);
    EXPECT_EQ(gateway_.LcdsCalls()[0].destination, "playerStatsService");
    EXPECT_EQ(gateway_.LcdsCalls()[0].method, "getAggregatedStats");
    // The account id, not the summoner id.
    EXPECT_EQ(LcdsArguments(0), R"([2100,"CLASSIC"])");
    EXPECT_THAT(NewLogLines(), IsEmpty());
}

TEST_F(TeamEndpointsTest, FewChampionsAreAllAnswered)
{
    host_.SeedResource("/yev-summoner/v1/summoners/21", Json(R"({"summonerId":21,"accountId":2100})"));
    // Champion 9 comes last in the reply and first in the answer, so a list shorter than five is
    // sorted too.
    ScriptLcds(kAggregatedStats, kStatsClass,
               R"({"lifetimeStatistics":[)" + PlayedRow(3, "2") + "," + WonRow(3, "1") + "," + PlayedRow(9, "6") +
                   "]}");
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-top-champs/21");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(ValueJson(response), R"([{"championId":9,"totalGamePlayed":6,"winRate":0},)"
                                   R"({"championId":3,"totalGamePlayed":2,"winRate":50}])");
}

TEST_F(TeamEndpointsTest, AnUnknownSummonerIsAnsweredWith500AndNotLogged)
{
    // No summoner resource is seeded, so the lookup of the account id finds no handler.
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-top-champs/77");

    EXPECT_EQ(response.status, 500u);
    // The lookup's message alone, without its status and fields.
    EXPECT_EQ(response.error, "Error requesting summoner account id for 77: Error response for GET "
                              "/yev-summoner/v1/summoners/77: No handler for GET /yev-summoner/v1/summoners/77");
    EXPECT_THAT(NewLogLines(), IsEmpty());
    // Without an account id there is nothing to ask the server for, so the request ends before the
    // statistics call.
    EXPECT_TRUE(gateway_.LcdsCalls().empty());
}

TEST_F(TeamEndpointsTest, FailingStatisticsOfASummonerAreLoggedAndAnsweredWithTheAccountId)
{
    host_.SeedResource("/yev-summoner/v1/summoners/21", Json(R"({"summonerId":21,"accountId":2100})"));
    FailLcds(kAggregatedStats, "stats are resting", 503);
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v1/summoner-top-champs/21");

    const std::string failure = InvokeFailure("stats are resting", 503);
    EXPECT_EQ(response.status, 500u);
    // Both texts name the account id 2100, although the request was for summoner 21. The answer
    // has "error: " before the failure and the log line has not.
    EXPECT_THAT(response.error.value_or(""),
                TextWithFailure("Failed to get top champions for summoner: 2100, error: ", failure));
    EXPECT_THAT(NewLogLines(),
                ElementsAre(TextWithFailure(Error("Failed to get top champions for summoner: 2100, "), failure)));
}

// ---------------------------------------------------------------------------------------------
// GET /yev-leagues/v2/tiers

TEST_F(TeamEndpointsTest, TiersAreGroupedBySummonerAcrossQueues)
{
    // The two rows of summoner 21 are apart in the reply and have to be brought together. The id
    // "team-x" is not a number, so its row is dropped.
    ScriptTiers(R"([
        {"playerOrTeamId":"21","playerOrTeamName":"Ann","queueType":"RANKED_SOLO_5x5","tier":"GOLD","rank":"II"},
        {"playerOrTeamId":"4711","playerOrTeamName":"Bo","queueType":"RANKED_FLEX_SR","tier":"CHALLENGER","rank":"I"},
        {"playerOrTeamId":"21","playerOrTeamName":"Ann","queueType":"RANKED_FLEX_TT","tier":"BRONZE","rank":"V"},
        {"playerOrTeamId":"team-x","playerOrTeamName":"?","queueType":"RANKED_FLEX_TT","tier":"GOLD","rank":"I"}])");
    LoadAndStart();

    const TavHost::HostResponse response =
        Get(R"(/yev-leagues/v2/tiers?summonerIds=[21,4711]&queueTypes=["SOLO5V5","FLEXSR","FLEXTT"])");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    // The division is the rank as a number, II as 2 and V as 5, but 0 for the Challenger row
    // although its rank is I. Queue names are turned back from the server's form into the one used
    // in the request.
    EXPECT_EQ(ValueJson(response),
              R"([{"achievedTiers":[{"division":2,"queueType":"SOLO5V5","tier":"GOLD"},)"
              R"({"division":5,"queueType":"FLEXTT","tier":"BRONZE"}],"summonerId":21},)"
              R"({"achievedTiers":[{"division":0,"queueType":"FLEXSR","tier":"CHALLENGER"}],"summonerId":4711}])");
    // ASSERT, because the lines below take the first call.
    ASSERT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].service, "leagues");
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].method, "getTiersForParticipants");
    // Two strings that hold JSON text themselves.
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].payload,
              R"(["[21,4711]","[\"RANKED_SOLO_5x5\",\"RANKED_FLEX_SR\",\"RANKED_FLEX_TT\"]"])");
    EXPECT_THAT(NewLogLines(), IsEmpty());
}

TEST_F(TeamEndpointsTest, NoSummonersAndNoQueuesSendTwoEmptyArrays)
{
    // Empty lists are no reason to skip the call: the server is asked all the same, and each
    // argument is the text "[]".
    ScriptTiers("[]");
    LoadAndStart();

    const TavHost::HostResponse response = Get("/yev-leagues/v2/tiers?summonerIds=[]&queueTypes=[]");

    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(ValueJson(response), "[]");
    ASSERT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].payload, R"(["[]","[]"])");
}

TEST_F(TeamEndpointsTest, AQueueWithoutAServerNameIsSentAsInvalid)
{
    ScriptTiers("[]");
    LoadAndStart();

    // The id is the largest 64-bit unsigned number. It would change its digits if it passed
    // through a signed integer or a double on the way.
    ASSERT_TRUE(Get(R"(/yev-leagues/v2/tiers?summonerIds=[18446744073709551615]&queueTypes=["NONE","SOLO5V5"])")
                    .Succeeded());

    ASSERT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    // The queue without a server name keeps its place in the list and does not make the request
    // fail.
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].payload,
              R"(["[18446744073709551615]","[\"INVALID\",\"RANKED_SOLO_5x5\"]"])");
}

TEST_F(TeamEndpointsTest, AFailingTiersCallIsLoggedAndAnsweredWithItsMessageAsItIs)
{
    // The message holds %1 and %s, which would be altered if it were used as a format text in the
    // log or in the answer.
    FailTiers("quota at 100%1 for %s");
    LoadAndStart();

    const TavHost::HostResponse response = Get(R"(/yev-leagues/v2/tiers?summonerIds=[21]&queueTypes=["SOLO5V5"])");

    EXPECT_EQ(response.status, 500u);
    // Here the answer is the server's message with nothing put before it, the same text as in the
    // log, unlike the other endpoints' errors.
    EXPECT_EQ(response.error, "quota at 100%1 for %s");
    EXPECT_THAT(NewLogLines(), ElementsAre(Error("quota at 100%1 for %s")));
}

TEST_F(TeamEndpointsTest, ATiersReplyThatDoesNotReadIsAFailure)
{
    // Valid JSON, but an object where a list is expected, so it is the conversion that fails and
    // not the parsing.
    ScriptTiers(R"({"not":"a list"})");
    LoadAndStart();

    const TavHost::HostResponse response = Get(R"(/yev-leagues/v2/tiers?summonerIds=[21]&queueTypes=["SOLO5V5"])");

    // The payload is quoted in the message as it came, with its inner quotes unescaped.
    const std::string message = R"(Failed to deserialize response payload "{"not":"a list"}" to a )"
                                "std::vector<Vorn::Client::Leagues::LCDS::LeagueTierAndRankDTO>";
    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(response.error, message);
    EXPECT_THAT(NewLogLines(), ElementsAre(Error(message)));
}

}  // namespace

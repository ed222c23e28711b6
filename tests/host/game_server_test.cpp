// The scripted game server: answers in order with the last repeating, and the reading of a
// scenario's "serviceProxy" and "lcds" objects, all or nothing.
#include "host/game_server.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_value.h"
#include "host/host_value_json.h"

namespace TavHost {
namespace {

// Checks the parse with EXPECT rather than ASSERT, because a gtest ASSERT can only return from a
// void function. A bad literal therefore marks the test as failed, prints the text and still
// returns whatever the value holds.
HostValue Json(const char* text)
{
    HostValue value;
    EXPECT_TRUE(ParseHostValueJson(text, &value)) << text;
    return value;
}

// Sets the payload text alone and leaves the other members at the struct's defaults, which is
// enough for tests that only tell answers apart by their text.
ServiceProxyScript Payload(const char* text)
{
    ServiceProxyScript script;
    script.payloadText = text;
    return script;
}

TEST(GameServerTest, AnswersInOrderAndRepeatsTheLast)
{
    GameServer server;
    // Two different answers are the fewest that show both rules at once: moving on from the first,
    // then staying on the last.
    server.ScriptServiceProxy("leagues.getChallengerLeague", {Payload("1"), Payload("2")});
    LcdsScript first;
    first.typeName = "A";
    LcdsScript last;
    last.typeName = "B";
    server.ScriptLcds("summonerTeamService.findTeamById", {first, last});

    std::string proxy;
    std::string lcds;
    // Four calls against two answers. The first takes "1", the second takes "2", and the third and
    // fourth find the list used up and get "2" again, which makes "1222". The LCDS script goes
    // through the same steps to "ABBB".
    for (int i = 0; i < 4; ++i) {
        proxy += server.NextServiceProxyAnswer("leagues.getChallengerLeague").value().payloadText;
        lcds += server.NextLcdsAnswer("summonerTeamService.findTeamById").value().typeName;
    }
    EXPECT_EQ(proxy, "1222");
    EXPECT_EQ(lcds, "ABBB");
}

TEST(GameServerTest, UnscriptedKeysHaveNoAnswerAndScriptingAgainStartsOver)
{
    GameServer server;
    // The same key is asked in both tables, since service-proxy and LCDS answers are looked up
    // separately.
    EXPECT_FALSE(server.NextServiceProxyAnswer("leagues.getAllMyLeagues"));
    EXPECT_FALSE(server.NextLcdsAnswer("leagues.getAllMyLeagues"));

    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Payload("1"), Payload("2")});
    // Uses up "1" so that the position has moved before the key is scripted again. Appending to
    // the old list would give "2" next, and a new list read from the old position would give "4".
    // Only a replaced list with a reset position gives "3".
    server.NextServiceProxyAnswer("leagues.getAllMyLeagues");
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {Payload("3"), Payload("4")});
    EXPECT_EQ(server.NextServiceProxyAnswer("leagues.getAllMyLeagues")->payloadText, "3");
    // Another key's script is its own.
    EXPECT_FALSE(server.NextServiceProxyAnswer("leagues.getMyLeaguePositions"));

    // An empty list has no last answer to repeat, so the key goes back to having none, as if it
    // had not been scripted.
    server.ScriptServiceProxy("leagues.getAllMyLeagues", {});
    EXPECT_FALSE(server.NextServiceProxyAnswer("leagues.getAllMyLeagues"));
}

TEST(GameServerTest, LoadsAScenariosServiceProxyAnswers)
{
    GameServer server;
    std::string error;
    // The HostValue that Json returns is a temporary. It lives until the end of this full
    // expression, so its native view stays valid for the whole load call. ASSERT stops the test
    // here because the lines below dereference the answers without checking them.
    ASSERT_TRUE(server.LoadServiceProxyScripts(Json(R"({
        "leagues.getAllMyLeagues": {"payload": {"summonerLeagues": [], "n": -1}},
        "leagues.getChallengerLeague": [{"error": "timeout", "status": 504}, {"payload": null, "deliver": "inline"}],
        "leagues.getMasterLeagueTopX": {"payloadText": "not json", "deliver": "yield:2", "status": "OK"},
        "leagues.getMyLeaguePositions": {"deliver": "never", "copies": 2, "uuid": "u-9",
                                         "requestError": "down", "requestStatus": 503}
    })")
                                                   .Native(),
                                               &error))
        << error;

    // The payload is written out again from the parsed value, so the source's spaces are gone
    // while the member order and the -1 stay. The checks after it pin what a script gets when it
    // names only a payload: status "200", delivery after one yield, and one copy.
    const ServiceProxyScript all = *server.NextServiceProxyAnswer("leagues.getAllMyLeagues");
    EXPECT_EQ(all.payloadText, R"({"summonerLeagues":[],"n":-1})");
    EXPECT_EQ(all.error, "");
    EXPECT_EQ(all.status, "200");
    EXPECT_EQ(all.delivery, Delivery::AfterYields);
    EXPECT_EQ(all.yields, 1u);
    EXPECT_EQ(all.copies, 1u);
    // Neither member was given, so both stay unset, which is different from being set to an empty
    // text.
    EXPECT_FALSE(all.uuid);
    EXPECT_FALSE(all.requestError);

    // An array value scripts its elements in order, so the first call gets the error answer. Its
    // status is the number 504 in the JSON but is kept as the text "504".
    const ServiceProxyScript timeout = *server.NextServiceProxyAnswer("leagues.getChallengerLeague");
    EXPECT_EQ(timeout.error, "timeout");
    EXPECT_EQ(timeout.status, "504");
    EXPECT_EQ(timeout.payloadText, "");
    // The second element. Its null payload becomes the four letters "null", whereas the answer
    // before it had no payload member and got an empty text.
    const ServiceProxyScript challenger = *server.NextServiceProxyAnswer("leagues.getChallengerLeague");
    EXPECT_EQ(challenger.payloadText, "null");
    EXPECT_EQ(challenger.delivery, Delivery::Inline);

    // The payloadText member is taken as it stands and need not be JSON. A status given as a
    // string is also kept unchanged, and "yield:2" sets both the delivery kind and the count.
    const ServiceProxyScript master = *server.NextServiceProxyAnswer("leagues.getMasterLeagueTopX");
    EXPECT_EQ(master.payloadText, "not json");
    EXPECT_EQ(master.delivery, Delivery::AfterYields);
    EXPECT_EQ(master.yields, 2u);
    EXPECT_EQ(master.status, "OK");

    // Two statuses exist side by side: requestStatus is a number that belongs to a failing
    // request, while status is a text that travels in the answer.
    const ServiceProxyScript positions = *server.NextServiceProxyAnswer("leagues.getMyLeaguePositions");
    EXPECT_EQ(positions.delivery, Delivery::Never);
    EXPECT_EQ(positions.copies, 2u);
    EXPECT_EQ(positions.uuid, "u-9");
    EXPECT_EQ(positions.requestError, "down");
    EXPECT_EQ(positions.requestStatus, 503u);
}

TEST(GameServerTest, LoadsAScenariosLcdsAnswers)
{
    GameServer server;
    std::string error;
    ASSERT_TRUE(server.LoadLcdsScripts(Json(R"({
        "summonerTeamService.findTeamById": {"typeName": "com.vornworks.team.dto.TeamDTO", "body": {"name": "Blue"}},
        "playerStatsService.getAggregatedStats": [{"error": "no stats", "status": 502}, {"typeName": "X"}]
    })")
                                           .Native(),
                                       &error))
        << error;

    const LcdsScript team = *server.NextLcdsAnswer("summonerTeamService.findTeamById");
    EXPECT_EQ(team.typeName, "com.vornworks.team.dto.TeamDTO");
    // An LCDS body is kept as a typed value, not as text, so it is compared through its JSON form.
    EXPECT_EQ(NativeToJson(team.body.Native()), R"({"name":"Blue"})");
    // An unset error is what marks this script as an ordinary answer.
    EXPECT_FALSE(team.error);

    const LcdsScript failed = *server.NextLcdsAnswer("playerStatsService.getAggregatedStats");
    EXPECT_EQ(failed.error, "no stats");
    EXPECT_EQ(failed.status, 502u);
    // With no body member the body is the empty kind. The status reads 500 although no error was
    // scripted, so it is only a default and says nothing about failure by itself.
    const LcdsScript empty = *server.NextLcdsAnswer("playerStatsService.getAggregatedStats");
    EXPECT_EQ(empty.typeName, "X");
    EXPECT_EQ(empty.body.Kind(), Vorn::NativeKindEmpty);
    EXPECT_EQ(empty.status, 500u);
}

TEST(GameServerTest, RejectsBadScriptsNamingTheKeyAndTheMemberAndScriptsNothing)
{
    // The flag picks which of the two loaders reads the JSON. The error text is searched for as a
    // part of the message, so a row may give only the end or the beginning of it.
    struct Case {
        bool lcds;
        const char* json;
        const char* error;
    };
    // Messages carry an index only when the answer stands in an array: a lone object is reported
    // as "l.m", the second element as "l.m"[1], and a one-element array still gives "d.m"[0]. The
    // value 4294967296 is 2^32, the first number that no longer fits 32 bits. The "scripted twice"
    // row relies on the JSON reader keeping both fields of the same name.
    const Case cases[] = {
        {false, R"([])", "serviceProxy must be an object of answers by key, not collection"},
        {false, R"({"l.m": 1})", R"(serviceProxy "l.m": an answer must be an object, not unsigned)"},
        {false, R"({"l.m": []})", R"(serviceProxy "l.m": an array of answers must not be empty)"},
        {false, R"({"l.m": [{}, "x"]})", R"(serviceProxy "l.m"[1]: an answer must be an object, not string)"},
        {false, R"({"l.m": {"payloads": {}}})", R"(serviceProxy "l.m": unknown member "payloads")"},
        {false, R"({"l.m": {"payload": 1, "payloadText": "1"}})",
         R"(serviceProxy "l.m": "payload" and "payloadText" exclude each other)"},
        {false, R"({"l.m": {"payloadText": {}}})", R"(serviceProxy "l.m": "payloadText" must be a string)"},
        {false, R"({"l.m": {"error": false}})", R"(serviceProxy "l.m": "error" must be a string)"},
        {false, R"({"l.m": {"status": []}})", R"(serviceProxy "l.m": "status" must be a string or a number)"},
        {false, R"({"l.m": {"uuid": 7}})", R"(serviceProxy "l.m": "uuid" must be a string)"},
        {false, R"({"l.m": {"requestError": null}})", R"(serviceProxy "l.m": "requestError" must be a string)"},
        {false, R"({"l.m": {"requestStatus": -1}})",
         R"(serviceProxy "l.m": "requestStatus" must be an unsigned 32-bit number)"},
        {false, R"({"l.m": {"requestStatus": 4294967296}})", R"("requestStatus" must be an unsigned 32-bit number)"},
        {false, R"({"l.m": {"copies": 1001}})", R"(serviceProxy "l.m": "copies" must be an unsigned number)"},
        {false, R"({"l.m": {"copies": "2"}})", R"("copies" must be an unsigned number)"},
        {false, R"({"l.m": {"deliver": 1}})", R"(serviceProxy "l.m": "deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {"deliver": "later"}})", R"("deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {"deliver": "yield:0"}})", R"("deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {"deliver": "yield:"}})", R"("deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {"deliver": "yield:-1"}})", R"("deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {"deliver": "yield:+1"}})", R"("deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {"deliver": "yield:2x"}})", R"("deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {"deliver": "yield:99999999999999999999999"}})", R"("deliver" must be inline)"},
        {false, R"({"l.m": {"deliver": "Inline"}})", R"("deliver" must be inline, never or yield:N)"},
        {false, R"({"l.m": {}, "l.m": {}})", R"(serviceProxy "l.m": scripted twice)"},
        {true, R"("x")", "lcds must be an object of answers by key, not string"},
        {true, R"({"d.m": null})", R"(lcds "d.m": an answer must be an object, not empty)"},
        {true, R"({"d.m": {"type": "X"}})", R"(lcds "d.m": unknown member "type")"},
        {true, R"({"d.m": {"typeName": 1}})", R"(lcds "d.m": "typeName" must be a string)"},
        {true, R"({"d.m": [{"error": "x", "status": "500"}]})",
         R"(lcds "d.m"[0]: "status" must be an unsigned 32-bit number)"},
        {true, R"({"d.m": {"error": 500}})", R"(lcds "d.m": "error" must be a string)"},
    };
    // Each row gets its own server, so no script or position carries over from one case to the
    // next.
    for (const Case& c : cases) {
        GameServer server;
        // Scripted before the failing load, to show that a refused call also leaves earlier
        // scripts as they were.
        server.ScriptServiceProxy("kept.method", {Payload("kept")});
        // A good key before the bad one: nothing of the call may be scripted.
        const std::string text = std::string(R"({"good.method": {}, )") + (c.json[0] == '{' ? c.json + 1 : "");
        // For an object the text above drops the opening brace and puts the good key in front:
        // {"l.m": 1} becomes {"good.method": {}, "l.m": 1}. Rows that are not objects, such as []
        // and "x", have no place for another key and are parsed unchanged.
        const HostValue scripts = Json(c.json[0] == '{' ? text.c_str() : c.json);
        std::string error;
        const bool loaded = c.lcds ? server.LoadLcdsScripts(scripts.Native(), &error)
                                   : server.LoadServiceProxyScripts(scripts.Native(), &error);
        EXPECT_FALSE(loaded) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  got: " << error;
        // The good key was read before the bad one, so finding no answer for it shows that nothing
        // is stored until the whole object has been accepted.
        EXPECT_FALSE(server.NextServiceProxyAnswer("good.method")) << c.json;
        EXPECT_FALSE(server.NextLcdsAnswer("good.method")) << c.json;
        EXPECT_EQ(server.NextServiceProxyAnswer("kept.method").value().payloadText, "kept") << c.json;
    }
}

}  // namespace
}  // namespace TavHost

// Texts from outside are data, never formats: printf conversions and positional or named
// placeholders sent in URLs, arguments, bodies, server payloads, server error texts and resource
// values come back and reach the log as they were, and nothing crashes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/game_server.h"
#include "host/login_gateway.h"
#include "plugin_fixture.h"

namespace {

using testing::HasSubstr;

constexpr uint32_t kGet = 2;
constexpr uint32_t kPost = 6;
// Every kind of format the plugin's code knows: printf, positional and named.
constexpr char kHostile[] = "%n%s%x%p {0} {payload} {type} %1 %%";
// The same as it may travel in a URL path: no spaces, and no '%' that reads as an escape.
constexpr char kHostilePath[] = "%n%s%x%p{0}{type}";

// Sets the payload and leaves the rest of the script at its defaults. The text goes to the plugin
// as given, so it need not be JSON; the first case of the table below relies on that.
TavHost::ServiceProxyScript Payload(std::string text)
{
    TavHost::ServiceProxyScript script;
    script.payloadText = std::move(text);
    return script;
}

// Fills the error field, which is separate from requestError: a case that wants the request itself
// refused has to build its script by hand, as the uuid case does.
TavHost::ServiceProxyScript Fails(std::string error)
{
    TavHost::ServiceProxyScript script;
    script.error = std::move(error);
    return script;
}

// The counterpart of Fails for calls scripted through ScriptLcds, which takes a script type of its
// own.
TavHost::LcdsScript LcdsFails(std::string error)
{
    TavHost::LcdsScript script;
    script.error = std::move(error);
    return script;
}

// Starts the plugin signed in as summoner 21 before the test body runs. The tests then script
// server_, call an endpoint through session_ and compare the answer, the recorded server calls and
// the log lines with the text they sent.
class SecurityTest : public PluginFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first. The resources are seeded before LoadAndStart so that they
        // are in place when the plugin starts.
        PluginFixture::SetUp();
        // Summoner 21 is the signed-in player. The URLs below depend on it: leagues of 21 lead to
        // getAllMyLeagues, leagues of 4711 to getAllLeaguesForPlayer.
        host_.SeedResource("/yev-login/v1/session", Json(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        host_.SeedResource("/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled", Json("true"));
        host_.SeedResource("/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled", Json("true"));
        host_.SeedResource("/yev-summoner/v1/summoners/21", Json(R"({"summonerId":21,"accountId":2100})"));
        LoadAndStart();
        // A fatal failure here keeps the test body from running, so no test works on a plugin that
        // is still busy starting.
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    // Every plugin log line from the mark on, joined.
    std::string LogSince(size_t mark) const
    {
        // The mark is the number of lines logged before the step under test, so it is also the
        // index of the first new line. When nothing was logged since, the result is empty.
        std::string text;
        for (size_t i = mark; i < host_.LogLines().size(); ++i) text += host_.LogLines()[i].text + "\n";
        return text;
    }

    // Puts a whole answer into one text, the error if there is one and otherwise the value as
    // JSON. An empty list with status 200 reads "200 []", which one test compares directly;
    // elsewhere it explains a failed assertion.
    std::string Shown(const TavHost::HostResponse& response) const
    {
        return std::to_string(response.ShownStatus()) + " " +
               (response.error ? *response.error : TavHost::NativeToJson(response.value.Native()));
    }

    // Declared ahead of gateway_, which is constructed with a reference to it and is destroyed
    // before it.
    TavHost::GameServer server_;
    // Built with the fixture and therefore before SetUp, so the gateway exists by the time the
    // plugin starts.
    TavHost::LoginGateway gateway_{host_, server_};
};

// Where a server text goes: the failing endpoint's error answer and the plugin's log.
struct ServerTextCase {
    const char* name;
    // Runs just before the request of its case. A std::function holds both the lambdas without
    // captures and the one that needs the quoted text.
    std::function<void(TavHost::GameServer&)> script;
    std::string url;
    // A part that the error answer must contain, not the whole answer.
    std::string inAnswer;
    // A part that must appear in the lines logged during this case's request.
    std::string inLog;
};

// Runs one request per row, with the hostile text placed in a different field of the server's
// answer each time. The rows cover payloads that cannot be read, errors of the service proxy and
// errors of LCDS calls.
TEST_F(SecurityTest, ServerPayloadsAndErrorTextsComeBackAndAreLoggedAsTheyWere)
{
    const std::string hostile = kHostile;
    // The same text as a JSON string, written by the host's own writer so that the expected
    // quoting matches what NativeToJson gives elsewhere.
    const std::string quoted = TavHost::NativeToJson(TavHost::HostValue::String(hostile).Native());
    const ServerTextCase cases[] = {
        {"payload that is no JSON",
         [](TavHost::GameServer& server) {
             // The text does not parse as JSON, so the plugin has to report it as a string under
             // "payload", in the answer as well as in the log.
             server.ScriptServiceProxy("leagues.getAllLeaguesForPlayer", {Payload(kHostile)});
         },
         "/yev-leagues/v1/summoner-leagues/4711", "\"payload\":" + quoted, "\"payload\":" + quoted},
        {"payload string of the wrong type",
         [&](TavHost::GameServer& server) {
             // The quoted text does parse, as a JSON string, and fails one step later when it is
             // converted to the leagues type. The answer names the target type and the log carries
             // the text.
             server.ScriptServiceProxy("leagues.getAllLeaguesForPlayer", {Payload(quoted)});
         },
         "/yev-leagues/v1/summoner-leagues/4711", "to a Vorn::Client::Leagues::LCDS::SummonerLeaguesDTO", hostile},
        {"service error",
         [](TavHost::GameServer& server) { server.ScriptServiceProxy("leagues.getAllMyLeagues", {Fails(kHostile)}); },
         "/yev-leagues/v1/summoner-leagues/21", "error: " + hostile, "Failed to get leagues: " + hostile},
        {"uuid request error",
         [](TavHost::GameServer& server) {
             // requestError stands for a refusal of the request itself, as opposed to an error in
             // the service's answer. It must reach the caller in the same way.
             TavHost::ServiceProxyScript refused;
             refused.requestError = kHostile;
             server.ScriptServiceProxy("leagues.getAllMyLeagues", {refused});
         },
         "/yev-leagues/v1/summoner-leagues/21", hostile, hostile},
        {"signed positions error",
         [](TavHost::GameServer& server) {
             server.ScriptServiceProxy("leagues.getMySignedLeaguePositions", {Fails(kHostile)});
         },
         "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues", hostile,
         "Failed to get my leagues: " + hostile},
        {"tiers error",
         [](TavHost::GameServer& server) {
             server.ScriptServiceProxy("leagues.getTiersForParticipants", {Fails(kHostile)});
         },
         "/yev-leagues/v2/tiers?summonerIds=[21]&queueTypes=[\"SOLO5V5\"]", hostile, hostile},
        {"LCDS error",
         [](TavHost::GameServer& server) {
             // LCDS answers take another path than the service proxy. Here the error comes back as
             // a quoted JSON member, and for the log the row checks the prefix of the line.
             server.ScriptLcds("summonerTeamService.findTeamById", {LcdsFails(kHostile)});
         },
         "/yev-leagues/v1/teams/TEAM-1", "\"error\":" + quoted, "Failed to get Team: "},
        {"LCDS error of the top champions",
         [](TavHost::GameServer& server) {
             server.ScriptLcds("playerStatsService.getAggregatedStats", {LcdsFails(kHostile)});
         },
         "/yev-leagues/v1/summoner-top-champs/21", hostile, hostile},
    };
    for (const ServerTextCase& test : cases) {
        // Scripted right before the call because neighbouring rows use the same server method with
        // different answers.
        test.script(server_);
        // Taken after the scripting and before the call, so lines of earlier rows cannot satisfy
        // this row's expectation.
        const size_t mark = host_.LogLines().size();
        const TavHost::HostResponse response = session_->CallEndpoint(kGet, test.url);
        // Fatal because the next line dereferences the error. It ends the whole table, while the
        // EXPECT checks below let the remaining rows run.
        ASSERT_TRUE(response.error.has_value()) << test.name << ": " << Shown(response);
        EXPECT_THAT(*response.error, HasSubstr(test.inAnswer)) << test.name;
        EXPECT_THAT(LogSince(mark), HasSubstr(test.inLog)) << test.name;
        // Finishes work the request left behind, so that its log lines do not fall into the next
        // row.
        EXPECT_TRUE(host_.RunUntilIdle()) << test.name;
    }
    // Checked once after the table, so it covers what the host recorded during every row.
    EXPECT_THAT(host_.Errors(), testing::IsEmpty());
}

// Sends the hostile text in from the client side: first in a path that reaches the server, then in
// values that are refused, then as an argument name, and last in a body and headers that are not
// read.
TEST_F(SecurityTest, TextsInPathsQueriesArgumentsAndBodiesComeBackAsTheyWere)
{
    // The lookup fails on purpose: the error answer is the one that quotes the team id back.
    server_.ScriptLcds("summonerTeamService.findTeamById", {LcdsFails("no such team")});
    const std::string path = kHostilePath;

    const TavHost::HostResponse team = session_->CallEndpoint(kGet, "/yev-leagues/v1/teams/" + path);
    ASSERT_TRUE(team.error.has_value()) << Shown(team);
    // The id must be followed directly by ", error:", which shows that nothing in it was replaced,
    // dropped or expanded.
    EXPECT_THAT(*team.error, HasSubstr("team id: " + path + ", error:"));
    // Exactly one call, which also makes the access to element 0 below valid.
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);
    // The server must receive the id as it stood in the URL, not just see it echoed in the error.
    EXPECT_THAT(TavHost::NativeToJson(gateway_.LcdsCalls()[0].arguments.Native()),
                HasSubstr("\"fullId\":\"" + path + "\""));

    struct Case {
        uint32_t method;
        std::string url;
        // A part of the refusal; where it contains the text sent, it proves that the text came
        // back unchanged.
        std::string inAnswer;
    };
    // The first three rows put text where the path takes a number. The fourth is a readable list
    // with an unknown queue type, and the fifth a string where a list of ids belongs, for which
    // naming the argument is enough.
    const Case cases[] = {
        {kGet, "/yev-leagues/v1/summoner-leagues/" + path, "Value " + path + " for 'summonerId'"},
        {kGet, "/yev-leagues/v1/summoner-top-champs/" + path, "Value " + path + " for 'summonerId'"},
        {kPost, "/yev-leagues/v2/notifications/" + path + "/acknowledge", "Value " + path + " for 'id'"},
        {kGet, "/yev-leagues/v2/tiers?summonerIds=[21]&queueTypes=[\"%n%s{0}{type}\"]", "%n%s{0}{type} is not a valid"},
        {kGet, "/yev-leagues/v2/tiers?summonerIds=\"%n%s{0}\"&queueTypes=[\"SOLO5V5\"]", "summonerIds"},
    };
    for (const Case& test : cases) {
        const TavHost::HostResponse response = session_->CallEndpoint(test.method, test.url);
        ASSERT_TRUE(response.error.has_value()) << test.url << ": " << Shown(response);
        EXPECT_THAT(*response.error, HasSubstr(test.inAnswer)) << test.url;
    }

    // An argument the endpoint does not take is named in the refusal as it came.
    TavHost::EndpointCallOptions named;
    // The name and the value are both hostile, though the refusal is expected to quote the name.
    named.arguments.push_back({std::string(kHostile), TavHost::HostValue::String(kHostile)});
    const TavHost::HostResponse refused = session_->CallEndpoint(kGet, "/yev-leagues/v2/notifications", named);
    ASSERT_TRUE(refused.error.has_value()) << Shown(refused);
    EXPECT_THAT(*refused.error, HasSubstr(std::string("Unknown argument '") + kHostile + "'"));

    // A body, its type and headers the endpoints do not read: answered as without them.
    TavHost::EndpointCallOptions carried;
    // The same options serve the GET and the POST below, so the unread parts are tried with both
    // methods.
    carried.headers.emplace_back(kHostile, kHostile);
    carried.contentType = kHostile;
    carried.body = kHostile;
    // No notification was pushed in this test, so the list is empty and the whole answer can be
    // compared.
    EXPECT_EQ(Shown(session_->CallEndpoint(kGet, "/yev-leagues/v2/notifications", carried)), "200 []");
    const TavHost::HostResponse acknowledged =
        session_->CallEndpoint(kPost, "/yev-leagues/v2/notifications/99/acknowledge", carried);
    // The list is empty, so there is no notification 99 to acknowledge. The refusal has to be this
    // 403 and not an error about the body.
    EXPECT_EQ(acknowledged.ShownStatus(), 403u) << Shown(acknowledged);
    EXPECT_THAT(host_.Errors(), testing::IsEmpty());
}

// Follows one text through the plugin: a pushed message becomes a notification, the list shows its
// reason, and acknowledging it sends the message id back to the server and into the log.
TEST_F(SecurityTest, MessageAndResourceTextsReachTheListTheServerAndTheLogAsTheyWere)
{
    const std::string hostile = kHostile;
    const std::string quoted = TavHost::NativeToJson(TavHost::HostValue::String(hostile).Native());
    // Left at its defaults, it lets the acknowledgement succeed.
    TavHost::LcdsScript acknowledgedScript;
    server_.ScriptLcds("clientFacadeService.callPersistenceMessaging", {acknowledgedScript});
    // Both the phase and the queue type are unknown texts. The plugin has to take them in without
    // an error being recorded by the host.
    host_.SetResource("/yev-gameflow/v1/session",
                      Json(R"({"phase":)" + quoted + R"(,"gameData":{"queue":{"type":)" + quoted + "}}}"));
    host_.SetResource("/yev-platform-config/v1/namespaces/SeasonReward", Json("{\"x\":" + quoted + "}"));
    // The params element of the message is a string that itself holds JSON. The text is therefore
    // encoded twice: as a member here, and again when params is turned into a JSON string for the
    // message.
    const std::string params = R"({"notifyReason":)" + quoted + R"(,"leagueItem":{"tier":)" + quoted +
                               R"(,"rank":"I","queueType":"RANKED_SOLO_5x5","leagueName":)" + quoted + "}}";
    // The accountId 2100 is the one of the seeded session. The msgId carries the hostile text and
    // is what the acknowledgement must send back.
    host_.PushLcdsMessage("com.vornworks.platform.messaging.persistence.SimpleDialogMessage",
                          Json(R"({"accountId":2100,"msgId":)" + quoted + R"(,"type":"leagues","params":[)" +
                               TavHost::NativeToJson(TavHost::HostValue::String(params).Native()) + "]}"));
    // The notification has to be in the list before it is requested below.
    ASSERT_TRUE(host_.RunUntilIdle());

    const TavHost::HostResponse listed = session_->CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    ASSERT_FALSE(listed.error.has_value()) << Shown(listed);
    const std::string list = TavHost::NativeToJson(listed.value.Native());
    EXPECT_THAT(list, HasSubstr("\"notifyReason\":" + quoted));

    // The kind and the size are checked before the first element is addressed. Anything but a
    // filled list gives null, and the assertion below then stops the test and prints the list.
    const Vorn::NativeValue* first =
        listed.value.Kind() == Vorn::NativeKindCollection && listed.value.Native().collection.size.Get() > 0
            ? &listed.value.Native().collection.data.Get()[0]
            : nullptr;
    ASSERT_NE(first, nullptr) << list;
    // The list's own numeric id, which the URL takes. It differs from msgId, which the plugin
    // looks up from it for the server call and the log line.
    const uint64_t id = TavHost::NativeUnsigned(*TavHost::NativeMember(*first, "id")).value_or(0);
    // Set after the push and the listing, so that the log check sees the acknowledgement's lines
    // alone.
    const size_t mark = host_.LogLines().size();
    const TavHost::HostResponse acknowledged =
        session_->CallEndpoint(kPost, "/yev-leagues/v2/notifications/" + std::to_string(id) + "/acknowledge");
    EXPECT_FALSE(acknowledged.error.has_value()) << Shown(acknowledged);
    // back() on an empty list would be undefined, hence the fatal check.
    ASSERT_FALSE(gateway_.LcdsCalls().empty());
    EXPECT_THAT(TavHost::NativeToJson(gateway_.LcdsCalls().back().arguments.Native()), HasSubstr(quoted));
    // The text stands between single quotes without JSON quoting, so the raw form is compared here
    // and the quoted form above.
    EXPECT_THAT(LogSince(mark), HasSubstr("Acknowledged leagues notification '" + hostile + "'"));
    EXPECT_THAT(host_.Errors(), testing::IsEmpty());
}

}  // namespace

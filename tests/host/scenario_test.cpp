// Reading scenario files (what each key becomes, and where each mistake is reported), the tokens
// minted for "$jwt" markers, tav-host's scenario options, and the stable form of report lines.
#include "host/scenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_demo.h"
#include "host/host_value_json.h"
#include "host/scenario_report.h"
#include "host/token_minter.h"

namespace TavHost {
namespace {

// A parse failure is recorded without stopping the test, and the default-built value is returned,
// so a typo in a test's own JSON shows up here with its text before later comparisons fail as
// well.
HostValue Json(std::string_view text)
{
    HostValue value;
    EXPECT_TRUE(ParseHostValueJson(text, &value)) << text;
    return value;
}

// Shifts six bits per character into an accumulator and takes a byte off the top whenever eight or
// more are held. For "Zg" the digits 25 and 32 make 1632 in twelve bits; 1632 >> 4 is 102, the
// letter f, and the four bits left over are dropped.
std::string Base64UrlDecode(std::string_view text)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t digit = kAlphabet.find(c);
        // The padding sign '=' is not in the alphabet either, so a padded segment fails the test
        // here instead of being decoded quietly.
        if (digit == std::string::npos) {
            ADD_FAILURE() << "not base64url: " << text;
            return "";
        }
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// Splits at every dot and keeps empty pieces: "a.b." gives "a", "b" and "". The caller can
// therefore tell a missing third segment from an empty one.
std::vector<std::string> Segments(const std::string& token)
{
    std::vector<std::string> segments;
    size_t start = 0;
    for (;;) {
        const size_t dot = token.find('.', start);
        // When no dot is left, dot is npos and the count is far larger than the rest of the
        // string; substr cuts it at the end, so the last segment needs no case of its own.
        segments.push_back(token.substr(start, dot - start));
        if (dot == std::string::npos) return segments;
        start = dot + 1;
    }
}

TEST(ScenarioParseTest, ReadsEverySection)
{
    // The two spaces after GET are deliberate: the url checked below begins with '/', so extra
    // spaces between method and URL must not end up in it.
    const char* text = R"({
      "coreVersion": "18.2.7",
      "description": "all of it",
      "resources": {
        "/yev-login/v1/session": {"state": "SUCCEEDED", "summonerId": 100},
        "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled": true
      },
      "serviceProxy": {"leagues.getAllMyLeagues": {"payload": {"summonerLeagues": []}}},
      "lcds": {"playerStatsService.getAggregatedStats": {"error": "no stats", "status": 500}},
      "steps": [
        {"request": "GET  /yev-leagues/v1/summoner-leagues/100"},
        {"set": "/yev-gameflow/v1/session", "value": {"phase": "ChampSelect"}},
        {"delete": "/yev-login/v1/session"},
        {"lcdsMessage": {"typeName": "com.x.Message", "body": {"a": 1}, "subtopic": "s"}},
        {"advance": 1.5}
      ]
    })";
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(text, &scenario, &error)) << error;

    ASSERT_TRUE(scenario.coreVersion.has_value());
    EXPECT_EQ(FormatCoreVersion(*scenario.coreVersion), "18.2.7");
    // Fatal, because the next lines index into the list. Resources are held as path and value
    // pairs in file order, which is why position 0 is the session.
    ASSERT_EQ(scenario.resources.size(), 2u);
    EXPECT_EQ(scenario.resources[0].first, "/yev-login/v1/session");
    EXPECT_EQ(NativeToJson(scenario.resources[0].second.Native()), R"({"state":"SUCCEEDED","summonerId":100})");
    EXPECT_EQ(NativeToJson(scenario.resources[1].second.Native()), "true");
    // Both script sections are compared as whole JSON, so member names, nesting and order must
    // come through parsing unchanged.
    EXPECT_EQ(NativeToJson(scenario.serviceProxy.Native()),
              R"({"leagues.getAllMyLeagues":{"payload":{"summonerLeagues":[]}}})");
    EXPECT_EQ(NativeToJson(scenario.lcds.Native()),
              R"({"playerStatsService.getAggregatedStats":{"error":"no stats","status":500}})");

    ASSERT_EQ(scenario.steps.size(), 5u);
    const ScenarioStep& request = scenario.steps[0];
    EXPECT_EQ(request.kind, ScenarioStep::Kind::Request);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, "/yev-leagues/v1/summoner-leagues/100");
    EXPECT_EQ(scenario.steps[1].kind, ScenarioStep::Kind::Set);
    EXPECT_EQ(scenario.steps[1].path, "/yev-gameflow/v1/session");
    EXPECT_EQ(NativeToJson(scenario.steps[1].value.Native()), R"({"phase":"ChampSelect"})");
    EXPECT_EQ(scenario.steps[2].kind, ScenarioStep::Kind::Delete);
    EXPECT_EQ(scenario.steps[2].path, "/yev-login/v1/session");
    EXPECT_EQ(scenario.steps[3].kind, ScenarioStep::Kind::LcdsMessage);
    EXPECT_EQ(scenario.steps[3].typeName, "com.x.Message");
    EXPECT_EQ(scenario.steps[3].subtopic, "s");
    // The message's "body" lands in the same value field that a set step uses for its "value"; the
    // kind tells a reader which of the two it is.
    EXPECT_EQ(NativeToJson(scenario.steps[3].value.Native()), R"({"a":1})");
    EXPECT_EQ(scenario.steps[4].kind, ScenarioStep::Kind::Advance);
    // 1.5 has an exact binary form, and the description below prints it without trailing zeros.
    EXPECT_DOUBLE_EQ(scenario.steps[4].seconds, 1.5);
    EXPECT_EQ(DescribeStep(scenario.steps[4]), "advance 1.5");
}

TEST(ScenarioParseTest, ReadsTheGatewaysEventsStepsStartedTogetherAndStreams)
{
    const char* text = R"({
      "streams": {"GET /yev-summoner/v1/summoners/21": [{"chunks": [1, 0]}, {"failAt": 1}]},
      "steps": [
        {"serviceProxyEvent": {"kind": "method", "serviceName": "leagues", "methodName": "getAllMyLeagues",
                               "payload": {"a": 1}, "status": 503}},
        {"serviceProxyEvent": {"kind": "uuid", "uuid": "u-1", "payloadText": "x", "error": "E"}},
        {"together": [{"request": "GET /a"}, {"set": "/b", "value": 1}]}
      ]
    })";
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(text, &scenario, &error)) << error;
    EXPECT_EQ(NativeToJson(scenario.streams.Native()),
              R"({"GET /yev-summoner/v1/summoners/21":[{"chunks":[1,0]},{"failAt":1}]})");
    ASSERT_EQ(scenario.steps.size(), 3u);

    const ScenarioStep& method = scenario.steps[0];
    EXPECT_EQ(method.kind, ScenarioStep::Kind::ServiceProxyEvent);
    EXPECT_EQ(method.eventKind, ScenarioStep::EventKind::Method);
    EXPECT_EQ(method.event.serviceName, "leagues");
    EXPECT_EQ(method.event.methodName, "getAllMyLeagues");
    EXPECT_EQ(method.event.status, "503");
    EXPECT_EQ(NativeToJson(method.value.Native()), R"({"a":1})");
    EXPECT_FALSE(method.payloadText.has_value());

    const ScenarioStep& uuid = scenario.steps[1];
    EXPECT_EQ(uuid.eventKind, ScenarioStep::EventKind::Uuid);
    EXPECT_EQ(uuid.event.uuid, "u-1");
    EXPECT_EQ(uuid.payloadText, "x");
    EXPECT_EQ(uuid.event.error, "E");
    EXPECT_EQ(uuid.event.status, "200");

    const ScenarioStep& together = scenario.steps[2];
    EXPECT_EQ(together.kind, ScenarioStep::Kind::Together);
    ASSERT_EQ(together.together.size(), 2u);
    EXPECT_EQ(together.together[1].kind, ScenarioStep::Kind::Set);
    EXPECT_EQ(DescribeStep(together), "together: [GET /a] [set /b]");
}

// No section is required and blanks around the object are accepted. A section left out stays an
// empty value, not an empty structure, so the two can be told apart by kind.
TEST(ScenarioParseTest, AnEmptyObjectIsAScenarioWithNothingInIt)
{
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(" {} ", &scenario, &error)) << error;
    EXPECT_FALSE(scenario.coreVersion.has_value());
    EXPECT_TRUE(scenario.resources.empty());
    EXPECT_EQ(scenario.serviceProxy.Kind(), Vorn::NativeKindEmpty);
    EXPECT_TRUE(scenario.steps.empty());
}

TEST(ScenarioParseTest, EachMistakeIsReportedWhereItIs)
{
    struct Case {
        std::string_view text;
        const char* message;
    };
    const Case cases[] = {
        // Syntax: line, column and byte offset of the break.
        {"{\n  \"steps\": [\n    {\"advance\": 1},\n  ]\n}",
         "not valid JSON at line 4, column 3 (byte offset 37): Invalid value."},
        {"", "not valid JSON at line 1, column 1 (byte offset 0): The document is empty."},
        {std::string_view("{\"a\": \"x\0y\"}", 12), "not valid JSON at line 1, column 9 (byte offset 8): a NUL byte"},
        {"[1]", "a scenario must be an object, not collection"},
        {R"({"coreVersion": "18", "steps": []})",
         "scenario: \"coreVersion\" must be X.Y.Z with three numbers, not \"18\""},
        {R"({"resource": {}})", "scenario: unknown key \"resource\""},
        {R"({"steps": [], "steps": []})", "scenario: \"steps\" given twice"},
        {R"({"steps": {}})", "scenario: \"steps\" must be an array of steps, not structure"},
        {R"({"resources": []})", "\"resources\" must be an object of values by path, not collection"},
        {R"({"resources": {"yev-login/v1/session": 1}})",
         "resources \"yev-login/v1/session\": a resource path must start with '/'"},
        {R"({"serviceProxy": {"leagues.x": {"payload": 1, "delivr": "never"}}})",
         "serviceProxy \"leagues.x\": unknown member \"delivr\""},
        {R"({"lcds": {"a.b": [{"status": "x"}]}})", "lcds \"a.b\"[0]: \"status\" must be an unsigned 32-bit number"},
        {R"({"steps": [{"advance": 1}, {"wait": 3}]})",
         "step 2: unknown step; a step holds one of \"request\", \"set\", \"delete\", \"lcdsMessage\", "
         "\"serviceProxyEvent\", \"together\", \"advance\""},
        {R"({"steps": [{"request": "GET /x", "delete": "/y"}]})",
         "step 1: one step holds one action, not both \"request\" and \"delete\""},
        {R"({"steps": [{"set": "/x", "valu": 1}]})", "step 1: unknown key \"valu\" in a set step"},
        {R"({"steps": [{"set": "/x"}]})", "step 1: a set step needs a \"value\""},
        {R"({"steps": [{"delete": 5}]})", "step 1: \"delete\" must be a string, not unsigned"},
        {R"({"steps": [{"request": "/yev-leagues/v2/notifications"}]})",
         "step 1: \"request\" must be \"METHOD URL\", not \"/yev-leagues/v2/notifications\""},
        {R"({"steps": [{"advance": "1h"}]})", "step 1: \"advance\" must be a number of seconds, not string"},
        {R"({"steps": [{"advance": -1}]})", "step 1: \"advance\" must be a finite number of seconds, 0 or more"},
        {R"({"steps": [{"lcdsMessage": {"body": {}}}]})", "step 1: lcdsMessage needs a non-empty \"typeName\""},
        {R"({"steps": [{"lcdsMessage": {"typeName": "t", "bodyy": {}}}]})",
         "step 1 lcdsMessage: unknown key \"bodyy\" (known: typeName, body, clientId, subtopic)"},
        {R"({"steps": [3]})", "step 1: a step must be an object, not unsigned"},
        {R"({"steps": [{"serviceProxyEvent": {"serviceName": "leagues"}}]})",
         "step 1 serviceProxyEvent: needs a \"kind\": \"uuid\", \"method\" or \"async\""},
        {R"({"steps": [{"serviceProxyEvent": {"kind": "push"}}]})",
         "step 1 serviceProxyEvent: \"kind\" must be \"uuid\", \"method\" or \"async\", not \"push\""},
        {R"({"steps": [{"serviceProxyEvent": {"kind": "async", "payload": {}, "payloadText": ""}}]})",
         "step 1 serviceProxyEvent: \"payload\" and \"payloadText\" exclude each other"},
        {R"({"steps": [{"together": [{"request": "GET /a"}, {"advance": 1}]}]})",
         "step 1 together[1]: \"together\" holds no \"advance\" and no \"together\""},
        {R"({"steps": [{"together": []}]})", "step 1: \"together\" must be a non-empty array of steps"},
        {R"({"steps": [{"together": [{"reqest": "GET /a"}]}]})", "step 1 together[0]: unknown step"},
        {R"({"serviceProxy": {"a.b": {"repeatUuid": true, "requestUuid": "u"}}})",
         "serviceProxy \"a.b\": \"repeatUuid\" and \"requestUuid\" exclude each other"},
        {R"({"serviceProxy": {"a.b": {"repeatUuid": 1}}})",
         "serviceProxy \"a.b\": \"repeatUuid\" must be true or false"},
        {R"({"streams": {"/x": {}}})", "streams \"/x\": must be \"METHOD /path\", the path without a query"},
        {R"({"streams": {"GET /x?a=1": {}}})", "streams \"GET /x?a=1\": must be \"METHOD /path\""},
        {R"({"streams": {"FETCH /x": {}}})", "streams \"FETCH /x\": names no method of DELETE, GET"},
        {R"({"streams": {"GET /x": {"chunk": [1]}}})",
         "streams \"GET /x\": unknown member \"chunk\" (known: text, chunks, size, failAt)"},
        {R"({"streams": {"GET /x": [{}, {"chunks": [1, -2]}]}})",
         "streams \"GET /x\"[1]: \"chunks\" must be an array of unsigned 32-bit sizes"},
        {R"({"streams": {"GET /x": {"failAt": 0}}})",
         "streams \"GET /x\": \"failAt\" must be a read number from 1 to 100000"},
        // Token markers, wherever they are.
        {R"({"resources": {"/r": {"a": [0, {"$jwt": 5}]}}})",
         "resources \"/r\".a[1]: \"$jwt\" must be an object, not unsigned"},
        {R"({"steps": [{"set": "/r", "value": {"$jwt": {"expIn": "soon"}}}]})",
         "step 1 value: \"$jwt\" \"expIn\" must be a number of seconds, not string"},
        {R"({"serviceProxy": {"a.b": {"payload": {"t": {"$jwt": {}, "x": 1}}}}})",
         "serviceProxy \"a.b\".payload.t: \"$jwt\" must be the only member of its object"},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(ParseScenario(c.text, &scenario, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error << "\nwanted: " << c.message;
    }
}

// The 200 opening brackets are matched by 200 closing ones, so the text is valid JSON and depth is
// the one thing wrong with it. A bound of 128 has to stop it well before the innermost array.
TEST(ScenarioParseTest, NestingBeyondTheHostsBoundIsRefused)
{
    std::string text = R"({"resources": {"/r": )";
    text += std::string(200, '[') + std::string(200, ']') + "}}";
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(ParseScenario(text, &scenario, &error));
    EXPECT_EQ(error, "values nest deeper than 128 levels");
}

// The path comes first in the error, so a user who passes several arguments can see which one was
// taken as the file.
TEST(ScenarioParseTest, AFileThatIsNotThereIsNamed)
{
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(ReadScenarioFile("/nonexistent/scenario.json", &scenario, &error));
    EXPECT_EQ(error, "/nonexistent/scenario.json: cannot be opened");
}

// Lengths of 0, 1, 2 and 3 bytes cover each remainder of a three-byte group and give 0, 2, 3 and 4
// characters. The last case splits into the digits 62, 63, 63, 62, the two values where this
// alphabet differs from plain base64, which would write "+//+".
TEST(TokenMinterTest, EncodesBase64UrlWithoutPadding)
{
    EXPECT_EQ(Base64UrlEncode(""), "");
    EXPECT_EQ(Base64UrlEncode("f"), "Zg");
    EXPECT_EQ(Base64UrlEncode("fo"), "Zm8");
    EXPECT_EQ(Base64UrlEncode("foo"), "Zm9v");
    EXPECT_EQ(Base64UrlEncode("\xfb\xff\xfe"), "-__-");
}

// The marker sits inside an object in an array, so expansion has to walk both. "expIn" is
// relative: 1700000000 + 3600 gives the "exp" of 1700003600 in the header, and "expIn" itself must
// not appear in the payload.
TEST(TokenMinterTest, PutsTheExpiryInTheHeaderAndTheOtherMembersInThePayload)
{
    double now = 1700000000;
    // The minter gets a clock function instead of reading the system time, which makes the expiry
    // a fixed number that can be compared exactly.
    TokenMinter minter([&now] { return now; });
    const HostValue value =
        Json(R"({"list": [1, {"token": {"$jwt": {"sub": "21", "expIn": 3600, "nested": {"a": true}}}}]})");

    const HostValue expanded = minter.Expand(value.Native());
    ASSERT_EQ(minter.Minted().size(), 1u);
    const std::string token = minter.Minted()[0];
    // The marker's object is replaced by a plain string, and everything around it stays where it
    // was. The expected text is built from the recorded token, so this also ties Minted to what
    // was really put into the value.
    EXPECT_EQ(NativeToJson(expanded.Native()), R"({"list":[1,{"token":")" + token + R"("}]})");

    const std::vector<std::string> segments = Segments(token);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(Base64UrlDecode(segments[0]), R"({"alg":"none","typ":"JWT","exp":1700003600})");
    EXPECT_EQ(Base64UrlDecode(segments[1]), R"({"sub":"21","nested":{"a":true}})");
    // Only the presence of a third segment is checked, not its content, because the header names
    // the algorithm "none".
    EXPECT_FALSE(segments[2].empty());
}

// Expands one marker twice with the clock moved between, so a token cached from the first call
// would be caught. 1000.75 - 60 is 940.75 and becomes 940; an hour later 4600.75 - 60 becomes
// 4540. Without "expIn" the header has no "exp" at all, not a zero.
TEST(TokenMinterTest, MintsAtTheTimeOfUseWithNegativeAndMissingExpiries)
{
    double now = 1000.75;
    TokenMinter minter([&now] { return now; });
    const HostValue expired = Json(R"({"$jwt": {"expIn": -60}})");
    const HostValue noExpiry = Json(R"({"$jwt": {"sub": "x"}})");

    const HostValue first = minter.Expand(expired.Native());
    now += 3600;
    const HostValue later = minter.Expand(expired.Native());
    const HostValue bare = minter.Expand(noExpiry.Native());

    EXPECT_EQ(Base64UrlDecode(Segments(std::string(*NativeText(first.Native())))[0]),
              R"({"alg":"none","typ":"JWT","exp":940})");
    EXPECT_EQ(Base64UrlDecode(Segments(std::string(*NativeText(later.Native())))[0]),
              R"({"alg":"none","typ":"JWT","exp":4540})");
    EXPECT_EQ(Base64UrlDecode(Segments(std::string(*NativeText(bare.Native())))[0]), R"({"alg":"none","typ":"JWT"})");
    // Every expansion adds a token to the list, including the second one of the same marker.
    EXPECT_EQ(minter.Minted().size(), 3u);
}

// The member "$jwt2" checks that the marker's name must match in full, not just by its beginning.
// Both sides go through the same JSON writer, so number formatting cannot cause a difference.
TEST(TokenMinterTest, LeavesValuesWithoutMarkersAsTheyAre)
{
    TokenMinter minter([] { return 0.0; });
    const char* text = R"({"a": [1, -2, 2.5, "s", null, {"$jwt2": {}}], "b": {"c": false}})";
    const HostValue value = Json(text);
    EXPECT_EQ(NativeToJson(minter.Expand(value.Native()).Native()), NativeToJson(value.Native()));
    EXPECT_TRUE(minter.Minted().empty());
}

// The scenario's path stands between options, so it has to be recognised by being neither an
// option nor an option's value. "--step" and "--core-version" each use up the argument after them.
TEST(ScenarioArgumentsTest, ReadsTheScenarioAndItsOptions)
{
    const std::vector<const char*> arguments = {"tav-host", "--json",   "--stable", "run.json", "--log",
                                                "--step",   "GET /x?a=1", "--core-version", "18.1.0"};
    DemoOptions options;
    std::string error;
    // The vector has no null pointer after its last entry, as main's argv would, so the parser can
    // rely on the count alone.
    ASSERT_TRUE(ParseDemoArguments(static_cast<int>(arguments.size()), arguments.data(), "/default.so", &options,
                                   &error))
        << error;
    EXPECT_EQ(options.scenarioPath, "run.json");
    EXPECT_TRUE(options.json);
    EXPECT_TRUE(options.stable);
    EXPECT_TRUE(options.log);
    EXPECT_EQ(options.steps, std::vector<std::string>{"GET /x?a=1"});
    EXPECT_TRUE(options.coreVersionGiven);
    // No plugin is named on this command line, so the default handed to the parser must come
    // through.
    EXPECT_EQ(options.pluginPath, "/default.so");
}

// A bare method and the URL after it are joined with one space into the form that "--step" takes.
// Two such pairs, with "--stable" between them, show that steps keep their order whichever way
// they were given. The URL's brackets, quotes and ampersand must pass through untouched.
TEST(ScenarioArgumentsTest, MethodAndUrlAfterTheScenarioAreOneMoreStepInCommandLineOrder)
{
    const std::vector<const char*> arguments = {"tav-host", "run.json", "--step", "GET /first", "GET",
                                                "/tiers?summonerIds=[21,4711]&queueTypes=[\"SOLO5V5\"]",
                                                "--stable", "POST", "/ack"};
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(ParseDemoArguments(static_cast<int>(arguments.size()), arguments.data(), "/default.so", &options,
                                   &error))
        << error;
    EXPECT_EQ(options.scenarioPath, "run.json");
    EXPECT_TRUE(options.stable);
    EXPECT_EQ(options.steps, (std::vector<std::string>{"GET /first",
                                                      "GET /tiers?summonerIds=[21,4711]&queueTypes=[\"SOLO5V5\"]",
                                                      "POST /ack"}));
}

// The first three rows are well formed apart from lacking a file, so they can be refused only once
// it is known that no scenario was given. The last two show that a method without a URL gets a
// different message for each way of giving a step.
TEST(ScenarioArgumentsTest, RefusesScenarioOptionsWithoutAScenarioAndTwoScenarios)
{
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"tav-host", "--json"}, "--json goes with a scenario file"},
        {{"tav-host", "--stable"}, "--stable goes with a scenario file"},
        {{"tav-host", "--step", "GET /x"}, "--step goes with a scenario file"},
        {{"tav-host", "a.json", "b.json"}, "one scenario at a time, not both 'a.json' and 'b.json'"},
        {{"tav-host", "a.json", "--step", "GET"}, "--step takes \"METHOD URL\", not 'GET'"},
        {{"tav-host", "a.json", "GET"}, "the request GET needs a URL after it"},
    };
    for (const Case& c : cases) {
        DemoOptions options;
        std::string error;
        EXPECT_FALSE(ParseDemoArguments(static_cast<int>(c.arguments.size()), c.arguments.data(), "/default.so",
                                        &options, &error));
        EXPECT_EQ(error, c.error);
    }
}

// Tokens are replaced by searching for the listed ones, so the caller has to pass what was minted;
// uuids are recognised by shape. The "!" right after the token must survive.
TEST(StableReportTest, ReplacesUuidsTokensDelaysAndMemoryFigures)
{
    const std::vector<std::string> tokens = {"aGVhZA.cGF5.c2ln"};
    EXPECT_EQ(StableText("Started x (00000000-0000-4000-8000-00000000000a), token aGVhZA.cGF5.c2ln!", tokens),
              "Started x (<uuid>), token <jwt>!");
    // A longer run of hex digits is no uuid.
    EXPECT_EQ(StableText("000000000-0000-4000-8000-000000000001", tokens), "000000000-0000-4000-8000-000000000001");

    // The delay is replaced even though it is a number, so the member changes type to a string.
    // The step number is the same on every run and is kept.
    const HostValue job = Json(R"({"job": "refresh", "delay": 0.25, "step": 3})");
    EXPECT_EQ(NativeToJson(StableLine(job.Native(), tokens).Native()),
              R"({"job":"refresh","delay":"<delay>","step":3})");
    const HostValue memory = Json(R"({"memory": {"peakBytesInUse": 10, "frees": 2}})");
    EXPECT_EQ(NativeToJson(StableLine(memory.Native(), tokens).Native()),
              R"({"memory":{"peakBytesInUse":"<n>","frees":"<n>"}})");
    // The payload is JSON written inside a string, so the token is replaced within that text and
    // the escaped quotes around it must stay as they are.
    const HostValue call = Json(R"({"call": "a.b", "payload": "{\"jwt\":\"aGVhZA.cGF5.c2ln\"}", "step": 1})");
    EXPECT_EQ(NativeToJson(StableLine(call.Native(), tokens).Native()),
              R"({"call":"a.b","payload":"{\"jwt\":\"<jwt>\"}","step":1})");
}

}  // namespace
}  // namespace TavHost

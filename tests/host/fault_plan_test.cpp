// The random game-server faults: the same seed scripts the same answers, every key is scripted,
// and broken tokens replace the ones in a payload.
#include "host/fault_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/game_server.h"
#include "host/host_value.h"
#include "host/host_value_json.h"

namespace TavHost {
namespace {

constexpr char kToken[] = "eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0.c2ln";

HostValue Parsed(const std::string& json)
{
    HostValue value;
    EXPECT_TRUE(ParseHostValueJson(json, &value)) << json;
    return value;
}

void AddAnswers(FaultPlan& plan)
{
    std::string error;
    ASSERT_TRUE(plan.AddGoodAnswers(Parsed(std::string(R"({"leagues.a": {"payload": {"jwt": ")") + kToken +
                                           R"("}}, "leagues.b": [{"payload": [1]}, {"error": "down"}]})")
                                        .Native(),
                                    Parsed(R"({"team.find": {"typeName": "T", "body": {"x": 1}}})").Native(), &error))
        << error;
}

// The next `count` answers of the key as text, each "payload|error|delivery|copies|uuid".
std::vector<std::string> Drawn(GameServer& server, const std::string& key, size_t count)
{
    std::vector<std::string> drawn;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<ServiceProxyScript> answer = server.NextServiceProxyAnswer(key);
        if (!answer) break;
        drawn.push_back(answer->payloadText + "|" + answer->error + "|" +
                        std::to_string(static_cast<int>(answer->delivery)) + "|" + std::to_string(answer->copies) +
                        "|" + answer->uuid.value_or("-") + "|" + answer->requestError.value_or("-"));
    }
    return drawn;
}

TEST(FaultPlanTest, TheSameSeedScriptsTheSameAnswersForEveryKey)
{
    FaultPlan first(7);
    FaultPlan second(7);
    AddAnswers(first);
    AddAnswers(second);
    GameServer one;
    GameServer two;
    first.Script(one, 40);
    second.Script(two, 40);
    for (const char* key : {"leagues.a", "leagues.b"}) {
        const std::vector<std::string> drawn = Drawn(one, key, 40);
        EXPECT_EQ(drawn.size(), 40u) << key;
        EXPECT_EQ(drawn, Drawn(two, key, 40)) << key;
    }
    EXPECT_TRUE(one.NextLcdsAnswer("team.find").has_value());
    EXPECT_EQ(first.Counts(), second.Counts());
    // Forty answers of each key: about half are faults of several kinds.
    EXPECT_GT(first.Counts().size(), 4u);
}

TEST(FaultPlanTest, WithoutFaultsOnlyGoodAnswersAreScripted)
{
    FaultPlan plan(3);
    AddAnswers(plan);
    GameServer server;
    plan.Script(server, 30, false);
    for (int i = 0; i < 30; ++i) {
        const std::optional<ServiceProxyScript> answer = server.NextServiceProxyAnswer("leagues.b");
        ASSERT_TRUE(answer.has_value());
        // The failing answer of the key is no good one.
        EXPECT_EQ(answer->payloadText, "[1]");
        EXPECT_TRUE(answer->error.empty());
        EXPECT_NE(answer->delivery, Delivery::Never);
    }
}

TEST(BreakJwtsTest, EveryQuotedTokenIsReplacedAndTheRestKept)
{
    const std::string text = std::string(R"({"a":")") + kToken + R"(","b":"eyJ not closed)";
    size_t way = 0;
    std::vector<std::string> made;
    for (; way < 12; ++way) {
        made.clear();
        const std::string broken = BreakJwts(
            text, [&](size_t) { return way; }, &made);
        // One way adds a fourth segment to the token as it is.
        const bool kept = broken.find(std::string(kToken) + ".eyJ\"") != std::string::npos;
        EXPECT_TRUE(kept || broken.find(kToken) == std::string::npos) << broken;
        EXPECT_EQ(broken.compare(0, 6, R"({"a":")"), 0) << broken;
        EXPECT_NE(broken.find(R"(","b":"eyJ not closed)"), std::string::npos) << broken;
    }
    // The first way keeps the header and claims only.
    made.clear();
    EXPECT_EQ(BreakJwts(
                  text, [](size_t) { return 0; }, &made),
              R"({"a":"eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0","b":"eyJ not closed)");
    EXPECT_EQ(made, (std::vector<std::string>{"eyJhbGciOiJub25lIn0.eyJzdWIiOiIxIn0"}));
    EXPECT_EQ(BreakJwts("no tokens here", [](size_t) { return 1; }), "no tokens here");
}

}  // namespace
}  // namespace TavHost

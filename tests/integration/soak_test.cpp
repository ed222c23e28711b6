// A long run of the real plugin against a game server that fails at random, from a fixed seed:
// every request is answered, nothing aborts, no token reaches the log or an error answer, and the
// plugin's memory neither grows while no server messages come nor stays behind after Shutdown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "host/fault_plan.h"
#include "host/game_server.h"
#include "host/login_gateway.h"
#include "host/scenario.h"
#include "host/scenario_runner.h"
#include "host/token_minter.h"
#include "plugin_fixture.h"
#include "soak_traffic.h"

namespace TavHost::Testing {
namespace {

constexpr uint32_t kSeed = 20261219;
// Requests of the whole run, fewer under the sanitizers; YEV_SOAK_REQUESTS overrides (valgrind).
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kDefaultRequests = 1500;
#else
constexpr size_t kDefaultRequests = 6000;
#endif
// Requests between fresh scripts of the game server and between memory checkpoints.
constexpr size_t kScriptEvery = 50;
constexpr size_t kCheckpointEvery = 500;
// Idle yields after which the login plugin times out a call the server never answered; well
// inside the host's own bound, which would end the process.
constexpr size_t kAnswerTimeoutYields = 25;
// More unclaimed answers than the plugin keeps.
constexpr size_t kUnclaimedAnswers = 512;
// What the same blocks may hold more at the end of a stretch than at its start.
constexpr uint64_t kBufferSlackBytes = 1024;

// The examples whose scripted answers are the good ones the faults are made of.
constexpr const char* kAnswerSources[] = {"ranked-session.json", "league-lists.json", "apex-player.json",
                                          "teams-and-tiers.json"};

size_t RequestCount()
{
    const char* text = std::getenv("YEV_SOAK_REQUESTS");
    return text != nullptr && std::atol(text) > 0 ? static_cast<size_t>(std::atol(text)) : kDefaultRequests;
}

std::string Shown(const MemoryInUse& inUse)
{
    return std::to_string(inUse.bytes) + " bytes in " + std::to_string(inUse.blocks) + " blocks";
}

// Load, start and Shutdown with nothing in between, in a host of its own: what the process-wide
// state costs the counters.
MemoryInUse BareRunInUse(Vorn::PluginLoadFunction load)
{
    const Scenario empty;
    ScenarioRunner runner(empty, {}, nullptr);
    EXPECT_TRUE(runner.Run(load, "tav-be-yev-leagues.so"));
    EXPECT_TRUE(runner.MemoryAfterShutdown().has_value());
    return runner.MemoryAfterShutdown() ? InUse(*runner.MemoryAfterShutdown()) : MemoryInUse{};
}

// The first of the tokens found in the text, or empty.
std::string TokenIn(const std::vector<std::string>& tokens, const std::string& text)
{
    for (const std::string& token : tokens) {
        if (text.find(token) != std::string::npos) return token;
    }
    return {};
}

class SoakTest : public PluginFixture {
protected:
    SoakTest()
        : gateway_(host_, server_),
          minter_([this] { return startTime_ + host_.Now(); }),
          plan_(kSeed),
          traffic_(plan_.Random())
    {
    }

    // The good answers of the examples, with their tokens minted, and the resources of a player
    // signed in with everything switched on.
    void PrepareServer()
    {
        for (const char* name : kAnswerSources) {
            Scenario scenario;
            std::string error;
            ASSERT_TRUE(ReadScenarioFile(std::string(YEV_SOURCE_DIR) + "/examples/" + name, &scenario, &error))
                << error;
            const HostValue answers = minter_.Expand(scenario.serviceProxy.Native());
            const HostValue lcds = minter_.Expand(scenario.lcds.Native());
            ASSERT_TRUE(plan_.AddGoodAnswers(answers.Native(), lcds.Native(), &error)) << error;
            for (const auto& [path, value] : scenario.resources) {
                if (host_.Resources().Find(path) == nullptr) host_.SeedResource(path, minter_.Expand(value.Native()));
            }
        }
        host_.SeedResource(kSeasonRewardPath, Json("{}"));
        gateway_.SetAnswerTimeout(kAnswerTimeoutYields);
    }

    // Signed out, out of any game and with every job run: the state whose memory the checkpoints
    // compare. The notifications made from positions are rebuilt from the same good answers
    // first; those made from leagues messages stay listed for the rest of the session by design,
    // so only the stretches without server messages must end with no more in use than they
    // began with. The plugin also keeps a bounded number of answers that no request claimed
    // (duplicates, stray uuids) of whatever size they came; more answers of one size than it
    // keeps replace them, so each checkpoint finds the same.
    MemoryInUse QuietInUse()
    {
        plan_.Script(server_, 1, false);
        host_.SetResource(kSessionPath, Json(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        host_.SetResource(kServiceEnabledPath, Json("true"));
        host_.SetResource(kJwtEnabledPath, Json("false"));
        host_.DeleteResource(kGameflowPath);
        EXPECT_TRUE(host_.RunUntilIdle());
        host_.SetResource(kLoginDataPacketPath, Json(R"({"simpleMessages":[]})"));
        EXPECT_TRUE(host_.RunUntilIdle());
        host_.DeleteResource(kSessionPath);
        for (size_t i = 0; i < kUnclaimedAnswers; ++i) {
            char uuid[32];
            std::snprintf(uuid, sizeof uuid, "unclaimed-%06zu", i);
            gateway_.PostUuidEvent(session_->Handle(), {uuid, "leagues", "getAllMyLeagues", "{}", "200", ""});
        }
        EXPECT_TRUE(host_.Advance(24 * 3600.0));
        Vorn::MemoryStatisticsRecord counters{};
        EXPECT_TRUE(session_->ReadMemoryCounters(&counters));
        host_.SetResource(kSessionPath, Json(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        return InUse(counters);
    }

    GameServer server_;
    LoginGateway gateway_;
    double startTime_ = static_cast<double>(std::time(nullptr));
    TokenMinter minter_;
    FaultPlan plan_;
    SoakTraffic traffic_;
};

TEST_F(SoakTest, EveryRequestIsAnsweredUnderRandomServerFaultsAndNoMemoryGrowsOrStays)
{
    const MemoryInUse firstBare = BareRunInUse(load_);
    PrepareServer();
    LoadAndStart();
    ASSERT_TRUE(host_.RunUntilIdle());

    const size_t requests = RequestCount();
    std::map<uint32_t, size_t> statuses;
    std::vector<std::string> errorAnswers;
    std::vector<MemoryInUse> checkpoints;
    const auto started = std::chrono::steady_clock::now();
    for (size_t i = 0; i < requests; ++i) {
        if (i % kCheckpointEvery == 0 && i != 0) checkpoints.push_back(QuietInUse());
        if (i % kScriptEvery == 0) plan_.Script(server_, kScriptEvery);
        // Server messages every other stretch: what they leave is kept by design (see above).
        const bool messages = i / kCheckpointEvery % 2 == 0;
        // Changes now and then, left queued half of the time so they land inside the next wait.
        while (traffic_.Below(3) == 0) {
            traffic_.Change(host_, plan_, messages);
            if (traffic_.Below(2) == 0) {
                ASSERT_TRUE(host_.RunUntilIdle());
            }
        }
        if (traffic_.Below(40) == 0) {
            ASSERT_TRUE(host_.Advance(static_cast<double>(traffic_.Below(7200))));
        }

        const SoakRequest request = traffic_.NextRequest();
        const HostResponse response = session_->CallEndpoint(request.method, request.url);
        ASSERT_EQ(response.source, HostResponse::Source::Plugin) << request.url << ": " << response.error.value_or("");
        ASSERT_TRUE(response.Succeeded() || !response.error->empty()) << request.url << " got an empty error";
        ++statuses[response.ShownStatus()];
        if (response.error) errorAnswers.push_back(*response.error);
        if (request.url == "/yev-leagues/v2/notifications") traffic_.Listed(response.value);
        ASSERT_TRUE(host_.RunUntilIdle()) << "after " << request.url;
    }
    checkpoints.push_back(QuietInUse());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The counters are process-wide: read through the callback copied before Shutdown, without the
    // object that Shutdown deletes.
    const auto readCounters = session_->Record().callbacks->GetMemoryCounters;
    ASSERT_TRUE(session_->Shutdown());
    Vorn::MemoryStatisticsRecord afterShutdown{};
    readCounters(nullptr, &afterShutdown);
    const MemoryInUse left = InUse(afterShutdown);
    const MemoryInUse bare = BareRunInUse(load_);

    EXPECT_THAT(host_.Errors(), testing::IsEmpty());
    EXPECT_THAT(session_->LeftoverSubscriptions(), testing::IsEmpty());

    std::vector<std::string> tokens = minter_.Minted();
    tokens.insert(tokens.end(), plan_.BrokenTokens().begin(), plan_.BrokenTokens().end());
    ASSERT_FALSE(tokens.empty());
    for (const LogLine& line : host_.LogLines()) {
        ASSERT_EQ(TokenIn(tokens, line.text), "") << "a token in the log: " << line.text;
    }
    for (const std::string& error : errorAnswers) {
        ASSERT_EQ(TokenIn(tokens, error), "") << "a token in an error answer: " << error;
    }

    // A stretch without server messages ends with no more blocks in use than it began with; the
    // same blocks may hold a few bytes more (buffers kept at the size their largest use gave them).
    for (size_t k = 1; k < checkpoints.size(); k += 2) {
        EXPECT_LE(checkpoints[k].blocks, checkpoints[k - 1].blocks)
            << "requests " << k * kCheckpointEvery << " on: " << Shown(checkpoints[k]) << " after "
            << Shown(checkpoints[k - 1]);
        EXPECT_LE(checkpoints[k].bytes, checkpoints[k - 1].bytes + kBufferSlackBytes)
            << "requests " << k * kCheckpointEvery << " on: " << Shown(checkpoints[k]) << " after "
            << Shown(checkpoints[k - 1]);
    }
    EXPECT_EQ(left, bare) << "in use after the soak's Shutdown: " << Shown(left)
                          << "; after a bare run: " << Shown(bare) << " (before the soak: " << Shown(firstBare) << ")";

    std::string counts;
    for (const auto& [kind, count] : plan_.Counts()) counts += " " + kind + "=" + std::to_string(count);
    std::string shownStatuses;
    for (const auto& [status, count] : statuses)
        shownStatuses += " " + std::to_string(status) + ":" + std::to_string(count);
    std::printf(
        "soak: %zu requests in %.2f s, %zu service calls, %zu LCDS calls, %zu log lines, statuses%s\n"
        "soak: answers%s\n"
        "soak: in use at checkpoints %s .. %s; after Shutdown %s, bare run %s (first bare run %s)\n",
        requests, seconds, gateway_.ServiceProxyCalls().size(), gateway_.LcdsCalls().size(), host_.LogLines().size(),
        shownStatuses.c_str(), counts.c_str(), Shown(checkpoints.front()).c_str(), Shown(checkpoints.back()).c_str(),
        Shown(left).c_str(), Shown(bare).c_str(), Shown(firstBare).c_str());
}

}  // namespace
}  // namespace TavHost::Testing

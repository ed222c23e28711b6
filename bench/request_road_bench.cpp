// The whole road of a GET: the simulated host calls the real plugin's endpoint (route match,
// argument binding, handler, reply writing) and copies and releases the reply. The anchor is the
// least work any implementation must do for the same answer: RapidJSON parsing what the server
// sent and writing the answer with its Writer.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "host/game_server.h"
#include "host/host_value.h"
#include "host/host_value_json.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_library.h"
#include "host/plugin_session.h"
#include "inputs.h"

namespace Vorn::Bench {

namespace {

constexpr uint32_t kGet = 2;
constexpr uint64_t kSummonerId = 21;

constexpr char kSessionPath[] = "/yev-login/v1/session";
constexpr char kLoginDataPacketPath[] = "/yev-login/v1/login-data-packet";
constexpr char kServiceEnabledPath[] = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
constexpr char kNotificationsUrl[] = "/yev-leagues/v2/notifications";
constexpr char kSummonerLeaguesUrl[] = "/yev-leagues/v1/summoner-leagues/21";

// Two league messages of the login data packet: the notification list the plugin keeps in memory.
constexpr char kLoginDataPacket[] = R"({"simpleMessages":[
  {"accountId":2100,"msgId":"ldp-1","type":"leagues","params":[
    "{\"notifyReason\":\"LEAGUE_POINTS_UPDATE\",\"leaguePointsDelta\":18,\"gameId\":9001,\"leagueItem\":{\"tier\":\"GOLD\",\"rank\":\"II\",\"queueType\":\"RANKED_SOLO_5x5\",\"leaguePoints\":42}}"]},
  {"accountId":2100,"msgId":"ldp-2","type":"leagues","params":[
    "{\"notifyReason\":\"MINISERIES_LOST\",\"gameId\":9002,\"leagueItem\":{\"tier\":\"PLATINUM\",\"rank\":\"I\",\"queueType\":\"RANKED_FLEX_SR\",\"miniSeries\":{\"progress\":\"WLL\",\"wins\":1}}}"]}]})";

[[noreturn]] void Die(const std::string& message)
{
    std::fprintf(stderr, "request_road_bench: %s\n", message.c_str());
    std::exit(1);
}

TavHost::HostValue Json(std::string_view text)
{
    TavHost::HostValue value;
    if (!TavHost::ParseHostValueJson(text, &value)) {
        Die("not JSON: " + std::string(text));
    }
    return value;
}

// The server's answer to getAllMyLeagues: the LeagueList input as the player's one league.
std::string SummonerLeaguesPayload()
{
    const std::string_view list = JsonText(Input::LeagueList);
    const size_t end = list.rfind('}');
    if (end == std::string_view::npos) {
        Die("the LeagueList input is no object");
    }
    return R"({"summonerLeagues":[)" + std::string(list.substr(0, end)) + R"(,"requestorsRank":"II"}]})";
}

// One plugin for the whole process: its log manager, counters and pool are process-wide, so it is
// loaded and started once. The host keeps the plugin's log lines to itself (nothing is echoed).
class Road {
public:
    static Road& Instance()
    {
        static Road road;
        return road;
    }

    // Calls the endpoint; dies on a failed answer, which would make the figures meaningless.
    TavHost::HostResponse Get(const char* url)
    {
        TavHost::HostResponse response = session_->CallEndpoint(kGet, url);
        if (!response.Succeeded()) {
            Die(std::string(url) + " failed: " + *response.error);
        }
        return response;
    }

    const std::string& Payload() const { return payload_; }

    // The plugin frees what it holds only when shut down; without it every run ends in leaks.
    ~Road() { session_->Shutdown(); }

private:
    Road() : payload_(SummonerLeaguesPayload())
    {
        std::string error;
        Vorn::PluginLoadFunction load = nullptr;
        library_ = TavHost::PluginLibrary::OpenWithLoad(YEV_PLUGIN_PATH, &load, &error);
        if (library_ == nullptr) {
            Die(error);
        }
        TavHost::ServiceProxyScript answer;
        answer.payloadText = payload_;
        answer.delivery = TavHost::Delivery::Inline;
        server_.ScriptServiceProxy("leagues.getAllMyLeagues", {answer});
        host_.SeedResource(kSessionPath, Json(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        host_.SeedResource(kServiceEnabledPath, Json("true"));
        host_.SeedResource(kLoginDataPacketPath, Json(kLoginDataPacket));

        session_ = std::make_unique<TavHost::PluginSession>(host_, load, "tav-be-yev-leagues");
        bool started = false;
        if (!session_->Load(TavHost::CoreVersion{}, &error)) {
            Die(error);
        }
        if (!session_->Start(&started) || !started) {
            Die("the plugin did not start");
        }
        host_.RunUntilIdle();
    }

    TavHost::PluginHost host_;
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
    std::string payload_;
    std::unique_ptr<TavHost::PluginLibrary> library_;
    std::unique_ptr<TavHost::PluginSession> session_;
};

void CountRequests(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["requests"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The plugin's answer as a DOM, for the anchor to write.
rapidjson::Document AnswerDocument(const TavHost::HostResponse& response)
{
    rapidjson::Document answer;
    answer.Parse(TavHost::NativeToJson(response.value.Native()).c_str());
    if (answer.HasParseError()) {
        Die("the plugin's answer is not JSON");
    }
    return answer;
}

size_t WriteAnswer(const rapidjson::Document& answer)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    answer.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
    return buffer.GetSize();
}

// (a) An answer from memory: the notification list, no server call.
void NotificationsYev(benchmark::State& state)
{
    Road& road = Road::Instance();
    const size_t answerBytes = WriteAnswer(AnswerDocument(road.Get(kNotificationsUrl)));
    for (auto _ : state) {
        TavHost::HostResponse response = road.Get(kNotificationsUrl);
        benchmark::DoNotOptimize(response);
    }
    CountRequests(state, answerBytes);
}

void NotificationsRapidJson(benchmark::State& state)
{
    const rapidjson::Document answer = AnswerDocument(Road::Instance().Get(kNotificationsUrl));
    size_t answerBytes = 0;
    for (auto _ : state) {
        answerBytes = WriteAnswer(answer);
    }
    CountRequests(state, answerBytes);
}

// (b) The player's leagues, the server's answer delivered inside the request.
void SummonerLeaguesYev(benchmark::State& state)
{
    Road& road = Road::Instance();
    road.Get(kSummonerLeaguesUrl);
    for (auto _ : state) {
        TavHost::HostResponse response = road.Get(kSummonerLeaguesUrl);
        benchmark::DoNotOptimize(response);
    }
    CountRequests(state, road.Payload().size());
}

void SummonerLeaguesRapidJson(benchmark::State& state)
{
    Road& road = Road::Instance();
    const rapidjson::Document answer = AnswerDocument(road.Get(kSummonerLeaguesUrl));
    const std::string& payload = road.Payload();
    for (auto _ : state) {
        rapidjson::Document server;
        server.Parse(payload.data(), payload.size());
        if (server.HasParseError()) {
            state.SkipWithError("RapidJSON could not parse the payload");
            break;
        }
        benchmark::DoNotOptimize(server);
        WriteAnswer(answer);
    }
    CountRequests(state, payload.size());
}

BENCHMARK(NotificationsYev)->Name("RequestRoad/Notifications/yev");
BENCHMARK(NotificationsRapidJson)->Name("RequestRoad/Notifications/rapidjson");
BENCHMARK(SummonerLeaguesYev)->Name("RequestRoad/SummonerLeagues/yev");
BENCHMARK(SummonerLeaguesRapidJson)->Name("RequestRoad/SummonerLeagues/rapidjson");

}  // namespace

}  // namespace Vorn::Bench

BENCHMARK_MAIN();

// What a long run sends the real plugin, drawn from one seeded generator: requests to its eight
// endpoints with good and bad arguments, and the changes of the resources it observes and the
// server messages it handles, which the soak lands between and inside its waits.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/fault_plan.h"
#include "host/host_value.h"
#include "host/host_value_json.h"
#include "host/plugin_host.h"

namespace TavHost::Testing {

inline constexpr char kSessionPath[] = "/yev-login/v1/session";
inline constexpr char kLoginDataPacketPath[] = "/yev-login/v1/login-data-packet";
inline constexpr char kGameflowPath[] = "/yev-gameflow/v1/session";
inline constexpr char kServiceEnabledPath[] =
    "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
inline constexpr char kJwtEnabledPath[] = "/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled";
inline constexpr char kSeasonRewardPath[] = "/yev-platform-config/v1/namespaces/SeasonReward";
inline constexpr char kSummonerPath[] = "/yev-summoner/v1/summoners/21";
inline constexpr char kDialogMessageClass[] = "com.vornworks.platform.messaging.persistence.SimpleDialogMessage";

struct SoakRequest {
    uint32_t method = 2;
    std::string url;
};

class SoakTraffic {
public:
    explicit SoakTraffic(std::mt19937& random) : random_(random) {}

    // One request to one of the eight endpoints.
    SoakRequest NextRequest()
    {
        static const char* const kSummonerIds[] = {"21",  "21", "4711", "0",  "18446744073709551615",
                                                   "abc", "-1", "%n%s", "{0}"};
        static const char* const kTeamIds[] = {"TEAM-1", "TEAM-1", "TEAM-%n%s", "{0}", "x", "%25x%p"};
        static const char* const kNotificationIds[] = {"99", "18446744073709551616", "abc", "%x"};
        static const char* const kTiersQueries[] = {
            "summonerIds=[21,4711]&queueTypes=[\"SOLO5V5\",\"FLEXSR\"]",
            "summonerIds=[21]&queueTypes=[\"SOLO5V5\"]",
            "summonerIds=[]&queueTypes=[]",
            "summonerIds=\"%n%s\"&queueTypes=[\"{0}\"]",
            "queueTypes=[\"SOLO5V5\"]",
            "summonerIds=[21,-4]&queueTypes=[\"%s%s%s%s\"]",
            "summonerIds=[1e999]&queueTypes=7",
        };
        switch (Below(8)) {
            case 0:
                return {2, std::string("/yev-leagues/v1/summoner-leagues/") + Pick(kSummonerIds)};
            case 1:
                return {2, "/yev-leagues/v1/challenger-leagues"};
            case 2:
                return {2, std::string("/yev-leagues/v1/teams/") + Pick(kTeamIds)};
            case 3:
                return {2, std::string("/yev-leagues/v1/summoner-top-champs/") + Pick(kSummonerIds)};
            case 4:
                return {2, "/yev-leagues/v2/notifications"};
            case 5:
                return {2, "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues"};
            case 6: {
                // Mostly what the plugin listed last, as a client acknowledges what it shows.
                const std::string id = !listed_.empty() && Below(4) != 0
                                           ? std::to_string(listed_[Below(listed_.size())])
                                           : Pick(kNotificationIds);
                return {6, "/yev-leagues/v2/notifications/" + id + "/acknowledge"};
            }
            default:
                return {2, std::string("/yev-leagues/v2/tiers?") + Pick(kTiersQueries)};
        }
    }

    // Changes a resource or, with `messages`, pushes a server message or a new login data packet;
    // it reaches the plugin in the host's next round, which may be inside the wait of the next
    // request. Every leagues message stays listed as a notification for the rest of the session.
    void Change(PluginHost& host, FaultPlan& plan, bool messages)
    {
        static const char* const kSessions[] = {
            R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})",
            R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})",
            R"({"state":"SUCCEEDED","summonerId":4711,"accountId":4711000})",
            R"({"state":"IN_PROGRESS","summonerId":21,"accountId":2100})",
            R"({"state":"%n%s","summonerId":"{0}"})",
            R"(42)",
        };
        static const char* const kPhases[] = {"None",        "Lobby",      "Matchmaking", "ReadyCheck", "ChampSelect",
                                              "ChampSelect", "InProgress", "EndOfGame",   "%s{0}"};
        static const char* const kQueues[] = {"RANKED_SOLO_5x5", "RANKED_FLEX_SR", "RANKED_FLEX_TT", "%n"};
        static const char* const kReasons[] = {
            "LEAGUE_POINTS_UPDATE", "MINISERIES_START", "MINISERIES_LOST", "DEMOTED", "PROMOTED", "%n%s%x%p"};
        switch (Below(messages ? 10 : 7)) {
            case 0:
                if (Below(4) == 0) {
                    host.DeleteResource(kSessionPath);
                } else {
                    host.SetResource(kSessionPath, Parsed(Pick(kSessions)));
                }
                break;
            case 1:
            case 2:
                if (Below(6) == 0) {
                    host.DeleteResource(kGameflowPath);
                } else {
                    host.SetResource(kGameflowPath,
                                     Parsed(std::string(R"({"phase":")") + Pick(kPhases) +
                                            R"(","gameData":{"queue":{"type":")" + Pick(kQueues) + R"("}}})"));
                }
                break;
            case 3:
                host.SetResource(kServiceEnabledPath,
                                 Below(5) == 0 ? Parsed(R"("yes")") : Parsed(Below(4) ? "true" : "false"));
                break;
            case 4:
                host.SetResource(kJwtEnabledPath, HostValue::Bool(Below(3) != 0));
                break;
            case 5:
                if (Below(3) == 0) {
                    host.DeleteResource(kSeasonRewardPath);
                } else {
                    host.SetResource(kSeasonRewardPath, Parsed("{}"));
                }
                break;
            case 6:
                if (Below(3) == 0) {
                    host.DeleteResource(kSummonerPath);
                } else {
                    host.SetResource(kSummonerPath, Parsed(R"({"summonerId":21,"accountId":2100})"));
                }
                break;
            case 7:
                host.SetResource(
                    kLoginDataPacketPath,
                    Parsed(R"({"simpleMessages":[{"accountId":2100,"msgId":"ldp-)" + std::to_string(Below(4)) +
                           R"(","type":"leagues","params":[)" + Quoted(MessageParams(Pick(kReasons), plan)) + "]}]}"));
                break;
            default: {
                // Server messages: the leagues dialog class, now and then another class or a body
                // of another shape.
                const char* typeName = Below(8) == 0 ? "com.example.Other" : kDialogMessageClass;
                HostValue body = Below(8) == 0 ? HostValue::String(plan.FormatText())
                                               : Parsed(R"({"accountId":2100,"msgId":"srv-)" +
                                                        std::to_string(Below(6)) + R"(","type":"leagues","params":[)" +
                                                        Quoted(MessageParams(Pick(kReasons), plan)) + "]}");
                host.PushLcdsMessage(typeName, std::move(body));
                break;
            }
        }
    }

    size_t Below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random_); }

    // The ids of a notification list the plugin answered, for the acknowledgements that follow.
    void Listed(const HostValue& notifications) { listed_ = NotificationIds(notifications); }

    static std::vector<uint64_t> NotificationIds(const HostValue& notifications)
    {
        std::vector<uint64_t> ids;
        const Vorn::NativeValue& list = notifications.Native();
        if (list.kind.Get() != Vorn::NativeKindCollection || list.collection.data.Get() == nullptr) return ids;
        for (uint32_t i = 0; i < list.collection.size.Get(); ++i) {
            const Vorn::NativeValue* id = NativeMember(list.collection.data.Get()[i], "id");
            if (id != nullptr && NativeUnsigned(*id)) ids.push_back(*NativeUnsigned(*id));
        }
        return ids;
    }

private:
    template <size_t N>
    const char* Pick(const char* const (&choices)[N])
    {
        return choices[Below(N)];
    }

    static HostValue Parsed(const std::string& json)
    {
        HostValue value;
        ParseHostValueJson(json, &value);
        return value;
    }

    // A JSON string holding the text.
    static std::string Quoted(const std::string& text) { return NativeToJson(HostValue::String(text).Native()); }

    // The text of a leagues message's parameter: JSON of a notification, now and then broken.
    std::string MessageParams(const char* reason, FaultPlan& plan)
    {
        if (Below(6) == 0) return plan.FormatText();
        return std::string(R"({"notifyReason":")") + reason + R"(","leaguePointsDelta":)" +
               std::to_string(static_cast<int>(Below(40)) - 20) +
               R"(,"gameId":9001,"leagueItem":{"tier":"GOLD","rank":"II","queueType":"RANKED_SOLO_5x5",)" +
               R"("leaguePoints":42,"miniSeries":{"progress":"WLN","wins":1}}})";
    }

    std::mt19937& random_;
    std::vector<uint64_t> listed_;
};

}  // namespace TavHost::Testing

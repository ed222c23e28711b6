// The leagues service's own records: what its endpoints answer and publish, and what it reads
// from the resources of the plugins it observes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/static_type_info.h"

namespace Vorn::Client::Leagues::Api {

enum class Severity : int32_t { WARNING = 0, ALERT = 1 };

enum class LeagueQueueType : int32_t { NONE = 0, SOLO5V5 = 1, FLEXTT = 2, FLEXSR = 3 };

enum class LeagueTier : int32_t {
    NONE = 0,
    BRONZE = 1,
    SILVER = 2,
    GOLD = 3,
    PLATINUM = 4,
    DIAMOND = 5,
    MASTER = 6,
    CHALLENGER = 7,
};

// NA: no division, as in the apex tiers.
enum class LeagueRank : int32_t { I = 0, II = 1, III = 2, IV = 3, V = 4, NA = 5 };

// One game of a promotion series: won, lost, not yet played.
enum class Miniseries : int32_t { W = 0, L = 1, N = 2 };

enum class LeagueEmblem : int32_t { VETERAN = 0, HOTSTREAK = 1, FRESHBLOOD = 2 };

enum class LoginSessionStates : int32_t { IN_PROGRESS = 0, SUCCEEDED = 1, LOGGING_OUT = 2, ERROR = 3 };

enum class GameflowPhase : int32_t {
    None = 0,
    Lobby = 1,
    Matchmaking = 2,
    CheckedIntoTournament = 3,
    ReadyCheck = 4,
    ChampSelect = 5,
    GameStart = 6,
    FailedToLaunch = 7,
    InProgress = 8,
    Reconnect = 9,
    WaitingForStats = 10,
    PreEndOfGame = 11,
    EndOfGame = 12,
    TerminatedInError = 13,
};

// One player (or team) in a division.
struct LeagueStanding {
    std::string id;
    std::string name;
    uint64_t position = 0;  // from 1; 0 until the standings are numbered
    int64_t positionDelta = 0;
    uint64_t previousPosition = 0;  // 0: none
    std::vector<LeagueEmblem> emblems;
    uint64_t wins = 0;
    uint64_t losses = 0;
    std::vector<Miniseries> miniseriesResults;
    // Not registered: they only order the standings of apex leagues.
    uint64_t seriesWins = 0;
    uint64_t seriesLosses = 0;
    int64_t points = 0;
    bool inactive = false;
    bool pendingPromotion = false;
    bool pendingDemotion = false;
    std::string inactivityStatus;
    int64_t apexDaysUntilDecay = 0;
};

struct LeagueDivision {
    LeagueRank leagueRank = LeagueRank::I;
    std::vector<LeagueStanding> standings;
};

// One league as the endpoints show it.
struct League {
    LeagueQueueType queueType = LeagueQueueType::NONE;
    LeagueTier leagueTier = LeagueTier::NONE;
    LeagueRank requesterLeagueRank = LeagueRank::NA;
    std::string leagueName;
    std::string name;
    std::vector<LeagueDivision> leagues;  // ascending rank
    uint64_t challengerNextPromotionUpdateInMs = 0;
    // Not registered: the size of an upper apex league, and the numbering offset of the master league.
    uint64_t sizeLimit = 0;
};

struct ApexLeagues {
    std::vector<League> challengers;
    std::vector<League> masters;
};

struct LeagueTeamMember {
    uint64_t id = 0;
    std::string name;
    uint64_t totalGamePlayed = 0;
    float winRate = 0;  // percent
};

struct LeagueTeam {
    std::string id;
    std::string name;
    std::vector<LeagueTeamMember> members;
};

struct LeagueChampAndStat {
    int32_t championId = 0;
    int64_t totalGamePlayed = 0;
    float winRate = 0;  // percent
};

// What the summoner plugin answers for one summoner.
struct LeaguesSummoner {
    uint64_t summonerId = 0;
    uint64_t accountId = 0;
};

// The league data a notification carries.
struct LeagueNotificationItem {
    std::string notifyReason;
    int64_t leaguePointsDelta = 0;
    uint64_t gameId = 0;
    int64_t minGamesForSeeding = 0;
    std::string playerOrTeamId;
    std::string playerOrTeamName;
    std::string leagueName;
    std::string queueType;  // an Api queue name such as "SOLO5V5"
    std::string tier;
    std::string rank;
    int64_t points = 0;
    uint64_t previousPosition = 0;
    uint64_t wins = 0;
    uint64_t losses = 0;
    uint64_t lastPlayed = 0;
    int64_t timeUntilDecay = 0;
    std::string inactivityStatus;
    uint64_t timeUntilInactivityStatusChanges = 0;
    uint64_t timeLastDecayMessageShown = 0;
    std::vector<Miniseries> miniseriesResults;
    bool displayDecayWarning = false;
    int64_t demotionWarning = 0;
    std::string seasonEndTier;
    std::string seasonEndRank;
    uint64_t seasonEndApexPosition = 0;
    std::vector<LeagueEmblem> emblems;
    bool inactive = false;
    uint64_t totalPlayed = 0;
    uint64_t miniseriesWins = 0;
    uint64_t miniseriesTimeLeftToPlayMillis = 0;
};

// One notification.
struct LeagueNotificationResource {
    uint64_t id = 0;
    // Not registered: the id of the server message it came from, empty for the plugin's own;
    // only acknowledgement reads it.
    std::string msgId;
    std::string type;
    std::string titleType;
    Severity severity = Severity::WARNING;
    LeagueNotificationItem data;
    uint64_t priority = 0;
    bool acknowledgedByPlayer = false;
};

struct SeasonRewardConfig {
    bool QualificationWarningEnabled = false;
};

// One message of the login data packet.
struct SimpleMessage {
    uint64_t accountId = 0;
    std::string msgId;
    std::string type;
    std::vector<std::string> params;
};

struct LoginDataPacket {
    std::vector<SimpleMessage> simpleMessages;
};

struct LoginSession {
    LoginSessionStates state = LoginSessionStates::IN_PROGRESS;
    uint64_t summonerId = 0;
    uint64_t accountId = 0;
};

struct AchievedTier {
    LeagueQueueType queueType = LeagueQueueType::NONE;
    LeagueTier tier = LeagueTier::NONE;
    uint64_t division = 0;  // 1 to 5 for I to V, 0 for none
};

struct ParticipantTiers {
    uint64_t summonerId = 0;
    std::vector<AchievedTier> achievedTiers;
};

struct Queue {
    BindingProperty type;  // the queue's type name, as a string
};

struct GameflowGameData {
    Queue queue;
};

struct GameflowSession {
    GameflowPhase phase = GameflowPhase::None;
    GameflowGameData gameData;
};

}  // namespace Vorn::Client::Leagues::Api

VORN_STATIC_TYPE(ApiSeverity, Vorn::Client::Leagues::Api::Severity);
VORN_STATIC_TYPE(ApiLeagueQueueType, Vorn::Client::Leagues::Api::LeagueQueueType);
VORN_STATIC_TYPE(ApiLeagueTier, Vorn::Client::Leagues::Api::LeagueTier);
VORN_STATIC_TYPE(ApiLeagueRank, Vorn::Client::Leagues::Api::LeagueRank);
VORN_STATIC_TYPE(ApiMiniseries, Vorn::Client::Leagues::Api::Miniseries);
VORN_STATIC_TYPE(ApiLeagueEmblem, Vorn::Client::Leagues::Api::LeagueEmblem);
VORN_STATIC_TYPE(ApiLoginSessionStates, Vorn::Client::Leagues::Api::LoginSessionStates);
VORN_STATIC_TYPE(ApiGameflowPhase, Vorn::Client::Leagues::Api::GameflowPhase);
VORN_STATIC_TYPE(ApiLeagueStanding, Vorn::Client::Leagues::Api::LeagueStanding);
VORN_STATIC_TYPE(ApiLeagueDivision, Vorn::Client::Leagues::Api::LeagueDivision);
VORN_STATIC_TYPE(ApiLeague, Vorn::Client::Leagues::Api::League);
VORN_STATIC_TYPE(ApiApexLeagues, Vorn::Client::Leagues::Api::ApexLeagues);
VORN_STATIC_TYPE(ApiLeagueTeamMember, Vorn::Client::Leagues::Api::LeagueTeamMember);
VORN_STATIC_TYPE(ApiLeagueTeam, Vorn::Client::Leagues::Api::LeagueTeam);
VORN_STATIC_TYPE(ApiLeagueChampAndStat, Vorn::Client::Leagues::Api::LeagueChampAndStat);
VORN_STATIC_TYPE(ApiLeaguesSummoner, Vorn::Client::Leagues::Api::LeaguesSummoner);
VORN_STATIC_TYPE(ApiLeagueNotificationItem, Vorn::Client::Leagues::Api::LeagueNotificationItem);
VORN_STATIC_TYPE(ApiLeagueNotificationResource, Vorn::Client::Leagues::Api::LeagueNotificationResource);
VORN_STATIC_TYPE(ApiSeasonRewardConfig, Vorn::Client::Leagues::Api::SeasonRewardConfig);
VORN_STATIC_TYPE(ApiSimpleMessage, Vorn::Client::Leagues::Api::SimpleMessage);
VORN_STATIC_TYPE(ApiLoginDataPacket, Vorn::Client::Leagues::Api::LoginDataPacket);
VORN_STATIC_TYPE(ApiLoginSession, Vorn::Client::Leagues::Api::LoginSession);
VORN_STATIC_TYPE(ApiAchievedTier, Vorn::Client::Leagues::Api::AchievedTier);
VORN_STATIC_TYPE(ApiParticipantTiers, Vorn::Client::Leagues::Api::ParticipantTiers);
VORN_STATIC_TYPE(ApiQueue, Vorn::Client::Leagues::Api::Queue);
VORN_STATIC_TYPE(ApiGameflowGameData, Vorn::Client::Leagues::Api::GameflowGameData);
VORN_STATIC_TYPE(ApiGameflowSession, Vorn::Client::Leagues::Api::GameflowSession);
// Vectors that are members, route arguments or answers.
VORN_STATIC_TYPE(ApiVectorLeagueEmblem, std::vector<Vorn::Client::Leagues::Api::LeagueEmblem>);
VORN_STATIC_TYPE(ApiVectorMiniseries, std::vector<Vorn::Client::Leagues::Api::Miniseries>);
VORN_STATIC_TYPE(ApiVectorLeagueStanding, std::vector<Vorn::Client::Leagues::Api::LeagueStanding>);
VORN_STATIC_TYPE(ApiVectorLeagueDivision, std::vector<Vorn::Client::Leagues::Api::LeagueDivision>);
VORN_STATIC_TYPE(ApiVectorLeague, std::vector<Vorn::Client::Leagues::Api::League>);
VORN_STATIC_TYPE(ApiVectorLeagueTeamMember, std::vector<Vorn::Client::Leagues::Api::LeagueTeamMember>);
VORN_STATIC_TYPE(ApiVectorLeagueChampAndStat, std::vector<Vorn::Client::Leagues::Api::LeagueChampAndStat>);
VORN_STATIC_TYPE(ApiVectorLeagueNotificationResource,
                 std::vector<Vorn::Client::Leagues::Api::LeagueNotificationResource>);
VORN_STATIC_TYPE(ApiVectorSimpleMessage, std::vector<Vorn::Client::Leagues::Api::SimpleMessage>);
VORN_STATIC_TYPE(ApiVectorAchievedTier, std::vector<Vorn::Client::Leagues::Api::AchievedTier>);
VORN_STATIC_TYPE(ApiVectorParticipantTiers, std::vector<Vorn::Client::Leagues::Api::ParticipantTiers>);
VORN_STATIC_TYPE(ApiVectorLeagueQueueType, std::vector<Vorn::Client::Leagues::Api::LeagueQueueType>);

// The records the leagues service exchanges with the game servers: the replies of the "leagues"
// service methods, the arguments and replies of its LCDS calls, and the server's leagues message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "binding/static_type_info.h"

namespace Vorn::Client::Leagues::LCDS {

// No value for 0: the Api enums add NONE (queue, tier) and NA (rank) for what the server leaves out.
enum class LeaguesLcdsQueueType : int32_t { RANKED_SOLO_5x5 = 1, RANKED_FLEX_SR = 2, RANKED_FLEX_TT = 3 };

enum class LeaguesLcdsLeagueTier : int32_t {
    BRONZE = 1,
    SILVER = 2,
    GOLD = 3,
    PLATINUM = 4,
    DIAMOND = 5,
    MASTER = 6,
    CHALLENGER = 7,
};

enum class LeaguesLcdsLeagueRank : int32_t { I = 0, II = 1, III = 2, IV = 3, V = 4 };

// A promotion series in progress; progress has one letter per game: "W", "L" or "N".
struct LeaguesLcdsMiniSeriesDTO {
    std::string progress;
    uint64_t wins = 0;
    uint64_t losses = 0;
    uint64_t target = 0;
    uint64_t timeLeftToPlayMillis = 0;
};

// One player's position in one league.
struct LeaguesLcdsLeagueItemDTO {
    std::string playerOrTeamId;
    std::string playerOrTeamName;
    uint64_t previousDayLeaguePosition = 0;
    uint64_t wins = 0;
    uint64_t losses = 0;
    bool hotStreak = false;
    bool veteran = false;
    bool freshBlood = false;
    LeaguesLcdsMiniSeriesDTO miniSeries;
    int32_t leaguePoints = 0;
    LeaguesLcdsQueueType queueType{};
    LeaguesLcdsLeagueTier tier{};
    LeaguesLcdsLeagueRank rank{};
    bool inactive = false;
    bool displayDecayWarning = false;
    std::string inactivityStatus;
    uint64_t timeUntilInactivityStatusChanges = 0;
    uint64_t demotionWarning = 0;
    int32_t apexDaysUntilDecay = 0;
};

// A position with its signed token.
struct SignedLeagueItemDTO {
    LeaguesLcdsLeagueItemDTO item;
    std::string jwt;
};

// One league as the server sends it.
struct LeagueListDTO {
    std::string name;
    LeaguesLcdsLeagueTier tier{};
    LeaguesLcdsQueueType queue{};
    std::string requestorsName;
    std::vector<LeaguesLcdsLeagueItemDTO> entries;
    uint64_t nextApexUpdate = 0;
    uint64_t maxLeagueSize = 0;
};

// A league of the player's own, handed on as the league it holds. Its maxLeagueSize is not
// registered, so it stays 0 in a record read from the server.
struct LeaguesLcdsSummonerLeagueListDTO {
    LeagueListDTO league;
    LeaguesLcdsLeagueRank requestorsRank{};
};

struct SummonerLeaguesDTO {
    std::vector<LeaguesLcdsSummonerLeagueListDTO> summonerLeagues;
};

struct SummonerLeagueItemsDTO {
    std::vector<LeaguesLcdsLeagueItemDTO> summonerLeagues;
};

struct SignedSummonerLeagueItemsDTO {
    std::vector<SignedLeagueItemDTO> summonerLeagues;
};

struct LeaguesLcdsTeamMemberInfoDTO {
    uint64_t playerId = 0;
    std::string playerName;
};

struct LeaguesLcdsRosterDTO {
    std::vector<LeaguesLcdsTeamMemberInfoDTO> memberList;
};

struct LeaguesLcdsTeamIdDTO {
    std::string fullId;
};

struct TeamDTO {
    LeaguesLcdsTeamIdDTO teamId;
    std::string name;
    LeaguesLcdsRosterDTO roster;
};

// One statistic; championId 0 is over all champions.
struct LeaguesLcdsAggregatedStat {
    uint64_t id = 0;
    float value = 0;
    std::string statType;
    int32_t championId = 0;
};

struct LeaguesLcdsChampionStatInfo {
    int32_t championId = 0;
    std::vector<LeaguesLcdsAggregatedStat> stats;
    int32_t totalGamesPlayed = 0;
};

struct LeaguesLcdsAggregatedStatsKey {
    uint64_t userId = 0;
    std::string gameMode;
};

struct AggregatedStats {
    LeaguesLcdsAggregatedStatsKey key;
    std::vector<LeaguesLcdsAggregatedStat> lifetimeStatistics;
};

struct LeaguesLcdsPlayerAggregatedStats {
    uint64_t playerId = 0;
    AggregatedStats aggregatedStats;
};

struct TeamAggregatedStats {
    LeaguesLcdsTeamIdDTO id;
    std::string queueType;
    std::vector<LeaguesLcdsPlayerAggregatedStats> playerAggregatedStatsList;
};

// A server dialog message, and the answer to one.
struct LeaguesLcdsSimpleMessage {
    uint64_t accountId = 0;
    std::string msgId;
    std::string type;
    std::vector<std::string> params;
};

struct LeaguesSimpleMessageResponse {
    uint64_t accountId = 0;
    std::string msgId;
    std::string command;
};

struct LeagueTierAndRankDTO {
    std::string playerOrTeamId;  // a summoner id in decimal
    std::string playerOrTeamName;
    LeaguesLcdsQueueType queueType{};
    LeaguesLcdsLeagueTier tier{};
    LeaguesLcdsLeagueRank rank{};
};

}  // namespace Vorn::Client::Leagues::LCDS

VORN_STATIC_TYPE(LcdsQueueType, Vorn::Client::Leagues::LCDS::LeaguesLcdsQueueType);
VORN_STATIC_TYPE(LcdsLeagueTier, Vorn::Client::Leagues::LCDS::LeaguesLcdsLeagueTier);
VORN_STATIC_TYPE(LcdsLeagueRank, Vorn::Client::Leagues::LCDS::LeaguesLcdsLeagueRank);
VORN_STATIC_TYPE(LcdsMiniSeriesDTO, Vorn::Client::Leagues::LCDS::LeaguesLcdsMiniSeriesDTO);
VORN_STATIC_TYPE(LcdsLeagueItemDTO, Vorn::Client::Leagues::LCDS::LeaguesLcdsLeagueItemDTO);
VORN_STATIC_TYPE(LcdsSignedLeagueItemDTO, Vorn::Client::Leagues::LCDS::SignedLeagueItemDTO);
VORN_STATIC_TYPE(LcdsLeagueListDTO, Vorn::Client::Leagues::LCDS::LeagueListDTO);
VORN_STATIC_TYPE(LcdsSummonerLeagueListDTO, Vorn::Client::Leagues::LCDS::LeaguesLcdsSummonerLeagueListDTO);
VORN_STATIC_TYPE(LcdsSummonerLeaguesDTO, Vorn::Client::Leagues::LCDS::SummonerLeaguesDTO);
VORN_STATIC_TYPE(LcdsSummonerLeagueItemsDTO, Vorn::Client::Leagues::LCDS::SummonerLeagueItemsDTO);
VORN_STATIC_TYPE(LcdsSignedSummonerLeagueItemsDTO, Vorn::Client::Leagues::LCDS::SignedSummonerLeagueItemsDTO);
VORN_STATIC_TYPE(LcdsTeamMemberInfoDTO, Vorn::Client::Leagues::LCDS::LeaguesLcdsTeamMemberInfoDTO);
VORN_STATIC_TYPE(LcdsRosterDTO, Vorn::Client::Leagues::LCDS::LeaguesLcdsRosterDTO);
VORN_STATIC_TYPE(LcdsTeamIdDTO, Vorn::Client::Leagues::LCDS::LeaguesLcdsTeamIdDTO);
VORN_STATIC_TYPE(LcdsTeamDTO, Vorn::Client::Leagues::LCDS::TeamDTO);
VORN_STATIC_TYPE(LcdsAggregatedStat, Vorn::Client::Leagues::LCDS::LeaguesLcdsAggregatedStat);
VORN_STATIC_TYPE(LcdsChampionStatInfo, Vorn::Client::Leagues::LCDS::LeaguesLcdsChampionStatInfo);
VORN_STATIC_TYPE(LcdsAggregatedStatsKey, Vorn::Client::Leagues::LCDS::LeaguesLcdsAggregatedStatsKey);
VORN_STATIC_TYPE(LcdsAggregatedStats, Vorn::Client::Leagues::LCDS::AggregatedStats);
VORN_STATIC_TYPE(LcdsPlayerAggregatedStats, Vorn::Client::Leagues::LCDS::LeaguesLcdsPlayerAggregatedStats);
VORN_STATIC_TYPE(LcdsTeamAggregatedStats, Vorn::Client::Leagues::LCDS::TeamAggregatedStats);
VORN_STATIC_TYPE(LcdsSimpleMessage, Vorn::Client::Leagues::LCDS::LeaguesLcdsSimpleMessage);
VORN_STATIC_TYPE(LcdsSimpleMessageResponse, Vorn::Client::Leagues::LCDS::LeaguesSimpleMessageResponse);
VORN_STATIC_TYPE(LcdsLeagueTierAndRankDTO, Vorn::Client::Leagues::LCDS::LeagueTierAndRankDTO);
// Vectors that are members or replies.
VORN_STATIC_TYPE(LcdsVectorLeagueItemDTO, std::vector<Vorn::Client::Leagues::LCDS::LeaguesLcdsLeagueItemDTO>);
VORN_STATIC_TYPE(LcdsVectorSignedLeagueItemDTO, std::vector<Vorn::Client::Leagues::LCDS::SignedLeagueItemDTO>);
VORN_STATIC_TYPE(LcdsVectorSummonerLeagueListDTO,
                 std::vector<Vorn::Client::Leagues::LCDS::LeaguesLcdsSummonerLeagueListDTO>);
VORN_STATIC_TYPE(LcdsVectorTeamMemberInfoDTO, std::vector<Vorn::Client::Leagues::LCDS::LeaguesLcdsTeamMemberInfoDTO>);
VORN_STATIC_TYPE(LcdsVectorAggregatedStat, std::vector<Vorn::Client::Leagues::LCDS::LeaguesLcdsAggregatedStat>);
VORN_STATIC_TYPE(LcdsVectorPlayerAggregatedStats,
                 std::vector<Vorn::Client::Leagues::LCDS::LeaguesLcdsPlayerAggregatedStats>);
VORN_STATIC_TYPE(LcdsVectorTeamAggregatedStats, std::vector<Vorn::Client::Leagues::LCDS::TeamAggregatedStats>);
VORN_STATIC_TYPE(LcdsVectorLeagueTierAndRankDTO, std::vector<Vorn::Client::Leagues::LCDS::LeagueTierAndRankDTO>);
// The results of the server calls that are waited for.
VORN_STATIC_TYPE(MaybeFailureLeagueListDTO,
                 Vorn::MaybeType<Vorn::Failure, Vorn::Client::Leagues::LCDS::LeagueListDTO>);
VORN_STATIC_TYPE(MaybeFailureSummonerLeaguesDTO,
                 Vorn::MaybeType<Vorn::Failure, Vorn::Client::Leagues::LCDS::SummonerLeaguesDTO>);
VORN_STATIC_TYPE(MaybeFailureSummonerLeagueItemsDTO,
                 Vorn::MaybeType<Vorn::Failure, Vorn::Client::Leagues::LCDS::SummonerLeagueItemsDTO>);
VORN_STATIC_TYPE(MaybeFailureSignedSummonerLeagueItemsDTO,
                 Vorn::MaybeType<Vorn::Failure, Vorn::Client::Leagues::LCDS::SignedSummonerLeagueItemsDTO>);
VORN_STATIC_TYPE(MaybeFailureVectorLeagueTierAndRankDTO,
                 Vorn::MaybeType<Vorn::Failure, std::vector<Vorn::Client::Leagues::LCDS::LeagueTierAndRankDTO>>);
VORN_STATIC_TYPE(MaybeFailureTeamDTO, Vorn::MaybeType<Vorn::Failure, Vorn::Client::Leagues::LCDS::TeamDTO>);
VORN_STATIC_TYPE(MaybeFailureAggregatedStats,
                 Vorn::MaybeType<Vorn::Failure, Vorn::Client::Leagues::LCDS::AggregatedStats>);
VORN_STATIC_TYPE(MaybeFailureVectorTeamAggregatedStats,
                 Vorn::MaybeType<Vorn::Failure, std::vector<Vorn::Client::Leagues::LCDS::TeamAggregatedStats>>);

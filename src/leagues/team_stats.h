// Turns the servers' team, statistics and tier replies into what the team, top-champions and tiers
// endpoints answer. Free functions without state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "leagues/api_records.h"
#include "leagues/lcds_records.h"

namespace Vorn::Client::Leagues {

inline constexpr char kTotalSessionsPlayed[] = "TOTAL_SESSIONS_PLAYED";
inline constexpr char kTotalSessionsWon[] = "TOTAL_SESSIONS_WON";
// How many of a summoner's champions the top-champions endpoint answers.
inline constexpr size_t kTopChampionsLimit = 5;

using TeamMemberMap = std::unordered_map<uint64_t, Api::LeagueTeamMember>;

// A statistic's value as a count, the fraction dropped. NaN gives 0 and values beyond the range
// saturate, so no server value can make the conversion undefined; a negative value gives 0.
uint64_t ToUnsignedCount(float value);
// The same for a signed count; a negative value stays negative.
int64_t ToSignedCount(float value);

// A decimal id text: leading white space skipped, an optional sign (minus negates modulo 2^64),
// then the digits up to the first other character. Nothing when there is no digit or the number
// is beyond 64 bits.
std::optional<uint64_t> ParsePlayerOrTeamId(std::string_view text);

// The roster's members by player id, without statistics; of two entries with one id the first stays.
TeamMemberMap MakeTeamMemberMap(const LCDS::TeamDTO& team);
// Sets the games played and the win rate of the members the statistics name; a player listed in
// several queues' statistics ends with the last.
void MergeTeamMemberStats(const std::vector<LCDS::TeamAggregatedStats>& stats, TeamMemberMap& members);

// The champions with the most games (at most kTopChampionsLimit), with their win rates.
std::vector<Api::LeagueChampAndStat> SelectTopChampions(const LCDS::AggregatedStats& stats);
// The most games first; equal counts in no fixed order.
void SortTopChampions(std::vector<Api::LeagueChampAndStat>& champions);

// The reply's tiers grouped by summoner, each summoner once, in the order of first appearance; a
// row whose id text holds no number is skipped.
std::vector<Api::ParticipantTiers> ConvertParticipantTiers(const std::vector<LCDS::LeagueTierAndRankDTO>& reply);

}  // namespace Vorn::Client::Leagues

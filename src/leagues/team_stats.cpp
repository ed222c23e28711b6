/*
 * Reshapes server replies into endpoint records, with no state kept between calls. For a team,
 * MakeTeamMemberMap has to run first, because MergeTeamMemberStats fills in only players already
 * in the map. Top champions are built from the played rows, joined with the won rows, then sorted
 * and cut. Tier rows are grouped by the number parsed from their id text. Server numbers arrive as
 * floats and pass through the saturating conversions before they are used as counts.
 */
#include "leagues/team_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "leagues/league_conversion.h"

namespace Vorn::Client::Leagues {

namespace {

// The maps start small: a team or a game has few players.
constexpr size_t kInitialBuckets = 8;

// 2^64 and 2^63, exact in single precision.
constexpr float kTwoTo64 = 18446744073709551616.0f;
constexpr float kTwoTo63 = 9223372036854775808.0f;

// won / played in percent, in single precision.
float WinRate(float won, float played)
{
    // Callers check that `played` is at least 1 first; nothing here guards against dividing by
    // zero.
    return won / played * 100.0f;
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Divisions count from 1 while the rank enumerators count from 0, so value 3 gives division 4.
// Tiers from MASTER upward in the enumeration have no division and give 0, as does a rank outside
// 0 to 4.
uint64_t ConvertDivision(Api::LeagueTier tier, LCDS::LeaguesLcdsLeagueRank rank)
{
    if (tier >= Api::LeagueTier::MASTER) {
        return 0;
    }
    const auto value = static_cast<int32_t>(rank);
    return value >= 0 && value <= 4 ? static_cast<uint64_t>(value) + 1 : 0;
}

}  // namespace

uint64_t ToUnsignedCount(float value)
{
    if (std::isnan(value) || value <= 0.0f) {
        return 0;
    }
    // The limit itself is included, since 2^64 is one more than uint64 can hold. Casting an
    // out-of-range float is undefined, so this test has to come before the cast.
    if (value >= kTwoTo64) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(value);
}

int64_t ToSignedCount(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kTwoTo63) {
        return std::numeric_limits<int64_t>::max();
    }
    // Strictly less, unlike the upper test: -2^63 is itself a valid int64 and converts exactly.
    if (value < -kTwoTo63) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

std::optional<uint64_t> ParsePlayerOrTeamId(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsWhiteSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const size_t firstDigit = at;
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const auto digit = static_cast<uint64_t>(text[at] - '0');
        // Tests before multiplying, so `value` never wraps. After 1844674407370955161 the digit 5
        // is accepted and gives the largest uint64, while a 6 is refused.
        if (value > (kMax - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    // Catches empty text, a lone sign and text that starts with another character. "12abc" passes
    // and gives 12.
    if (at == firstDigit) {
        return std::nullopt;
    }
    // Unsigned arithmetic: the negation wraps modulo 2^64.
    return negative ? 0 - value : value;
}

TeamMemberMap MakeTeamMemberMap(const LCDS::TeamDTO& team)
{
    TeamMemberMap members(kInitialBuckets);
    members.max_load_factor(1.0f);
    for (const LCDS::LeaguesLcdsTeamMemberInfoDTO& entry : team.roster.memberList) {
        members.try_emplace(entry.playerId, Api::LeagueTeamMember{entry.playerId, entry.playerName, 0, 0.0f});
    }
    return members;
}

void MergeTeamMemberStats(const std::vector<LCDS::TeamAggregatedStats>& stats, TeamMemberMap& members)
{
    for (const LCDS::TeamAggregatedStats& queueStats : stats) {
        for (const LCDS::LeaguesLcdsPlayerAggregatedStats& player : queueStats.playerAggregatedStatsList) {
            // Players in the statistics who are not on the roster are skipped, never added.
            const auto member = members.find(player.playerId);
            if (member == members.end()) {
                continue;
            }
            // Counts of their own rather than a -1 marker, which a saturated count could equal.
            std::optional<uint64_t> played;
            std::optional<uint64_t> won;
            // Only rows with champion id 0 count here, the same rows SelectTopChampions leaves
            // out. The scan stops once both counts are found; until then a repeated row replaces
            // the earlier one.
            for (const LCDS::LeaguesLcdsAggregatedStat& row : player.aggregatedStats.lifetimeStatistics) {
                if (row.championId != 0) {
                    continue;
                }
                if (row.statType == kTotalSessionsPlayed) {
                    played = ToUnsignedCount(row.value);
                } else if (row.statType == kTotalSessionsWon) {
                    won = ToUnsignedCount(row.value);
                } else {
                    continue;
                }
                if (played && won) {
                    break;
                }
            }
            // Written even when no matching row was found, so a later queue without these rows
            // sets the member back to 0. With 20 played and 13 won the win rate is about 65; a
            // missing won row gives 0.
            member->second.totalGamePlayed = played.value_or(0);
            member->second.winRate = played && *played >= 1 && won
                                         ? WinRate(static_cast<float>(*won), static_cast<float>(*played))
                                         : 0.0f;
        }
    }
}

std::vector<Api::LeagueChampAndStat> SelectTopChampions(const LCDS::AggregatedStats& stats)
{
    const std::vector<LCDS::LeaguesLcdsAggregatedStat>& rows = stats.lifetimeStatistics;
    // The first won row of each champion, found in one pass instead of a search per played row.
    std::unordered_map<int32_t, float> firstWon(kInitialBuckets);
    for (const LCDS::LeaguesLcdsAggregatedStat& row : rows) {
        if (row.statType == kTotalSessionsWon) {
            firstWon.try_emplace(row.championId, row.value);
        }
    }
    std::vector<Api::LeagueChampAndStat> champions;
    for (const LCDS::LeaguesLcdsAggregatedStat& row : rows) {
        if (row.championId == 0 || row.statType != kTotalSessionsPlayed) {
            continue;
        }
        // One entry for each played row, so a champion with two such rows appears twice. The rate
        // divides the unrounded won value by the count with its fraction dropped: 22 won of 40
        // gives about 55.
        Api::LeagueChampAndStat champion{row.championId, ToSignedCount(row.value), 0.0f};
        const auto won = firstWon.find(row.championId);
        if (won != firstWon.end() && champion.totalGamePlayed >= 1) {
            champion.winRate = WinRate(won->second, static_cast<float>(champion.totalGamePlayed));
        }
        champions.push_back(champion);
    }
    // Sorting has to come before the cut, otherwise the first rows of the reply would be kept
    // instead of the most played champions.
    SortTopChampions(champions);
    if (champions.size() > kTopChampionsLimit) {
        champions.resize(kTopChampionsLimit);
    }
    return champions;
}

void SortTopChampions(std::vector<Api::LeagueChampAndStat>& champions)
{
    std::sort(champions.begin(), champions.end(),
              [](const Api::LeagueChampAndStat& a, const Api::LeagueChampAndStat& b) {
                  // Has to stay a strict comparison: std::sort requires equal elements to compare
                  // false both ways.
                  return a.totalGamePlayed > b.totalGamePlayed;
              });
}

std::vector<Api::ParticipantTiers> ConvertParticipantTiers(const std::vector<LCDS::LeagueTierAndRankDTO>& reply)
{
    std::vector<Api::ParticipantTiers> participants;
    // Summoner id to its row in participants, so the answer keeps the order of first appearance.
    std::unordered_map<uint64_t, size_t> rowsById(kInitialBuckets);
    rowsById.max_load_factor(1.0f);
    for (const LCDS::LeagueTierAndRankDTO& row : reply) {
        const std::optional<uint64_t> summonerId = ParsePlayerOrTeamId(row.playerOrTeamId);
        if (!summonerId) {
            continue;
        }
        const Api::LeagueTier tier = ConvertLcdsTier(row.tier);
        const Api::AchievedTier achieved{ConvertLcdsQueueType(row.queueType), tier, ConvertDivision(tier, row.rank)};
        // The size before the push is the index the new row will get. For ids 7, 9, 7 the map
        // stores 0 and 1, and the third row finds index 0 and adds its tier there. Indexes stay
        // valid when the vector grows, which pointers to its rows would not.
        const auto [found, inserted] = rowsById.try_emplace(*summonerId, participants.size());
        if (inserted) {
            participants.push_back(Api::ParticipantTiers{*summonerId, {achieved}});
        } else {
            participants[found->second].achievedTiers.push_back(achieved);
        }
    }
    return participants;
}

}  // namespace Vorn::Client::Leagues

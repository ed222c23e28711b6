// The conversions behind the team, top-champions and tiers endpoints.
#include "leagues/team_stats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Vorn::Client::Leagues;
using testing::ElementsAre;
using testing::Field;
using testing::FloatEq;

constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();
constexpr int64_t kMaxI64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinI64 = std::numeric_limits<int64_t>::min();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Builds one statistics row. A player's or champion's figures are spread over several such rows,
// told apart by championId and statType.
LCDS::LeaguesLcdsAggregatedStat Stat(int32_t championId, const char* statType, float value)
{
    LCDS::LeaguesLcdsAggregatedStat stat;
    stat.championId = championId;
    stat.statType = statType;
    stat.value = value;
    return stat;
}

// Champion 0 stands for the total over all champions, which is the row the team statistics read
// and the top champions leave out.
LCDS::LeaguesLcdsAggregatedStat Played(int32_t championId, float value)
{
    return Stat(championId, kTotalSessionsPlayed, value);
}

LCDS::LeaguesLcdsAggregatedStat Won(int32_t championId, float value)
{
    return Stat(championId, kTotalSessionsWon, value);
}

// ---------------------------------------------------------------------------------------------
// Counts and ids taken from server values

TEST(StatisticCounts, UnsignedCountsDropTheFractionAndNeverLeaveTheirRange)
{
    struct Case {
        float value;
        uint64_t expected;
    };
    // The float 18446744073709551616 is 2^64, one more than the largest uint64_t, so the upper
    // limit has to catch equality as well. Converting such a value, a negative one of -1 or less,
    // or NaN directly would be undefined behaviour in C++, which is why each has a fixed result
    // here.
    const Case cases[] = {
        {0.0f, 0},           {0.5f, 0},          {10.9f, 10},         {16777216.0f, 16777216},
        {-3.0f, 0},          {-0.5f, 0},         {kNaN, 0},           {-kNaN, 0},
        {kInfinity, kMaxU64}, {-kInfinity, 0},   {1e20f, kMaxU64},    {18446744073709551616.0f, kMaxU64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUnsignedCount(c.value), c.expected) << c.value;
    }
}

TEST(StatisticCounts, SignedCountsKeepTheirSignAndSaturate)
{
    struct Case {
        float value;
        int64_t expected;
    };
    // The fraction is cut towards zero, so -3.7 gives -3 and not -4. -2^63 can be held exactly by
    // a float and is itself the lowest int64_t, so it is a valid value as well as the lower limit.
    const Case cases[] = {
        {0.5f, 0},         {42.0f, 42},          {-3.7f, -3},         {kNaN, 0},
        {kInfinity, kMaxI64}, {-kInfinity, kMinI64}, {1e19f, kMaxI64}, {-1e19f, kMinI64},
        {-9223372036854775808.0f, kMinI64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToSignedCount(c.value), c.expected) << c.value;
    }
}

// The rules match those of strtoull: leading white space and one sign are accepted, and reading
// stops at the first character that is not a digit.
TEST(PlayerOrTeamIds, ReadTheLeadingDecimalNumber)
{
    struct Case {
        const char* text;
        std::optional<uint64_t> expected;
    };
    // A minus sign negates modulo 2^64, so "-1" becomes the largest value and
    // "-18446744073709551615" becomes 1. Leading zeros do not count towards the range. "0" is a
    // number and must stay distinct from the empty result for text that has none.
    const Case cases[] = {
        {"21", 21},
        {"0", 0},
        {" \t\n\v\f\r21", 21},
        {"+21", 21},
        {"21abc", 21},
        {"21 4711", 21},
        {"-1", kMaxU64},
        {"-0", 0},
        {"18446744073709551615", kMaxU64},
        {"-18446744073709551615", 1},
        {"00000000000000000000021", 21},
        // No number in them.
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"- 5", std::nullopt},
        {"x21", std::nullopt},
        // Beyond 64 bits.
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePlayerOrTeamId(c.text), c.expected) << '"' << c.text << '"';
    }
}

// ---------------------------------------------------------------------------------------------
// Team members and their statistics

LCDS::TeamDTO Team(std::vector<LCDS::LeaguesLcdsTeamMemberInfoDTO> members)
{
    LCDS::TeamDTO team;
    team.teamId.fullId = "TEAM-1";
    team.name = "Wolves";
    team.roster.memberList = std::move(members);
    return team;
}

// One queue's statistics for several players. The merge takes a list of these, one entry per
// queue.
LCDS::TeamAggregatedStats QueueStats(std::vector<LCDS::LeaguesLcdsPlayerAggregatedStats> players)
{
    LCDS::TeamAggregatedStats stats;
    stats.queueType = "RANKED_TEAM_5x5";
    stats.playerAggregatedStatsList = std::move(players);
    return stats;
}

LCDS::LeaguesLcdsPlayerAggregatedStats PlayerStats(uint64_t playerId,
                                                  std::vector<LCDS::LeaguesLcdsAggregatedStat> rows)
{
    LCDS::LeaguesLcdsPlayerAggregatedStats stats;
    stats.playerId = playerId;
    stats.aggregatedStats.lifetimeStatistics = std::move(rows);
    return stats;
}

TEST(TeamMemberMap, HoldsEveryRosterMemberOnceWithoutStatistics)
{
    // Id 7 is listed twice, so three roster entries give two members.
    const TeamMemberMap members = MakeTeamMemberMap(Team({{7, "Ann"}, {9, "Bo"}, {7, "Ann again"}}));

    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members.at(7).id, 7u);
    EXPECT_EQ(members.at(7).name, "Ann");  // the first entry of an id stays
    EXPECT_EQ(members.at(9).name, "Bo");
    for (const auto& [id, member] : members) {
        EXPECT_EQ(member.totalGamePlayed, 0u) << id;
        EXPECT_EQ(member.winRate, 0.0f) << id;
    }
    EXPECT_TRUE(MakeTeamMemberMap(Team({})).empty());
}

// One case of the table below: the rows of a single player and the games and win rate in percent
// expected from them.
struct MergeCase {
    const char* name;
    std::vector<LCDS::LeaguesLcdsAggregatedStat> rows;
    uint64_t games;
    float rate;
};

TEST(TeamMemberStats, TakeTheOverallGamesAndWinsOfEachMember)
{
    // Both values are cut to whole numbers before dividing: 10.9 played and 4.9 won count as 10
    // and 4, which gives 40 %. With zero games the rate stays 0 and nothing is divided, which
    // covers a missing, NaN or negative played row. Reading stops as soon as one played and one
    // won row for champion 0 have been seen, so {5, 8 played, 2 won} gives 2 of 8, while a second
    // pair after the first is ignored.
    const MergeCase cases[] = {
        {"played and won", {Played(0, 10), Won(0, 4)}, 10, 40.0f},
        {"won listed first", {Won(0, 3), Played(0, 4)}, 4, 75.0f},
        {"fraction dropped", {Played(0, 10.9f), Won(0, 4.9f)}, 10, 40.0f},
        {"no game played", {Played(0, 0), Won(0, 0)}, 0, 0.0f},
        {"played only", {Played(0, 12)}, 12, 0.0f},
        {"won only", {Won(0, 3)}, 0, 0.0f},
        {"nothing", {}, 0, 0.0f},
        {"per-champion rows ignored", {Played(5, 90), Won(5, 80), Played(0, 10), Won(0, 5)}, 10, 50.0f},
        {"other statistics ignored", {Stat(0, "TOTAL_SESSIONS_LOST", 7), Played(0, 8), Won(0, 2)}, 8, 25.0f},
        {"names are case-sensitive", {Stat(0, "total_sessions_played", 8), Won(0, 2)}, 0, 0.0f},
        {"a later row overwrites until both are found", {Played(0, 5), Played(0, 8), Won(0, 2)}, 8, 25.0f},
        {"rows after both are found are not read", {Played(0, 10), Won(0, 5), Played(0, 20), Won(0, 1)}, 10, 50.0f},
        {"NaN played", {Played(0, kNaN), Won(0, 2)}, 0, 0.0f},
        {"negative played", {Played(0, -4), Won(0, 2)}, 0, 0.0f},
        {"NaN won", {Played(0, 10), Won(0, kNaN)}, 10, 0.0f},
        // A saturated count is a count, not "not found".
        {"huge played", {Played(0, 1e30f), Won(0, 1e30f)}, kMaxU64, 100.0f},
    };
    for (const MergeCase& c : cases) {
        // A new map for each case, so that no case starts with the numbers of the one before.
        TeamMemberMap members = MakeTeamMemberMap(Team({{7, "Ann"}}));
        MergeTeamMemberStats({QueueStats({PlayerStats(7, c.rows)})}, members);
        EXPECT_EQ(members.at(7).totalGamePlayed, c.games) << c.name;
        EXPECT_THAT(members.at(7).winRate, FloatEq(c.rate)) << c.name;
    }
}

// Queues are not added up: each entry for a player replaces what an earlier queue gave. A player
// who is not in the map is not added to it.
TEST(TeamMemberStats, TheLastQueueOfAPlayerWinsAndStrangersChangeNothing)
{
    TeamMemberMap members = MakeTeamMemberMap(Team({{7, "Ann"}, {9, "Bo"}, {11, "Cy"}}));
    // Player 9 has 5 wins of 20 in the first queue and 1 of 2 in the second, and ends with 2 games
    // and 50 %. Adding them up would give 22 games. Player 11 is in neither queue and keeps the
    // zeros from the roster.
    const std::vector<LCDS::TeamAggregatedStats> stats = {
        QueueStats({PlayerStats(7, {Played(0, 10), Won(0, 4)}), PlayerStats(9, {Played(0, 20), Won(0, 5)}),
                    PlayerStats(404, {Played(0, 99), Won(0, 99)})}),
        QueueStats({PlayerStats(9, {Played(0, 2), Won(0, 1)}), PlayerStats(7, {})}),
    };

    MergeTeamMemberStats(stats, members);

    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members.count(404), 0u);
    // The second queue's entry of 7 has no rows: its statistics are gone.
    EXPECT_EQ(members.at(7).totalGamePlayed, 0u);
    EXPECT_EQ(members.at(7).winRate, 0.0f);
    EXPECT_EQ(members.at(9).totalGamePlayed, 2u);
    EXPECT_THAT(members.at(9).winRate, FloatEq(50.0f));
    EXPECT_EQ(members.at(11).totalGamePlayed, 0u);
    EXPECT_EQ(members.at(11).name, "Cy");
}

// ---------------------------------------------------------------------------------------------
// Top champions

LCDS::AggregatedStats Lifetime(std::vector<LCDS::LeaguesLcdsAggregatedStat> rows)
{
    LCDS::AggregatedStats stats;
    stats.key.userId = 2100;
    stats.key.gameMode = "CLASSIC";
    stats.lifetimeStatistics = std::move(rows);
    return stats;
}

// Matches one result row by champion, games and win rate. FloatEq allows for the rounding of the
// division.
auto Champion(int32_t championId, int64_t games, float rate)
{
    return testing::AllOf(Field(&Api::LeagueChampAndStat::championId, championId),
                          Field(&Api::LeagueChampAndStat::totalGamePlayed, games),
                          Field(&Api::LeagueChampAndStat::winRate, FloatEq(rate)));
}

TEST(TopChampions, EachPlayedRowOfAChampionGivesARowWithItsWinRate)
{
    // Each played row starts a result, and the won row is then looked up by champion. For 12 the
    // first won row gives 9 of 10, or 90 %, and the later one is ignored. For 41 the half game is
    // cut to 0; the row is still kept, with a rate of 0 in place of a division by zero. 55 has no
    // played row and gives nothing.
    const std::vector<Api::LeagueChampAndStat> champions = SelectTopChampions(Lifetime({
        Played(0, 500),   // over all champions: not a champion
        Won(0, 300),
        Won(12, 9),       // found from the start of the list, before the played row
        Played(12, 10),
        Played(30, 8),    // no won row
        Won(12, 1),       // only the first won row of a champion counts
        Played(41, 0.5f),  // less than one game
        Won(41, 0.5f),
        Stat(55, "TOTAL_SESSIONS_LOST", 40),
    }));

    EXPECT_THAT(champions, ElementsAre(Champion(12, 10, 90.0f), Champion(30, 8, 0.0f), Champion(41, 0, 0.0f)));
}

// This differs from the team members' rate, where the wins are cut as well: the same input would
// give 2 of 4, or 50 %, there.
TEST(TopChampions, TheWinRateDividesTheWonValueByTheWholeGames)
{
    // 2.5 wins of 4 games: the won value keeps its fraction, the games do not.
    EXPECT_THAT(SelectTopChampions(Lifetime({Played(3, 4.9f), Won(3, 2.5f)})), ElementsAre(Champion(3, 4, 62.5f)));
}

TEST(TopChampions, AChampionWithTwoPlayedRowsGivesTwoRows)
{
    // Both rows find the same won row with 3 wins: 3 of 6 is 50 % and 3 of 3 is 100 %. The row
    // with more games comes first although it was listed last.
    EXPECT_THAT(SelectTopChampions(Lifetime({Played(8, 3), Won(8, 3), Played(8, 6)})),
                ElementsAre(Champion(8, 6, 50.0f), Champion(8, 3, 100.0f)));
}

TEST(TopChampions, OnlyTheFiveWithTheMostGamesAreKept)
{
    std::vector<LCDS::LeaguesLcdsAggregatedStat> rows;
    // Champion ids are the index plus one. Champions 1 and 4, with 4 games and 1 game, are the two
    // that fall out of the best five.
    const float games[] = {4, 70, 15, 1, 33, 90, 8};
    for (int32_t index = 0; index < 7; ++index) {
        rows.push_back(Played(index + 1, games[index]));
    }

    EXPECT_THAT(SelectTopChampions(Lifetime(rows)),
                ElementsAre(Champion(6, 90, 0), Champion(2, 70, 0), Champion(5, 33, 0), Champion(3, 15, 0),
                            Champion(7, 8, 0)));
    // Leaves champions 1 to 3. A list shorter than five comes back whole, still sorted and not
    // padded.
    rows.resize(3);
    EXPECT_THAT(SelectTopChampions(Lifetime(rows)),
                ElementsAre(Champion(2, 70, 0), Champion(3, 15, 0), Champion(1, 4, 0)));
    EXPECT_TRUE(SelectTopChampions(Lifetime({})).empty());
}

// The count is signed. Compared as unsigned numbers, -5 and the lowest value would be larger than
// every positive count here and would sort to the front.
TEST(TopChampions, SortingComparesTheSignedGamesCount)
{
    // The values are champion, games and win rate. The extremes also rule out comparing by
    // subtraction, which would overflow between the highest and the lowest count.
    std::vector<Api::LeagueChampAndStat> champions = {{1, -5, 0}, {2, 3, 0}, {3, kMaxI64, 0}, {4, 0, 0}, {5, kMinI64, 0}};
    SortTopChampions(champions);
    EXPECT_THAT(champions, ElementsAre(Champion(3, kMaxI64, 0), Champion(2, 3, 0), Champion(4, 0, 0),
                                       Champion(1, -5, 0), Champion(5, kMinI64, 0)));
}

// ---------------------------------------------------------------------------------------------
// Participant tiers

LCDS::LeagueTierAndRankDTO TierRow(const char* id, int32_t queue, int32_t tier, int32_t rank)
{
    // Queue, tier and rank come in as plain numbers and are cast, so that a case can use values
    // the conversion does not know, such as queue 9 or rank -1.
    LCDS::LeagueTierAndRankDTO row;
    row.playerOrTeamId = id;
    row.playerOrTeamName = "someone";
    row.queueType = static_cast<LCDS::LeaguesLcdsQueueType>(queue);
    row.tier = static_cast<LCDS::LeaguesLcdsLeagueTier>(tier);
    row.rank = static_cast<LCDS::LeaguesLcdsLeagueRank>(rank);
    return row;
}

// Matches one tier entry. The division counts from 1, while the server's rank counts from 0; 0
// means there is no division.
auto Achieved(Api::LeagueQueueType queue, Api::LeagueTier tier, uint64_t division)
{
    return testing::AllOf(Field(&Api::AchievedTier::queueType, queue), Field(&Api::AchievedTier::tier, tier),
                          Field(&Api::AchievedTier::division, division));
}

TEST(ParticipantTiers, ASummonerInSeveralQueuesIsOneRowWithTheTiersInReplyOrder)
{
    // " 21" reads as the same number as "21", so the first and third rows join in one summoner
    // although their texts differ and another row stands between them. Rank 1 becomes division 2
    // for GOLD. MASTER and CHALLENGER have no divisions, so the rank 2 sent with MASTER is
    // dropped.
    const std::vector<Api::ParticipantTiers> tiers = ConvertParticipantTiers({
        TierRow("21", 1, 3, 1),     // SOLO5V5 GOLD II
        TierRow("4711", 3, 7, 0),   // FLEXTT CHALLENGER
        TierRow(" 21", 2, 6, 2),    // FLEXSR MASTER
    });

    // Three rows, two summoners, in the order in which each first appears.
    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0].summonerId, 21u);
    EXPECT_THAT(tiers[0].achievedTiers, ElementsAre(Achieved(Api::LeagueQueueType::SOLO5V5, Api::LeagueTier::GOLD, 2),
                                                    Achieved(Api::LeagueQueueType::FLEXSR, Api::LeagueTier::MASTER, 0)));
    EXPECT_EQ(tiers[1].summonerId, 4711u);
    EXPECT_THAT(tiers[1].achievedTiers,
                ElementsAre(Achieved(Api::LeagueQueueType::FLEXTT, Api::LeagueTier::CHALLENGER, 0)));
}

TEST(ParticipantTiers, QueueTierAndDivisionFollowTheServerValues)
{
    using Q = Api::LeagueQueueType;
    using T = Api::LeagueTier;
    struct Case {
        int32_t queue, tier, rank;
        Q expectedQueue;
        T expectedTier;
        uint64_t expectedDivision;
    };
    // Ranks 0 to 4 become divisions 1 to 5, and a rank outside them, such as 5 or -1, becomes 0.
    // From MASTER upwards the division is 0 whatever the rank. An unknown queue becomes NONE
    // without losing the row: {9, 3, 5} still gives a GOLD entry.
    const Case cases[] = {
        {1, 1, 0, Q::SOLO5V5, T::BRONZE, 1},   {2, 2, 4, Q::FLEXSR, T::SILVER, 5},
        {3, 5, 3, Q::FLEXTT, T::DIAMOND, 4},   {0, 4, 2, Q::NONE, T::PLATINUM, 3},
        {9, 3, 5, Q::NONE, T::GOLD, 0},        {1, 3, -1, Q::SOLO5V5, T::GOLD, 0},
        {1, 6, 0, Q::SOLO5V5, T::MASTER, 0},   {1, 7, 4, Q::SOLO5V5, T::CHALLENGER, 0},
        // An unknown tier is NONE, below the apex tiers, so its rank still counts.
        {1, 0, 1, Q::SOLO5V5, T::NONE, 2},     {1, 8, 0, Q::SOLO5V5, T::NONE, 1},
    };
    for (const Case& c : cases) {
        // Each case is converted on its own, since rows with the same id would otherwise be
        // gathered under one summoner.
        const std::vector<Api::ParticipantTiers> tiers = ConvertParticipantTiers({TierRow("5", c.queue, c.tier, c.rank)});
        ASSERT_EQ(tiers.size(), 1u);
        EXPECT_THAT(tiers[0].achievedTiers, ElementsAre(Achieved(c.expectedQueue, c.expectedTier, c.expectedDivision)))
            << c.queue << "/" << c.tier << "/" << c.rank;
    }
}

TEST(ParticipantTiers, RowsWithoutASummonerNumberAreSkipped)
{
    // The first three ids hold no number that fits 64 bits, and their rows are left out without
    // stopping the rest. "-1" is kept because it wraps to the largest value, and "0" is kept
    // because zero is a number like any other.
    const std::vector<Api::ParticipantTiers> tiers = ConvertParticipantTiers({
        TierRow("team-abc", 1, 3, 0),
        TierRow("", 1, 3, 0),
        TierRow("18446744073709551616", 1, 3, 0),
        TierRow("-1", 1, 2, 0),
        TierRow("0", 1, 1, 0),
    });

    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0].summonerId, kMaxU64);
    EXPECT_THAT(tiers[0].achievedTiers, ElementsAre(Achieved(Api::LeagueQueueType::SOLO5V5, Api::LeagueTier::SILVER, 1)));
    EXPECT_EQ(tiers[1].summonerId, 0u);
    EXPECT_TRUE(ConvertParticipantTiers({}).empty());
}

TEST(ParticipantTiers, ManySummonersEachKeepTheirOwnTiers)
{
    std::vector<LCDS::LeagueTierAndRankDTO> reply;
    // The second round repeats all 40 ids in another queue, so the two rows of a summoner are 40
    // rows apart and have to be brought together by id, not by being neighbours.
    for (int round = 0; round < 2; ++round) {
        for (int id = 1; id <= 40; ++id) {
            // id % 7 + 1 runs through the tiers 1 to 7. Id 5 gets 6, MASTER, and id 7 gets 1,
            // BRONZE.
            reply.push_back(TierRow(std::to_string(id).c_str(), round + 1, id % 7 + 1, 0));
        }
    }
    const std::vector<Api::ParticipantTiers> tiers = ConvertParticipantTiers(reply);

    ASSERT_EQ(tiers.size(), 40u);
    // The expected tier is worked out again from the id of each result, so this loop does not
    // depend on the order of the summoners.
    for (const Api::ParticipantTiers& participant : tiers) {
        // The cast relies on the tiers of the API having the same numbers 1 to 7 as those of the
        // server.
        const auto tier = static_cast<Api::LeagueTier>(participant.summonerId % 7 + 1);
        // The comparison needs the tiers to be numbered in rising order with MASTER and CHALLENGER
        // at the top. Below them, rank 0 gives division 1.
        const uint64_t division = tier >= Api::LeagueTier::MASTER ? 0 : 1;
        EXPECT_THAT(participant.achievedTiers, ElementsAre(Achieved(Api::LeagueQueueType::SOLO5V5, tier, division),
                                                           Achieved(Api::LeagueQueueType::FLEXSR, tier, division)))
            << participant.summonerId;
    }
}

}  // namespace

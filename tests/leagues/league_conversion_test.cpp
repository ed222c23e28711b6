/*
 * Checks the conversion of server league lists into the API's leagues and the two later steps on
 * the result: marking who moves between the two apex leagues, which also sorts their first
 * divisions, and numbering the standings. Small builders make the input, Entry and List for the
 * server side, Standing, Make, Points and LeagueWith for the API side. Helpers such as Layout,
 * Names and Positions reduce a league to short values that a single matcher can compare. Marking
 * has to run before numbering, because positions follow the order that the marking leaves behind.
 */
#include "leagues/league_conversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn::Client::Leagues {
namespace {

using Api::League;
using Api::LeagueEmblem;
using Api::LeagueQueueType;
using Api::LeagueRank;
using Api::LeagueStanding;
using Api::LeagueTier;
using Api::Miniseries;
using LCDS::LeaguesLcdsLeagueItemDTO;
using LCDS::LeaguesLcdsLeagueRank;
using LCDS::LeaguesLcdsLeagueTier;
using LCDS::LeaguesLcdsQueueType;
using LCDS::LeagueListDTO;
using testing::ElementsAre;
using testing::IsEmpty;

// ---------------------------------------------------------------------------------------------
// Mappings

TEST(LeagueMappings, ServerTiersKeepTheirValueAndUnknownOnesBecomeNone)
{
    // The server value is a plain number so that the table can also hold values outside 1 to 7: 0
    // and 8 at the edges and a negative one.
    const struct {
        int32_t server;
        LeagueTier api;
    } rows[] = {
        {1, LeagueTier::BRONZE},   {2, LeagueTier::SILVER}, {3, LeagueTier::GOLD},
        {4, LeagueTier::PLATINUM}, {5, LeagueTier::DIAMOND}, {6, LeagueTier::MASTER},
        {7, LeagueTier::CHALLENGER}, {0, LeagueTier::NONE}, {8, LeagueTier::NONE},
        {-1, LeagueTier::NONE},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ConvertLcdsTier(static_cast<LeaguesLcdsLeagueTier>(row.server)), row.api) << row.server;
    }
}

// The server's 2 is FLEXSR and its 3 is FLEXTT, while the API numbers them 3 and 2, as the queue
// name table below shows. Casting the number straight across would swap the two flex queues
// without any error.
TEST(LeagueMappings, ServerQueuesMapByNameSoTheFlexQueuesSwapNumbers)
{
    const struct {
        int32_t server;
        LeagueQueueType api;
    } rows[] = {
        {1, LeagueQueueType::SOLO5V5}, {2, LeagueQueueType::FLEXSR}, {3, LeagueQueueType::FLEXTT},
        {0, LeagueQueueType::NONE},    {4, LeagueQueueType::NONE},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ConvertLcdsQueueType(static_cast<LeaguesLcdsQueueType>(row.server)), row.api) << row.server;
    }
}

// The server counts ranks from 0, so 0 is a real rank (I) and cannot stand for a missing one.
// Anything outside 0 to 4 becomes NA.
TEST(LeagueMappings, ServerRanksZeroToFourAreOneToFiveAndOthersNoDivision)
{
    const struct {
        int32_t server;
        LeagueRank api;
    } rows[] = {
        {0, LeagueRank::I}, {1, LeagueRank::II}, {2, LeagueRank::III}, {3, LeagueRank::IV},
        {4, LeagueRank::V}, {5, LeagueRank::NA}, {-1, LeagueRank::NA}, {99, LeagueRank::NA},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ConvertLcdsRank(static_cast<LeaguesLcdsLeagueRank>(row.server)), row.api) << row.server;
    }
}

TEST(LeagueMappings, ApiQueuesHaveTheServersNamesAndOthersAreInvalid)
{
    // These are the API's numbers, where 2 is the TT queue and 3 the SR queue, the reverse of the
    // server's.
    const struct {
        int32_t api;
        const char* name;
    } rows[] = {
        {1, "RANKED_SOLO_5x5"}, {2, "RANKED_FLEX_TT"}, {3, "RANKED_FLEX_SR"}, {0, "INVALID"}, {4, "INVALID"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ToLcdsQueueName(static_cast<LeagueQueueType>(row.api)), row.name) << row.api;
    }
}

// The comparison is exact: a different case, even of the single x, or a space before or after the
// name gives NONE. An API name such as SOLO5V5 is not accepted as input either.
TEST(LeagueMappings, OnlyTheExactServerQueueNamesHaveApiNames)
{
    const struct {
        const char* server;
        const char* api;
    } rows[] = {
        {"RANKED_FLEX_TT", "FLEXTT"}, {"RANKED_SOLO_5x5", "SOLO5V5"}, {"RANKED_FLEX_SR", "FLEXSR"},
        {"ranked_solo_5x5", "NONE"},  {"RANKED_SOLO_5X5", "NONE"},    {" RANKED_FLEX_SR", "NONE"},
        {"RANKED_FLEX_SR ", "NONE"},  {"", "NONE"},                   {"SOLO5V5", "NONE"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LcdsQueueNameToApiQueueName(row.server), row.api) << '"' << row.server << '"';
    }
}

// The flags are hot streak, veteran and fresh blood, in that order, and the result lists those
// that are set in the same order. Flags that are not set leave no gap: true, false, true gives two
// emblems.
TEST(LeagueMappings, EmblemsComeInTheFixedOrderOfTheirFlags)
{
    EXPECT_THAT(ConvertLeagueEmblems(false, false, false), IsEmpty());
    EXPECT_THAT(ConvertLeagueEmblems(true, false, true), ElementsAre(LeagueEmblem::HOTSTREAK, LeagueEmblem::FRESHBLOOD));
    EXPECT_THAT(ConvertLeagueEmblems(true, true, true),
                ElementsAre(LeagueEmblem::HOTSTREAK, LeagueEmblem::VETERAN, LeagueEmblem::FRESHBLOOD));
    EXPECT_THAT(ConvertLeagueEmblems(false, true, false), ElementsAre(LeagueEmblem::VETERAN));
}

TEST(LeagueMappings, SeriesProgressGivesOneResultPerByte)
{
    using M = Miniseries;
    const struct {
        // A std::string, not a char pointer, so that a row can hold a NUL byte. The explicit
        // length 3 keeps the W behind the NUL, which must still give a result.
        std::string progress;
        std::vector<M> results;
    } rows[] = {
        {"WLN", {M::W, M::L, M::N}},
        {"WWX", {M::W, M::W, M::N}},
        {"", {}},
        {"wl", {M::N, M::N}},
        // A two-byte character is two unplayed games.
        {"W\xC3\xA9", {M::W, M::N, M::N}},
        {std::string("L\0W", 3), {M::L, M::N, M::W}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ConvertMiniSeriesProgress(row.progress), row.results) << row.progress;
    }
}

// ---------------------------------------------------------------------------------------------
// Texts

TEST(LeagueTexts, StripNonLettersKeepsOnlyAsciiLetters)
{
    // Brackets, caret, backquote and braces are direct neighbours of the letter ranges in ASCII,
    // so a range that is one too wide fails here. The "\xFF" literal ends before the A because A
    // is a hex digit and would otherwise be read as part of the escape.
    const struct {
        std::string text;
        const char* stripped;
    } rows[] = {
        {"Iron Wolves' 2", "IronWolves"},
        {"12 34", ""},
        {"", ""},
        {"Zo\xC3\xAB's Guard", "ZosGuard"},  // both bytes of the accented letter go
        {"a-b_c.d\te\n", "abcde"},
        {"\xFF" "A\x80z\x7F", "Az"},
        {std::string("Al\0pha", 6), "Alpha"},
        {"[Brackets]^`{}", "Brackets"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StripNonLetters(row.text), row.stripped) << row.text;
    }
}

// Items go in as they are, so the caller has to pass text that is already valid JSON. An empty
// item still takes its place and leaves a bare comma, as in [1,"two",].
TEST(LeagueTexts, JoinAsJsonArrayCopiesItemsUnquoted)
{
    EXPECT_EQ(JoinAsJsonArray({}), "[]");
    EXPECT_EQ(JoinAsJsonArray({"1"}), "[1]");
    EXPECT_EQ(JoinAsJsonArray({"1", "\"two\"", ""}), "[1,\"two\",]");
}

// A queue without a server name is not dropped but sent as "INVALID", so the array has one name
// for each queue passed in.
TEST(LeagueTexts, QueueNamesJsonQuotesEachServerNameInOrder)
{
    EXPECT_EQ(ToLcdsQueueNamesJson({LeagueQueueType::SOLO5V5, LeagueQueueType::FLEXSR}),
              R"(["RANKED_SOLO_5x5","RANKED_FLEX_SR"])");
    EXPECT_EQ(ToLcdsQueueNamesJson({LeagueQueueType::FLEXTT, LeagueQueueType::NONE}), R"(["RANKED_FLEX_TT","INVALID"])");
    EXPECT_EQ(ToLcdsQueueNamesJson({}), "[]");
}

// ---------------------------------------------------------------------------------------------
// Converting a server league

LeaguesLcdsLeagueItemDTO Entry(const std::string& id, int32_t rank, bool inactive = false)
{
    LeaguesLcdsLeagueItemDTO entry;
    entry.playerOrTeamId = id;
    // The name differs from the id, so a conversion that mixes up the two is noticed.
    entry.playerOrTeamName = "name-" + id;
    // The cast accepts any number, which lets tests pass ranks such as 9 or -1 that have no
    // division.
    entry.rank = static_cast<LeaguesLcdsLeagueRank>(rank);
    entry.inactive = inactive;
    return entry;
}

LeagueListDTO List(LeaguesLcdsLeagueTier tier, std::vector<LeaguesLcdsLeagueItemDTO> entries)
{
    LeagueListDTO list;
    // Has an apostrophe, a space and a digit, so that the cleaning of the name can be seen in the
    // result.
    list.name = "Iron Wolves' 2";
    list.tier = tier;
    list.queue = LeaguesLcdsQueueType::RANKED_FLEX_SR;
    // Different from the list's own name, since the two end up in separate members of the league.
    list.requestorsName = "Me Myself";
    list.entries = std::move(entries);
    // Needs more than 32 bits (their limit is 4294967295), so a narrowing copy would change it.
    list.nextApexUpdate = 123456789012ULL;
    list.maxLeagueSize = 200;
    return list;
}

// "rank:id,id rank:id" for every division in order.
std::string Layout(const League& league)
{
    std::string layout;
    for (const Api::LeagueDivision& division : league.leagues) {
        if (!layout.empty()) {
            layout += ' ';
        }
        layout += std::to_string(static_cast<int>(division.leagueRank)) + ':';
        for (size_t i = 0; i < division.standings.size(); ++i) {
            // Shows ids, not names, because ids are what the tests choose for each entry.
            layout += (i == 0 ? "" : ",") + division.standings[i].id;
        }
    }
    return layout;
}

TEST(ConvertLeagueList, CopiesTheListsMembersAndCleansItsName)
{
    // No entries, so the test sees the list's own members only: no division is created, not even
    // an empty one, and the requester's rank is NA.
    const League league = ConvertLeagueList(List(LeaguesLcdsLeagueTier::GOLD, {}), 21);

    EXPECT_EQ(league.queueType, LeagueQueueType::FLEXSR);
    EXPECT_EQ(league.leagueTier, LeagueTier::GOLD);
    // The cleaned league name comes from the list's name, while the plain name below is the
    // requestor's and keeps its space.
    EXPECT_EQ(league.leagueName, "IronWolves");
    EXPECT_EQ(league.name, "Me Myself");
    EXPECT_EQ(league.sizeLimit, 200u);
    EXPECT_EQ(league.challengerNextPromotionUpdateInMs, 123456789012ULL);
    EXPECT_EQ(league.requesterLeagueRank, LeagueRank::NA);
    EXPECT_THAT(league.leagues, IsEmpty());
}

TEST(ConvertLeagueList, AStandingTakesTheEntrysValuesAndIsNotYetNumbered)
{
    // Server rank 1 is the second division, so the standing is expected under II.
    LeaguesLcdsLeagueItemDTO entry = Entry("77", 1);
    entry.playerOrTeamName = "Ann";
    entry.hotStreak = true;
    entry.freshBlood = true;
    entry.wins = 30;
    entry.losses = 12;
    entry.previousDayLeaguePosition = 4;
    // Points and the days until decay are signed and must keep a negative value.
    entry.leaguePoints = -15;
    entry.miniSeries.progress = "WLN";
    entry.miniSeries.wins = 1;
    entry.miniSeries.losses = 1;
    entry.inactivityStatus = "GRACE";
    entry.apexDaysUntilDecay = -3;

    const League league = ConvertLeagueList(List(LeaguesLcdsLeagueTier::GOLD, {entry}), 21);

    ASSERT_EQ(league.leagues.size(), 1u);
    ASSERT_EQ(league.leagues[0].standings.size(), 1u);
    const LeagueStanding& s = league.leagues[0].standings[0];
    EXPECT_EQ(league.leagues[0].leagueRank, LeagueRank::II);
    EXPECT_EQ(s.id, "77");
    EXPECT_EQ(s.name, "Ann");
    EXPECT_THAT(s.emblems, ElementsAre(LeagueEmblem::HOTSTREAK, LeagueEmblem::FRESHBLOOD));
    EXPECT_EQ(s.wins, 30u);
    EXPECT_EQ(s.losses, 12u);
    EXPECT_EQ(s.previousPosition, 4u);
    EXPECT_EQ(s.points, -15);
    EXPECT_THAT(s.miniseriesResults, ElementsAre(Miniseries::W, Miniseries::L, Miniseries::N));
    EXPECT_EQ(s.seriesWins, 1u);
    EXPECT_EQ(s.seriesLosses, 1u);
    EXPECT_FALSE(s.inactive);
    EXPECT_EQ(s.inactivityStatus, "GRACE");
    EXPECT_EQ(s.apexDaysUntilDecay, -3);
    // The conversion copies the previous position but leaves position, change and both marks at
    // their defaults. Numbering and marking fill them in later, and numbers start at 1, so 0 here
    // means not numbered yet.
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(s.positionDelta, 0);
    EXPECT_FALSE(s.pendingPromotion);
    EXPECT_FALSE(s.pendingDemotion);
}

TEST(ConvertLeagueList, DivisionsComeInRankOrderAndKeepTheServersOrderInside)
{
    // Ranks 9 and -1 both count as no rank and share one division, which comes last. No entry has
    // rank 1 or 3, and no empty division is made for them. Inside a division the order is that of
    // the list, so a stays before d although b and e come out ahead of both.
    const League league = ConvertLeagueList(
        List(LeaguesLcdsLeagueTier::GOLD, {Entry("a", 2), Entry("b", 0), Entry("c", 9), Entry("d", 2), Entry("e", 0),
                                           Entry("f", -1), Entry("g", 4)}),
        21);

    // I, III, V, then the entries without a valid rank.
    EXPECT_EQ(Layout(league), "0:b,e 2:a,d 4:g 5:c,f");
}

// In these two tiers the entry's own rank is ignored: 2, 0 and 7 all land in the division with
// rank 5. They keep the server's order, since the conversion does not sort.
TEST(ConvertLeagueList, EveryApexStandingLandsInTheOneDivisionWithoutRank)
{
    for (LeaguesLcdsLeagueTier tier : {LeaguesLcdsLeagueTier::MASTER, LeaguesLcdsLeagueTier::CHALLENGER}) {
        const League league = ConvertLeagueList(List(tier, {Entry("a", 2), Entry("b", 0), Entry("c", 7)}), 21);
        EXPECT_EQ(Layout(league), "5:a,b,c") << static_cast<int>(tier);
    }
}

TEST(ConvertLeagueList, InactiveEntriesOfLowerTiersStayOnlyForTheRequester)
{
    // Five entries go in, and only "act" is active. Below the apex tiers an inactive entry stays
    // only if its id is the requester's: 21 keeps "21", and 22 matches nobody, so just "act" is
    // left. Requester 0 is no special case and keeps the entry with id "0". The two apex tiers
    // keep all five whoever asks.
    const struct {
        LeaguesLcdsLeagueTier tier;
        uint64_t requester;
        const char* kept;
    } rows[] = {
        {LeaguesLcdsLeagueTier::GOLD, 21, "0:act,21"},
        {LeaguesLcdsLeagueTier::GOLD, 22, "0:act"},
        {LeaguesLcdsLeagueTier::GOLD, 0, "0:act,0"},
        {LeaguesLcdsLeagueTier::DIAMOND, 21, "0:act,21"},
        {LeaguesLcdsLeagueTier::MASTER, 22, "5:act,21,021,0,x"},
        {LeaguesLcdsLeagueTier::CHALLENGER, 0, "5:act,21,021,0,x"},
    };
    for (const auto& row : rows) {
        // "021" is not the decimal text of 21.
        const League league = ConvertLeagueList(List(row.tier, {Entry("act", 0), Entry("21", 0, true),
                                                                Entry("021", 0, true), Entry("0", 0, true),
                                                                Entry("x", 0, true)}),
                                                row.requester);
        EXPECT_EQ(Layout(league), row.kept) << static_cast<int>(row.tier) << " " << row.requester;
    }
}

TEST(ConvertLeagueList, TheRequesterIdIsComparedAsFullDecimalText)
{
    // The largest 64-bit value; going through a signed or narrower type would give another text.
    // The second entry's id is the same number without its last digit, so a comparison of the
    // beginning only would wrongly keep it.
    const uint64_t big = 18446744073709551615ULL;
    const League league = ConvertLeagueList(
        List(LeaguesLcdsLeagueTier::GOLD, {Entry("18446744073709551615", 1, true), Entry("1844674407370955161", 1, true)}),
        big);
    EXPECT_EQ(Layout(league), "1:18446744073709551615");
}

// ---------------------------------------------------------------------------------------------
// Numbering

LeagueStanding Standing(const std::string& name, uint64_t previousPosition = 0)
{
    LeagueStanding standing;
    standing.id = name;
    standing.name = name;
    // 0 stands for no previous position.
    standing.previousPosition = previousPosition;
    return standing;
}

std::vector<uint64_t> Positions(const Api::LeagueDivision& division)
{
    std::vector<uint64_t> positions;
    for (const LeagueStanding& standing : division.standings) {
        positions.push_back(standing.position);
    }
    return positions;
}

// The change is the previous position minus the new one, so a positive change is a move up.
// Numbering from 3, "a" goes from 9 to 3 and gets 6, "c" from 3 to 5 gets -2, and "d" from 5 to 6
// gets -1. "b" had no position before; its change starts at 7 so that leaving it alone can be told
// from setting it to 0.
TEST(NumberStandingsFrom, NumbersInOrderAndSetsTheChangeOnlyWhereThereWasAPosition)
{
    Api::LeagueDivision division;
    division.standings = {Standing("a", 9), Standing("b"), Standing("c", 3), Standing("d", 5)};
    division.standings[1].positionDelta = 7;  // a standing without a previous position keeps its own

    NumberStandingsFrom(division, 3);

    EXPECT_THAT(Positions(division), ElementsAre(3u, 4u, 5u, 6u));
    EXPECT_EQ(division.standings[0].positionDelta, 6);
    EXPECT_EQ(division.standings[1].positionDelta, 7);
    EXPECT_EQ(division.standings[2].positionDelta, -2);
    EXPECT_EQ(division.standings[3].positionDelta, -1);
}

// Builds a league from plain lists of standings. The size limit is set apart from the number of
// standings, because marking and numbering go by the limit.
League LeagueWith(LeagueTier tier, std::vector<std::vector<LeagueStanding>> divisions, uint64_t sizeLimit = 0)
{
    League league;
    league.leagueTier = tier;
    league.sizeLimit = sizeLimit;
    int rank = 0;
    for (std::vector<LeagueStanding>& standings : divisions) {
        // The reference holds only until the next emplace_back, which may move the divisions, so
        // each one is filled before the next is added.
        Api::LeagueDivision& division = league.leagues.emplace_back();
        // Ranks just count up from 0 in the order given; they keep the divisions apart and say
        // nothing about the tier.
        division.leagueRank = static_cast<LeagueRank>(rank++);
        division.standings = std::move(standings);
    }
    return league;
}

// The first number is the other league's size limit plus 1, so 200 gives 201 and 202. The other
// league has no divisions here, which shows that the limit counts and not how many standings it
// really holds.
TEST(NumberApexStandings, AMasterLeagueContinuesAfterTheOtherLeaguesSize)
{
    const struct {
        uint64_t otherSize;
        uint64_t first;
    } rows[] = {{200, 201}, {0, 1}, {3, 4}};
    for (const auto& row : rows) {
        League master = LeagueWith(LeagueTier::MASTER, {{Standing("a"), Standing("b")}, {Standing("c")}});
        NumberApexStandings(master, LeagueWith(LeagueTier::CHALLENGER, {}, row.otherSize));
        EXPECT_THAT(Positions(master.leagues[0]), ElementsAre(row.first, row.first + 1)) << row.otherSize;
        // Only the first division of a master league is numbered.
        EXPECT_THAT(Positions(master.leagues[1]), ElementsAre(0u));
    }
}

// The other league's limit of 200 has no effect unless the numbered league is a MASTER one.
// Numbers start again at 1 in each division instead of running on.
TEST(NumberApexStandings, AnyOtherLeagueHasEveryDivisionNumberedFromOne)
{
    for (LeagueTier tier : {LeagueTier::CHALLENGER, LeagueTier::GOLD, LeagueTier::NONE}) {
        League league = LeagueWith(tier, {{Standing("a"), Standing("b")}, {Standing("c")}});
        NumberApexStandings(league, LeagueWith(LeagueTier::CHALLENGER, {}, 200));
        EXPECT_THAT(Positions(league.leagues[0]), ElementsAre(1u, 2u)) << static_cast<int>(tier);
        EXPECT_THAT(Positions(league.leagues[1]), ElementsAre(1u)) << static_cast<int>(tier);
    }
}

// Numbering a master league uses its first division, so a league that has none must be handled
// before that division is touched.
TEST(NumberApexStandings, AMasterLeagueWithoutDivisionsIsLeftAsItIs)
{
    League master = LeagueWith(LeagueTier::MASTER, {});
    NumberApexStandings(master, LeagueWith(LeagueTier::CHALLENGER, {}, 200));
    EXPECT_THAT(master.leagues, IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Ordering

struct StandingValues {
    uint64_t seriesWins = 0;
    uint64_t seriesLosses = 0;
    // How many series results the standing has, not the results themselves.
    size_t results = 0;
    int64_t points = 0;
    uint64_t wins = 0;
    uint64_t losses = 0;
    uint64_t previousPosition = 0;
    // Tests set these members with designated initializers, which have to follow the order of
    // declaration, so moving a member breaks the calls that name it.
    const char* name = "n";
};

LeagueStanding Make(const StandingValues& v)
{
    LeagueStanding standing;
    standing.seriesWins = v.seriesWins;
    standing.seriesLosses = v.seriesLosses;
    // The tests vary only the number of results, so each one is the same N.
    standing.miniseriesResults.assign(v.results, Miniseries::N);
    standing.points = v.points;
    standing.wins = v.wins;
    standing.losses = v.losses;
    standing.previousPosition = v.previousPosition;
    standing.name = v.name;
    standing.id = v.name;
    return standing;
}

// True means that the first standing is ranked ahead of the second. Each row makes one member
// decide. In the first, 0 wins and 2 losses beat 1 win and 0 losses, because two series games are
// more than one and the games count before the wins. A previous position of 0 comes ahead of 1,
// and names compare by byte, so "Zed" is before "ann".
TEST(CompareStandings, EachMemberDecidesInTurnInItsDirection)
{
    const struct {
        const char* why;
        StandingValues first;
        StandingValues second;
    } rows[] = {
        {"more series games", {.seriesWins = 0, .seriesLosses = 2, .results = 3}, {.seriesWins = 1, .results = 3}},
        {"more series wins", {.seriesWins = 2, .seriesLosses = 0, .results = 3}, {.seriesWins = 1, .seriesLosses = 1, .results = 3}},
        {"more results", {.results = 5}, {.results = 3}},
        {"series before points", {.seriesWins = 1, .results = 3}, {.points = 90}},
        {"more points", {.points = 10}, {.points = -5}},
        {"more wins", {.points = 10, .wins = 5}, {.points = 10, .wins = 4}},
        {"fewer losses", {.wins = 5, .losses = 1}, {.wins = 5, .losses = 2}},
        {"no previous position", {.previousPosition = 0}, {.previousPosition = 1}},
        {"smaller previous position", {.previousPosition = 2}, {.previousPosition = 3}},
        {"name", {.name = "Ann"}, {.name = "Bo"}},
        {"name by bytes", {.name = "Zed"}, {.name = "ann"}},
    };
    // Asking both ways round also catches a comparison that returns true for either order.
    for (const auto& row : rows) {
        EXPECT_TRUE(CompareStandings(Make(row.first), Make(row.second))) << row.why;
        EXPECT_FALSE(CompareStandings(Make(row.second), Make(row.first))) << row.why;
    }
}

TEST(CompareStandings, StandingsEqualInEveryMemberComeInNoOrder)
{
    const LeagueStanding a = Make({.points = 3, .name = "same"});
    LeagueStanding b = Make({.points = 3, .name = "same"});
    // The id takes no part in the order, so standings that differ only in it are equivalent, and a
    // sort that is not stable may leave them either way round.
    b.id = "other";
    EXPECT_FALSE(CompareStandings(a, b));
    EXPECT_FALSE(CompareStandings(b, a));
    EXPECT_FALSE(CompareStandings(a, a));
}

// Series members that disagree with the results (a series count without results, results
// without a count) are what a server can send; the order must stay strict and transitive.
TEST(CompareStandings, StaysAStrictWeakOrderingOnInconsistentServerData)
{
    // Combines the values into 2 * 2 * 3 * 2 * 2 * 2 = 96 standings, many of them with series
    // counts and results that do not fit together. The loops below try every triple, 884736 in
    // all, so one more value in a list makes the test a good deal slower.
    std::vector<LeagueStanding> all;
    for (uint64_t seriesWins : {0u, 1u}) {
        for (uint64_t seriesLosses : {0u, 2u}) {
            for (size_t results : {0u, 1u, 3u}) {
                for (int64_t points : {-1, 50}) {
                    for (uint64_t previous : {0u, 4u}) {
                        for (const char* name : {"a", "b"}) {
                            all.push_back(Make({.seriesWins = seriesWins, .seriesLosses = seriesLosses,
                                                .results = results, .points = points, .previousPosition = previous,
                                                .name = name}));
                        }
                    }
                }
            }
        }
    }
    // Equivalent means that neither comes before the other. A strict weak ordering needs this
    // relation to be transitive too, not just the comparison itself.
    const auto equivalent = [](const LeagueStanding& x, const LeagueStanding& y) {
        return !CompareStandings(x, y) && !CompareStandings(y, x);
    };
    // std::sort has undefined behaviour if its comparison breaks any of these rules: nothing
    // before itself, no two each before the other, and both relations transitive. ASSERT ends the
    // test at the first violation instead of printing one for each failing triple.
    for (const LeagueStanding& a : all) {
        ASSERT_FALSE(CompareStandings(a, a));
        for (const LeagueStanding& b : all) {
            if (CompareStandings(a, b)) {
                ASSERT_FALSE(CompareStandings(b, a));
            }
            for (const LeagueStanding& c : all) {
                if (CompareStandings(a, b) && CompareStandings(b, c)) {
                    ASSERT_TRUE(CompareStandings(a, c));
                }
                if (equivalent(a, b) && equivalent(b, c)) {
                    ASSERT_TRUE(equivalent(a, c));
                }
            }
        }
    }
}

// The games of a series are counted as the unsigned sum, as the server's counts are.
TEST(CompareStandings, SeriesGamesAreTheWrappingSumOfWinsAndLosses)
{
    // UINT64_MAX + 2 wraps to 1, so this standing counts as one series game and loses to the one
    // with two, in spite of its huge number of wins. A wider or capped sum would turn the result
    // round.
    const LeagueStanding wrapped = Make({.seriesWins = UINT64_MAX, .seriesLosses = 2, .results = 1});  // sum 1
    const LeagueStanding two = Make({.seriesWins = 1, .seriesLosses = 1, .results = 1});
    EXPECT_TRUE(CompareStandings(two, wrapped));
    EXPECT_FALSE(CompareStandings(wrapped, two));
}

// ---------------------------------------------------------------------------------------------
// Promotion and demotion marks

std::vector<std::string> Names(const League& league)
{
    std::vector<std::string> names;
    // at(0) throws if the league has no divisions, so a test that expects one fails there instead
    // of reading past the end.
    for (const LeagueStanding& standing : league.leagues.at(0).standings) {
        names.push_back(standing.name);
    }
    return names;
}

// The names of the standings of the first division with that mark.
std::vector<std::string> Promoted(const League& league)
{
    std::vector<std::string> names;
    for (const LeagueStanding& standing : league.leagues.at(0).standings) {
        if (standing.pendingPromotion) {
            names.push_back(standing.name);
        }
    }
    return names;
}

std::vector<std::string> Demoted(const League& league)
{
    std::vector<std::string> names;
    for (const LeagueStanding& standing : league.leagues.at(0).standings) {
        if (standing.pendingDemotion) {
            names.push_back(standing.name);
        }
    }
    return names;
}

// The other members are equal, so points alone decide the order, and the name only on a tie.
LeagueStanding Points(const char* name, int64_t points)
{
    return Make({.points = points, .name = name});
}

// Looks at all divisions, unlike Promoted and Demoted, which read the first one only.
bool AnyMark(const League& league)
{
    for (const Api::LeagueDivision& division : league.leagues) {
        for (const LeagueStanding& standing : division.standings) {
            if (standing.pendingPromotion || standing.pendingDemotion) {
                return true;
            }
        }
    }
    return false;
}

// With a limit of 0 or 1 the upper league holds more standings than it has places, yet nobody is
// demoted. "low" stays ahead of "high", so the sorting is skipped as well.
TEST(MarkApexPromotionsAndDemotions, WithoutALowerDivisionNothingIsSortedOrMarked)
{
    for (uint64_t limit : {0u, 1u, 500u}) {
        League upper = LeagueWith(LeagueTier::CHALLENGER, {{Points("low", 1), Points("high", 99)}}, limit);
        League lower = LeagueWith(LeagueTier::MASTER, {});
        MarkApexPromotionsAndDemotions(upper, lower);
        EXPECT_THAT(Names(upper), ElementsAre("low", "high")) << limit;
        EXPECT_FALSE(AnyMark(upper)) << limit;
    }
}

// By points the lower division sorts to c, a, b, and the first ones up to the limit are promoted.
// A limit of 0 promotes nobody, and 9 promotes the three there are. The sorting does not depend on
// the limit.
TEST(MarkApexPromotionsAndDemotions, WithoutAnUpperDivisionTheBestLowerStandingsArePromoted)
{
    const struct {
        uint64_t limit;
        std::vector<std::string> promoted;
    } rows[] = {{0, {}}, {2, {"c", "a"}}, {3, {"c", "a", "b"}}, {9, {"c", "a", "b"}}};
    for (const auto& row : rows) {
        League upper = LeagueWith(LeagueTier::CHALLENGER, {}, row.limit);
        League lower = LeagueWith(LeagueTier::MASTER, {{Points("b", 10), Points("c", 30), Points("a", 20)}});
        MarkApexPromotionsAndDemotions(upper, lower);
        EXPECT_THAT(Names(lower), ElementsAre("c", "a", "b")) << row.limit;
        EXPECT_EQ(Promoted(lower), row.promoted) << row.limit;
        EXPECT_THAT(Demoted(lower), IsEmpty());
    }
}

// Both divisions are ranked together, and the first places up to the limit belong to the upper
// league: lower standings inside are promoted, upper ones outside are demoted. With a limit of 3
// the places go to U100, L90 and U80, so L90 moves up and U50 and U40 move down. The two numbers
// need not match: a limit of 1 demotes three and promotes nobody, and 8 or more takes in everyone.
TEST(MarkApexPromotionsAndDemotions, TheMergedOrderDecidesWhoMovesAroundTheLimit)
{
    // Merged: U100, L90, U80, L70, L60, U50, U40, L30.
    const struct {
        uint64_t limit;
        std::vector<std::string> promoted;
        std::vector<std::string> demoted;
    } rows[] = {
        {0, {}, {"U100", "U80", "U50", "U40"}},
        {1, {}, {"U80", "U50", "U40"}},
        {3, {"L90"}, {"U50", "U40"}},
        {5, {"L90", "L70", "L60"}, {"U50", "U40"}},
        {7, {"L90", "L70", "L60"}, {}},
        {8, {"L90", "L70", "L60", "L30"}, {}},
        {1000, {"L90", "L70", "L60", "L30"}, {}},
    };
    for (const auto& row : rows) {
        // Both divisions go in unsorted, and the checks below expect each one sorted by itself.
        // The merged order is used for the marks only and moves no standing to the other league.
        League upper = LeagueWith(
            LeagueTier::CHALLENGER, {{Points("U50", 50), Points("U100", 100), Points("U40", 40), Points("U80", 80)}},
            row.limit);
        League lower =
            LeagueWith(LeagueTier::MASTER, {{Points("L30", 30), Points("L70", 70), Points("L90", 90), Points("L60", 60)}});
        MarkApexPromotionsAndDemotions(upper, lower);
        EXPECT_THAT(Names(upper), ElementsAre("U100", "U80", "U50", "U40")) << row.limit;
        EXPECT_THAT(Names(lower), ElementsAre("L90", "L70", "L60", "L30")) << row.limit;
        EXPECT_EQ(Promoted(lower), row.promoted) << row.limit;
        EXPECT_EQ(Demoted(upper), row.demoted) << row.limit;
        EXPECT_THAT(Demoted(lower), IsEmpty());
        EXPECT_THAT(Promoted(upper), IsEmpty());
    }
}

TEST(MarkApexPromotionsAndDemotions, OnATieTheLowerStandingTakesThePlace)
{
    // One place for two standings that are equal in all that the comparison looks at. The lower
    // one gets it, so both are marked and they change places.
    League upper = LeagueWith(LeagueTier::CHALLENGER, {{Points("same", 50)}}, 1);
    League lower = LeagueWith(LeagueTier::MASTER, {{Points("same", 50)}});
    MarkApexPromotionsAndDemotions(upper, lower);
    EXPECT_THAT(Promoted(lower), ElementsAre("same"));
    EXPECT_THAT(Demoted(upper), ElementsAre("same"));
}

TEST(MarkApexPromotionsAndDemotions, OnlyTheFirstDivisionsTakePart)
{
    // The limit of 0 leaves no place in the upper league, so "u" is demoted. The second divisions
    // are unsorted, and their 99 points would put them at the top if they were counted.
    League upper = LeagueWith(LeagueTier::CHALLENGER, {{Points("u", 10)}, {Points("u2", 1), Points("u1", 99)}}, 0);
    League lower = LeagueWith(LeagueTier::MASTER, {{Points("l", 5)}, {Points("l2", 1), Points("l1", 99)}});
    MarkApexPromotionsAndDemotions(upper, lower);
    EXPECT_THAT(Demoted(upper), ElementsAre("u"));
    for (const League* league : {&upper, &lower}) {
        // The standing with 1 point is still first, so the second division has not been sorted.
        EXPECT_EQ(league->leagues[1].standings[0].name, std::string(league == &upper ? "u2" : "l2"));
        for (const LeagueStanding& standing : league->leagues[1].standings) {
            EXPECT_FALSE(standing.pendingPromotion || standing.pendingDemotion) << standing.name;
        }
    }
}

TEST(MarkApexPromotionsAndDemotions, NumberingAfterwardsFollowsTheSortedOrder)
{
    League upper = LeagueWith(LeagueTier::CHALLENGER, {{Points("u-low", 1), Points("u-high", 9)}}, 2);
    League lower = LeagueWith(LeagueTier::MASTER, {{Points("l-low", 1), Points("l-high", 9)}});
    lower.leagueTier = LeagueTier::MASTER;
    // Has to come first: numbering goes by the order of the standings and would otherwise give the
    // first number to "u-low" and "l-low".
    MarkApexPromotionsAndDemotions(upper, lower);
    // The upper league's limit is 2, so the lower league goes on at 3. The limit is only read, so
    // it makes no difference that the upper league is numbered afterwards.
    NumberApexStandings(lower, upper);
    // The upper league is passed as its own other league, which has no effect because only a
    // MASTER league uses that argument.
    NumberApexStandings(upper, upper);
    EXPECT_EQ(upper.leagues[0].standings[0].name, "u-high");
    EXPECT_THAT(Positions(upper.leagues[0]), ElementsAre(1u, 2u));
    EXPECT_EQ(lower.leagues[0].standings[0].name, "l-high");
    EXPECT_THAT(Positions(lower.leagues[0]), ElementsAre(3u, 4u));
}

}  // namespace
}  // namespace Vorn::Client::Leagues

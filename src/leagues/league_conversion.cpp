/*
 * Converts league data between the server's enums, names and entries and the Api's, then numbers,
 * orders and marks the apex standings. ConvertLeagueList is the main path: it maps queue and tier,
 * filters the entries, turns each kept one into a standing and groups the standings by rank. The
 * results are unsorted and unnumbered. NumberApexStandings counts in whatever order it finds, so
 * any sorting has to come first. MarkApexPromotionsAndDemotions sorts two leagues itself and sets
 * flags on their standings without moving anybody between them.
 */
#include "leagues/league_conversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace Vorn::Client::Leagues {

// Built once at load and shared, because compiling a regex on each call would be far dearer than
// running it.
const std::regex NonLetterPattern("[^A-Za-z]", std::regex::ECMAScript);

namespace {

// Sizes an array indexed directly by rank, so NA has to stay the highest LeagueRank value; a rank
// added after it would index past the end.
constexpr size_t kDivisionCount = static_cast<size_t>(Api::LeagueRank::NA) + 1;

// Takes the converted Api tier, so a server tier that became NONE counts as not apex.
bool IsApexTier(Api::LeagueTier tier)
{
    return tier == Api::LeagueTier::MASTER || tier == Api::LeagueTier::CHALLENGER;
}

std::string ToDecimal(uint64_t value)
{
    // The largest uint64_t has 20 digits, so 24 bytes always suffice and the error code of
    // to_chars need not be checked. No terminator is written; the string is built from the end
    // pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    return std::string(digits, end);
}

// Leaves position, positionDelta and the pending marks at their defaults. They depend on the whole
// list and are set later by the numbering and marking functions.
Api::LeagueStanding ConvertEntry(const LCDS::LeaguesLcdsLeagueItemDTO& entry)
{
    Api::LeagueStanding standing;
    standing.id = entry.playerOrTeamId;
    standing.name = entry.playerOrTeamName;
    standing.emblems = ConvertLeagueEmblems(entry.hotStreak, entry.veteran, entry.freshBlood);
    standing.wins = entry.wins;
    standing.losses = entry.losses;
    standing.previousPosition = entry.previousDayLeaguePosition;
    standing.points = entry.leaguePoints;
    standing.miniseriesResults = ConvertMiniSeriesProgress(entry.miniSeries.progress);
    standing.seriesWins = entry.miniSeries.wins;
    standing.seriesLosses = entry.miniSeries.losses;
    standing.inactive = entry.inactive;
    standing.inactivityStatus = entry.inactivityStatus;
    standing.apexDaysUntilDecay = entry.apexDaysUntilDecay;
    return standing;
}

void SortStandings(Api::LeagueDivision& division)
{
    // std::sort is not stable, but CompareStandings goes down to the name, so the order is left
    // open only for standings equal in all compared members.
    std::sort(division.standings.begin(), division.standings.end(), CompareStandings);
}

}  // namespace

Api::LeagueTier ConvertLcdsTier(LCDS::LeaguesLcdsLeagueTier tier)
{
    const auto value = static_cast<int32_t>(tier);
    // The range is checked before the cast, so an unknown server value cannot become an Api value
    // without an enumerator.
    if (value >= static_cast<int32_t>(Api::LeagueTier::BRONZE) &&
        value <= static_cast<int32_t>(Api::LeagueTier::CHALLENGER)) {
        return static_cast<Api::LeagueTier>(value);
    }
    return Api::LeagueTier::NONE;
}

Api::LeagueQueueType ConvertLcdsQueueType(LCDS::LeaguesLcdsQueueType queue)
{
    // There is no default label: a server value outside the three cases leaves the switch and
    // reaches the NONE below.
    switch (queue) {
    case LCDS::LeaguesLcdsQueueType::RANKED_SOLO_5x5:
        return Api::LeagueQueueType::SOLO5V5;
    case LCDS::LeaguesLcdsQueueType::RANKED_FLEX_SR:
        return Api::LeagueQueueType::FLEXSR;
    case LCDS::LeaguesLcdsQueueType::RANKED_FLEX_TT:
        return Api::LeagueQueueType::FLEXTT;
    }
    return Api::LeagueQueueType::NONE;
}

Api::LeagueRank ConvertLcdsRank(LCDS::LeaguesLcdsLeagueRank rank)
{
    const auto value = static_cast<int32_t>(rank);
    if (value >= static_cast<int32_t>(Api::LeagueRank::I) && value <= static_cast<int32_t>(Api::LeagueRank::V)) {
        return static_cast<Api::LeagueRank>(value);
    }
    return Api::LeagueRank::NA;
}

std::string ToLcdsQueueName(Api::LeagueQueueType queue)
{
    // NONE and values outside the enum both end at "INVALID". LcdsQueueNameToApiQueueName turns
    // that text into "NONE", so the round trip still holds.
    switch (queue) {
    case Api::LeagueQueueType::SOLO5V5:
        return "RANKED_SOLO_5x5";
    case Api::LeagueQueueType::FLEXTT:
        return "RANKED_FLEX_TT";
    case Api::LeagueQueueType::FLEXSR:
        return "RANKED_FLEX_SR";
    case Api::LeagueQueueType::NONE:
        break;
    }
    return "INVALID";
}

std::string LcdsQueueNameToApiQueueName(std::string_view lcdsQueueName)
{
    if (lcdsQueueName == "RANKED_FLEX_TT") {
        return "FLEXTT";
    }
    if (lcdsQueueName == "RANKED_SOLO_5x5") {
        return "SOLO5V5";
    }
    if (lcdsQueueName == "RANKED_FLEX_SR") {
        return "FLEXSR";
    }
    return "NONE";
}

std::string JoinAsJsonArray(const std::vector<std::string>& items)
{
    // Two bytes for the brackets, then each item with one separator. That is one byte more than
    // needed when there are items: "a" and "b" reserve 6 for the 5 bytes of [a,b]. An empty list
    // gives "[]".
    size_t length = 2;
    for (const std::string& item : items) {
        length += item.size() + 1;
    }
    std::string joined;
    joined.reserve(length);
    joined += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            joined += ',';
        }
        joined += items[i];
    }
    joined += ']';
    return joined;
}

std::string ToLcdsQueueNamesJson(const std::vector<Api::LeagueQueueType>& queues)
{
    std::vector<std::string> names;
    names.reserve(queues.size());
    for (Api::LeagueQueueType queue : queues) {
        // Quotes are added without escaping, which holds because the names from ToLcdsQueueName
        // contain just letters, digits and underscores. A NONE queue is not dropped but appears as
        // "INVALID".
        names.push_back('"' + ToLcdsQueueName(queue) + '"');
    }
    return JoinAsJsonArray(names);
}

std::vector<Api::LeagueEmblem> ConvertLeagueEmblems(bool hotStreak, bool veteran, bool freshBlood)
{
    std::vector<Api::LeagueEmblem> emblems;
    if (hotStreak) {
        emblems.push_back(Api::LeagueEmblem::HOTSTREAK);
    }
    if (veteran) {
        emblems.push_back(Api::LeagueEmblem::VETERAN);
    }
    if (freshBlood) {
        emblems.push_back(Api::LeagueEmblem::FRESHBLOOD);
    }
    return emblems;
}

std::vector<Api::Miniseries> ConvertMiniSeriesProgress(std::string_view progress)
{
    std::vector<Api::Miniseries> results;
    results.reserve(progress.size());
    // The match is case-sensitive, and the result is as long as the text: "WLN" gives W, L, N, and
    // an empty text gives no results.
    for (char game : progress) {
        results.push_back(game == 'W'   ? Api::Miniseries::W
                          : game == 'L' ? Api::Miniseries::L
                                        : Api::Miniseries::N);
    }
    return results;
}

std::string StripNonLetters(const std::string& text)
{
    // Digits, spaces and punctuation go without a replacement, so "Iron's 2nd Guard" becomes
    // "IronsndGuard".
    return std::regex_replace(text, NonLetterPattern, "");
}

Api::League ConvertLeagueList(const LCDS::LeagueListDTO& list, uint64_t requesterSummonerId)
{
    Api::League league;
    league.queueType = ConvertLcdsQueueType(list.queue);
    league.leagueTier = ConvertLcdsTier(list.tier);
    league.leagueName = StripNonLetters(list.name);
    league.name = list.requestorsName;
    league.sizeLimit = list.maxLeagueSize;
    league.challengerNextPromotionUpdateInMs = list.nextApexUpdate;

    const bool apex = IsApexTier(league.leagueTier);
    // Entry ids are text, so the summoner id is turned into decimal once here instead of parsing
    // the id of each entry.
    const std::string requesterId = ToDecimal(requesterSummonerId);
    // One bucket per rank puts the divisions in rank order without a sort, while the entries of a
    // bucket keep the server's order.
    std::array<std::vector<Api::LeagueStanding>, kDivisionCount> divisions;
    for (const LCDS::LeaguesLcdsLeagueItemDTO& entry : list.entries) {
        // The requester always sees their own entry, even an inactive one.
        if (entry.inactive && !apex && entry.playerOrTeamId != requesterId) {
            continue;
        }
        // An apex league ignores the entry's rank and puts everybody in the NA bucket. The apex
        // functions below rely on this when they treat leagues.front() as the whole league.
        const Api::LeagueRank rank = apex ? Api::LeagueRank::NA : ConvertLcdsRank(entry.rank);
        divisions[static_cast<size_t>(rank)].push_back(ConvertEntry(entry));
    }
    for (size_t rank = 0; rank < kDivisionCount; ++rank) {
        // Ranks without entries get no division, so leagues can be empty and its index is not the
        // rank. Callers must check before using front().
        if (divisions[rank].empty()) {
            continue;
        }
        Api::LeagueDivision& division = league.leagues.emplace_back();
        division.leagueRank = static_cast<Api::LeagueRank>(rank);
        division.standings = std::move(divisions[rank]);
    }
    return league;
}

void NumberStandingsFrom(Api::LeagueDivision& division, uint64_t first)
{
    uint64_t position = first;
    for (Api::LeagueStanding& standing : division.standings) {
        standing.position = position;
        // A previous position of 0 means there is none to compare with, and positionDelta is left
        // as it was.
        if (standing.previousPosition != 0) {
            // Positive means the standing moved up: from 5 to 3 gives 2. From 3 to 5 the unsigned
            // subtraction wraps, and the cast turns it into -2.
            standing.positionDelta = static_cast<int64_t>(standing.previousPosition - position);
        }
        ++position;
    }
}

void NumberApexStandings(Api::League& league, const Api::League& other)
{
    // With a size limit of 200 in other, the master league starts at 201 even if the challenger
    // league holds fewer standings. An empty master league goes on to the loop, which then has
    // nothing to number.
    if (league.leagueTier == Api::LeagueTier::MASTER && !league.leagues.empty()) {
        // The master league continues the challenger league's numbering.
        NumberStandingsFrom(league.leagues.front(), other.sizeLimit + 1);
        return;
    }
    for (Api::LeagueDivision& division : league.leagues) {
        NumberStandingsFrom(division, 1);
    }
}

// Every member takes part whether or not either standing has series results, so the order stays a
// strict weak ordering on any server data. On consistent data (no results, so no series games)
// the series members are all zero and drop out, which gives the plain order.
bool CompareStandings(const Api::LeagueStanding& a, const Api::LeagueStanding& b)
{
    // More series games played comes first, whatever their outcome: a series at 1-1 is placed
    // before one at 1-0.
    const uint64_t gamesA = a.seriesWins + a.seriesLosses;
    const uint64_t gamesB = b.seriesWins + b.seriesLosses;
    if (gamesA != gamesB) {
        return gamesA > gamesB;
    }
    if (a.seriesWins != b.seriesWins) {
        return a.seriesWins > b.seriesWins;
    }
    if (a.seriesLosses != b.seriesLosses) {
        return a.seriesLosses < b.seriesLosses;
    }
    // Separates a series with no game played yet from no series at all: "NNN" at 0-0 has three
    // results and goes before a standing with none.
    if (a.miniseriesResults.size() != b.miniseriesResults.size()) {
        return a.miniseriesResults.size() > b.miniseriesResults.size();
    }
    if (a.points != b.points) {
        return a.points > b.points;
    }
    if (a.wins != b.wins) {
        return a.wins > b.wins;
    }
    if (a.losses != b.losses) {
        return a.losses < b.losses;
    }
    if (a.previousPosition != b.previousPosition) {
        return a.previousPosition < b.previousPosition;
    }
    // Equal names give false in both directions, as std::sort requires of equivalent elements.
    return a.name < b.name;
}

void MarkApexPromotionsAndDemotions(Api::League& upper, Api::League& lower)
{
    // Without lower standings nobody can be promoted, and the function returns before upper is
    // sorted or marked.
    if (lower.leagues.empty()) {
        return;
    }
    const uint64_t limit = upper.sizeLimit;
    std::vector<Api::LeagueStanding>& lowers = lower.leagues.front().standings;
    SortStandings(lower.leagues.front());
    if (upper.leagues.empty()) {
        // With no upper standings every place is open. The minimum keeps the loop inside the list:
        // a limit of 200 with 50 standings marks 50.
        const size_t promoted = static_cast<size_t>(std::min<uint64_t>(limit, lowers.size()));
        for (size_t i = 0; i < promoted; ++i) {
            lowers[i].pendingPromotion = true;
        }
        return;
    }
    std::vector<Api::LeagueStanding>& uppers = upper.leagues.front().standings;
    SortStandings(upper.leagues.front());

    // Walk both sorted lists as one; on a tie the lower league's standing goes first.
    size_t u = 0;
    size_t l = 0;
    uint64_t place = 0;
    while (u < uppers.size() || l < lowers.size()) {
        // The bounds are tested first so that CompareStandings never reads past either list. Once
        // the uppers run out, the loop condition guarantees that a lower one is left.
        const bool lowerNext = u == uppers.size() || (l < lowers.size() && !CompareStandings(uppers[u], lowers[l]));
        if (lowerNext) {
            if (place >= limit) {
                // No later lower standing can be promoted; only the uppers still need marks.
                l = lowers.size();
                continue;
            }
            lowers[l++].pendingPromotion = true;
        } else {
            // Places count from 0, so place equal to limit is the first one outside. With limit 2,
            // uppers at 500 and 300 points and a lower at 400, the lower takes place 1 and is
            // promoted, and the 300 falls to place 2 and is demoted.
            if (place >= limit) {
                uppers[u].pendingDemotion = true;
            }
            ++u;
        }
        ++place;
    }
}

}  // namespace Vorn::Client::Leagues

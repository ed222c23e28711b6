// Turns the servers' league lists into the Api's leagues, and the mappings, queue names and apex
// standing operations (numbering, ordering, promotion and demotion marks) shared with the other
// leagues handlers. Free functions without state.
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "leagues/api_records.h"
#include "leagues/lcds_records.h"

namespace Vorn::Client::Leagues {

// Every byte that is not an ASCII letter.
extern const std::regex NonLetterPattern;

// Server tier 1 to 7 to the Api tier of the same value; anything else NONE.
Api::LeagueTier ConvertLcdsTier(LCDS::LeaguesLcdsLeagueTier tier);
// Server queue to Api queue, by name (the flex queues have opposite numbers); anything else NONE.
Api::LeagueQueueType ConvertLcdsQueueType(LCDS::LeaguesLcdsQueueType queue);
// Server rank 0 to 4 to I to V; anything else NA.
Api::LeagueRank ConvertLcdsRank(LCDS::LeaguesLcdsLeagueRank rank);

// The server's name of an Api queue: "RANKED_SOLO_5x5", "RANKED_FLEX_TT", "RANKED_FLEX_SR",
// otherwise "INVALID".
std::string ToLcdsQueueName(Api::LeagueQueueType queue);
// A server queue name to the Api queue name ("SOLO5V5", "FLEXTT", "FLEXSR"); any other text "NONE".
std::string LcdsQueueNameToApiQueueName(std::string_view lcdsQueueName);

// "[" + items joined by "," + "]"; the items go in as they are (no quoting).
std::string JoinAsJsonArray(const std::vector<std::string>& items);
// The server names of the queues as a JSON array of strings, in the given order.
std::string ToLcdsQueueNamesJson(const std::vector<Api::LeagueQueueType>& queues);

// HOTSTREAK, VETERAN, FRESHBLOOD, each when its flag is set, in that order.
std::vector<Api::LeagueEmblem> ConvertLeagueEmblems(bool hotStreak, bool veteran, bool freshBlood);
// One result per byte: 'W' won, 'L' lost, anything else not played.
std::vector<Api::Miniseries> ConvertMiniSeriesProgress(std::string_view progress);

// The text with every byte that is not an ASCII letter removed.
std::string StripNonLetters(const std::string& text);

// A server league as the Api shows it: entries grouped into divisions in rank order, inactive
// entries of the lower tiers dropped except the requester's own. Nothing is numbered yet.
Api::League ConvertLeagueList(const LCDS::LeagueListDTO& list, uint64_t requesterSummonerId);

// Numbers the standings in their current order from first; a standing with a previous position
// gets the change of position.
void NumberStandingsFrom(Api::LeagueDivision& division, uint64_t first);
// A master league continues after other's size limit (its first division only); any other league
// has every division numbered from 1.
void NumberApexStandings(Api::League& league, const Api::League& other);
// True when a is placed before b: series first when either has one, then points, wins, losses,
// previous position and name. A strict weak ordering.
bool CompareStandings(const Api::LeagueStanding& a, const Api::LeagueStanding& b);
// Sorts the first divisions of the challenger (upper) and master (lower) leagues of one queue and
// marks who would move between them; the limit is upper's size limit.
void MarkApexPromotionsAndDemotions(Api::League& upper, Api::League& lower);

}  // namespace Vorn::Client::Leagues

/*
 * Registers the enums and records exchanged over LCDS, giving each a server class name, a
 * registered name and a list of fields at fixed byte offsets. Two helpers hold the field lists
 * shared by several records and shift them by a base offset, so an embedded league item or list
 * appears as fields of the record around it. The signed records go straight to the type registry
 * and get no server class. Registration runs from enums through inner records to outer ones,
 * because a field's type must be known when the field is added. Unlike the Api records, field
 * types are written out by hand here.
 */
#include "leagues/register_lcds_types.h"

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/field_registration.h"
#include "leagues/lcds_records.h"
#include "plugin/lcds_invocation.h"

namespace Vorn::Client::Leagues {

using namespace LCDS;

namespace {

// Server class names, passed as the first argument of RegisterLcdsType. They belong to the
// server's naming and are independent of the registered names given beside them:
// SimpleDialogMessage, for example, is registered as LeaguesLcdsSimpleMessage. A C++ type can be
// renamed without touching its string here.
constexpr char kQueueTypeClass[] = "com.vornworks.leagues.pojo.QueueType";
constexpr char kLeagueTierClass[] = "com.vornworks.leagues.pojo.LeagueTier";
constexpr char kLeagueRankClass[] = "com.vornworks.leagues.pojo.LeagueRank";
constexpr char kMiniSeriesClass[] = "com.vornworks.leagues.pojo.MiniSeriesDTO";
constexpr char kLeagueItemClass[] = "com.vornworks.leagues.pojo.LeagueItemDTO";
constexpr char kLeagueListClass[] = "com.vornworks.leagues.pojo.LeagueListDTO";
constexpr char kSummonerLeagueListClass[] = "com.vornworks.leagues.pojo.SummonerLeagueListDTO";
constexpr char kSummonerLeaguesClass[] = "com.vornworks.platform.leagues.client.dto.SummonerLeaguesDTO";
constexpr char kSummonerLeagueItemsClass[] = "com.vornworks.platform.leagues.client.dto.SummonerLeagueItemsDTO";
constexpr char kTeamMemberInfoClass[] = "com.vornworks.team.dto.TeamMemberInfoDTO";
constexpr char kRosterClass[] = "com.vornworks.team.dto.RosterDTO";
constexpr char kTeamIdClass[] = "com.vornworks.team.TeamId";
constexpr char kTeamClass[] = "com.vornworks.team.dto.TeamDTO";
constexpr char kAggregatedStatClass[] = "com.vornworks.platform.statistics.AggregatedStat";
constexpr char kChampionStatInfoClass[] = "com.vornworks.platform.statistics.ChampionStatInfo";
constexpr char kAggregatedStatsKeyClass[] = "com.vornworks.platform.statistics.AggregatedStatsKey";
constexpr char kAggregatedStatsClass[] = "com.vornworks.platform.statistics.AggregatedStats";
constexpr char kPlayerAggregatedStatsClass[] = "com.vornworks.platform.statistics.PlayerAggregatedStats";
constexpr char kTeamAggregatedStatsClass[] = "com.vornworks.platform.statistics.TeamAggregatedStats";
constexpr char kSimpleMessageClass[] = "com.vornworks.platform.messaging.persistence.SimpleDialogMessage";
constexpr char kSimpleMessageResponseClass[] =
    "com.vornworks.platform.messaging.persistence.SimpleDialogMessageResponse";
constexpr char kTierAndRankClass[] = "com.vornworks.leagues.pojo.LeagueTierAndRankDTO";

// Shared by both registrations of the league list. The two must pass the same name, or the second
// would define a separate type instead of finding the name taken.
constexpr char kLeagueListName[] = "LeaguesLcdsLeagueListDTO";

// Adds the place of an embedded record to the place of a member inside it. With the record at 32
// and the member at 8, the field sits at 40; a base of 0 leaves the member's own offset. The
// result is narrowed to 32 bits, which the sum has to fit.
uint32_t At(size_t base, size_t member)
{
    return static_cast<uint32_t>(base + member);
}

// An enum with a server class. The type is registered as an enum first: the LCDS registration
// records structs, so here it only fills the class tables and finds the name taken.
template <typename E>
BindingTypeBuilder RegisterLcdsEnum(AppModule& plugin, BindingTypeRegistry* registry, const char* serverClass,
                                    const char* registeredName)
{
    // Without a registry the enum gets a builder holding null pointers, so that callers can chain
    // their AddEnumValue calls in either case without testing for it.
    BindingTypeBuilder builder =
        registry != nullptr ? registry->RegisterType<E>(registeredName) : BindingTypeBuilder(nullptr, nullptr, false);
    // Runs even without a registry. Its own builder is dropped on purpose: the enum values have to
    // go onto the first builder, the one that created the type.
    plugin.RegisterLcdsType<E>(serverClass, registeredName);
    return builder;
}

// The members of a league list at `listOffset` in the registered record; a player's own list
// leaves out maxLeagueSize.
BindingTypeBuilder& BindLeagueListFields(BindingTypeBuilder& builder, size_t listOffset, bool withMaxLeagueSize)
{
    // Offsets are taken inside LeagueListDTO and then shifted, so the outer record must really
    // contain a LeagueListDTO at listOffset. The item, tier and queue types have to be registered
    // before this runs.
    builder.Field<std::string>("name", At(listOffset, offsetof(LeagueListDTO, name)))
        .Field<LeaguesLcdsLeagueTier>("tier", At(listOffset, offsetof(LeagueListDTO, tier)))
        .Field<LeaguesLcdsQueueType>("queue", At(listOffset, offsetof(LeagueListDTO, queue)))
        .Field<std::string>("requestorsName", At(listOffset, offsetof(LeagueListDTO, requestorsName)))
        .Field<std::vector<LeaguesLcdsLeagueItemDTO>>("entries", At(listOffset, offsetof(LeagueListDTO, entries)))
        .Field<uint64_t>("nextApexUpdate", At(listOffset, offsetof(LeagueListDTO, nextApexUpdate)));
    if (withMaxLeagueSize) {
        // Added last and only on request, so both variants share the six fields above.
        builder.Field<uint64_t>("maxLeagueSize", At(listOffset, offsetof(LeagueListDTO, maxLeagueSize)));
    }
    // Hands back the caller's own builder, which lets the caller add fields of the outer record to
    // the same chain.
    return builder;
}

}  // namespace

// Adds the fields of a league item that lies itemOffset bytes into the record being registered; 0
// means the record is the item itself. The builder is changed in place and returned for further
// chaining. The mini series, queue, tier and rank types have to be registered first, as fields
// here use them.
BindingTypeBuilder& BindLeagueItemDtoFields(BindingTypeBuilder& builder, size_t itemOffset)
{
    using Item = LeaguesLcdsLeagueItemDTO;
    // Each call passes only a name and an offset, so the compiler cannot compare the written type
    // with the member's real one. If a member's type changes in the record, the type argument here
    // has to be changed with it.
    return builder.Field<std::string>("playerOrTeamId", At(itemOffset, offsetof(Item, playerOrTeamId)))
        .Field<std::string>("playerOrTeamName", At(itemOffset, offsetof(Item, playerOrTeamName)))
        .Field<uint64_t>("previousDayLeaguePosition", At(itemOffset, offsetof(Item, previousDayLeaguePosition)))
        .Field<uint64_t>("wins", At(itemOffset, offsetof(Item, wins)))
        .Field<uint64_t>("losses", At(itemOffset, offsetof(Item, losses)))
        .Field<bool>("hotStreak", At(itemOffset, offsetof(Item, hotStreak)))
        .Field<bool>("veteran", At(itemOffset, offsetof(Item, veteran)))
        .Field<bool>("freshBlood", At(itemOffset, offsetof(Item, freshBlood)))
        .Field<LeaguesLcdsMiniSeriesDTO>("miniSeries", At(itemOffset, offsetof(Item, miniSeries)))
        .Field<int32_t>("leaguePoints", At(itemOffset, offsetof(Item, leaguePoints)))
        .Field<LeaguesLcdsQueueType>("queueType", At(itemOffset, offsetof(Item, queueType)))
        .Field<LeaguesLcdsLeagueTier>("tier", At(itemOffset, offsetof(Item, tier)))
        .Field<LeaguesLcdsLeagueRank>("rank", At(itemOffset, offsetof(Item, rank)))
        .Field<bool>("inactive", At(itemOffset, offsetof(Item, inactive)))
        .Field<bool>("displayDecayWarning", At(itemOffset, offsetof(Item, displayDecayWarning)))
        .Field<std::string>("inactivityStatus", At(itemOffset, offsetof(Item, inactivityStatus)))
        .Field<uint64_t>("timeUntilInactivityStatusChanges",
                         At(itemOffset, offsetof(Item, timeUntilInactivityStatusChanges)))
        .Field<uint64_t>("demotionWarning", At(itemOffset, offsetof(Item, demotionWarning)))
        .Field<int32_t>("apexDaysUntilDecay", At(itemOffset, offsetof(Item, apexDaysUntilDecay)));
}

// Registers everything in dependency order: enums, mini series, items, lists, then the team,
// statistics and message records. A new record has to go after each type its fields use, including
// the element types of its vectors.
void RegisterLcdsTypes(AppModule& plugin)
{
    // May be null. The direct uses below check for that, while the calls through the plugin are
    // made either way.
    BindingTypeRegistry* registry = plugin.GetTypeRegistry();
    const std::string& prefix = plugin.GetNamePrefix();

    // Unlike the Api enums, the numbers are literals and not read from the C++ enumerators, so a
    // change to either side has to be repeated on the other. Numbering starts at 1, which leaves 0
    // without a registered name.
    RegisterLcdsEnum<LeaguesLcdsQueueType>(plugin, registry, kQueueTypeClass, "LeaguesLcdsQueueType")
        .AddEnumValue("RANKED_SOLO_5x5", 1, "")
        .AddEnumValue("RANKED_FLEX_SR", 2, "")
        .AddEnumValue("RANKED_FLEX_TT", 3, "");
    // Also starts at 1, so BRONZE is 1 and CHALLENGER is 7, and a zero value has no tier name.
    RegisterLcdsEnum<LeaguesLcdsLeagueTier>(plugin, registry, kLeagueTierClass, "LeaguesLcdsLeagueTier")
        .AddEnumValue("BRONZE", 1, "")
        .AddEnumValue("SILVER", 2, "")
        .AddEnumValue("GOLD", 3, "")
        .AddEnumValue("PLATINUM", 4, "")
        .AddEnumValue("DIAMOND", 5, "")
        .AddEnumValue("MASTER", 6, "")
        .AddEnumValue("CHALLENGER", 7, "");
    RegisterLcdsEnum<LeaguesLcdsLeagueRank>(plugin, registry, kLeagueRankClass, "LeaguesLcdsLeagueRank")
        .AddEnumValue("I", 0, "")
        .AddEnumValue("II", 1, "")
        .AddEnumValue("III", 2, "")
        .AddEnumValue("IV", 3, "")
        .AddEnumValue("V", 4, "");

    // Comes before the league item, which holds a mini series by value.
    plugin.RegisterLcdsType<LeaguesLcdsMiniSeriesDTO>(kMiniSeriesClass, "LeaguesLcdsMiniSeriesDTO")
        .Field<std::string>("progress", offsetof(LeaguesLcdsMiniSeriesDTO, progress))
        .Field<uint64_t>("wins", offsetof(LeaguesLcdsMiniSeriesDTO, wins))
        .Field<uint64_t>("losses", offsetof(LeaguesLcdsMiniSeriesDTO, losses))
        .Field<uint64_t>("target", offsetof(LeaguesLcdsMiniSeriesDTO, target))
        .Field<uint64_t>("timeLeftToPlayMillis", offsetof(LeaguesLcdsMiniSeriesDTO, timeLeftToPlayMillis));

    // The builder gets a name because the helper takes it by non-const reference, which a
    // temporary cannot bind to. The lists below do the same.
    BindingTypeBuilder item = plugin.RegisterLcdsType<LeaguesLcdsLeagueItemDTO>(kLeagueItemClass,
                                                                                 "LeaguesLcdsLeagueItemDTO");
    BindLeagueItemDtoFields(item, 0);

    // Signed records are the plugin's own, like its Api records: prefixed, tagged, no class.
    if (registry != nullptr) {
        BindingTypeBuilder signedItem = registry->RegisterType<SignedLeagueItemDTO>(prefix + "SignedLeagueItemDTO");
        // Shifts the item's fields by the place of item in the signed record, so they are
        // registered at the same level as jwt and not under a nested item field. With item at 16
        // and wins at 72 inside it, wins is registered at 88.
        BindLeagueItemDtoFields(signedItem, offsetof(SignedLeagueItemDTO, item))
            .Field<std::string>("jwt", offsetof(SignedLeagueItemDTO, jwt))
            .AddTags(plugin.GetTags());
    }

    // This first registration defines the type, so the full field list, maxLeagueSize included,
    // has to be given here.
    BindingTypeBuilder list = plugin.RegisterLcdsType<LeagueListDTO>(kLeagueListClass, kLeagueListName);
    BindLeagueListFields(list, 0, true);

    BindingTypeBuilder summonerList = plugin.RegisterLcdsType<LeaguesLcdsSummonerLeagueListDTO>(
        kSummonerLeagueListClass, "LeaguesLcdsSummonerLeagueListDTO");
    // The embedded league is flattened in the same way: name, tier, entries and the rest become
    // fields of this record, next to requestorsRank.
    BindLeagueListFields(summonerList, offsetof(LeaguesLcdsSummonerLeagueListDTO, league), false)
        .Field<LeaguesLcdsLeagueRank>("requestorsRank", offsetof(LeaguesLcdsSummonerLeagueListDTO, requestorsRank));

    // The name is taken by now: this builder is inert and the definition above, with
    // maxLeagueSize, stands. Only the class is recorded again.
    BindingTypeBuilder listAgain = plugin.RegisterLcdsType<LeagueListDTO>(kLeagueListClass, kLeagueListName);
    // These fields go to the inert builder, so neither they nor the false argument alter the
    // registered list.
    BindLeagueListFields(listAgain, 0, false);

    // Its element type is the flattened player list registered above, not the plain league list.
    plugin.RegisterLcdsType<SummonerLeaguesDTO>(kSummonerLeaguesClass, "LeaguesLcdsSummonerLeaguesDTO")
        .Field<std::vector<LeaguesLcdsSummonerLeagueListDTO>>("summonerLeagues",
                                                              offsetof(SummonerLeaguesDTO, summonerLeagues));
    // Uses the same field name, summonerLeagues, as the record before it, but the elements are
    // single league items and not lists.
    plugin.RegisterLcdsType<SummonerLeagueItemsDTO>(kSummonerLeagueItemsClass, "LeaguesLcdsSummonerLeagueItemsDTO")
        .Field<std::vector<LeaguesLcdsLeagueItemDTO>>("summonerLeagues",
                                                      offsetof(SummonerLeagueItemsDTO, summonerLeagues));
    if (registry != nullptr) {
        // The signed counterpart of the record above. Its elements are signed items, which were
        // registered earlier under the same null check, so the element type exists whenever this
        // runs.
        registry->RegisterType<SignedSummonerLeagueItemsDTO>(prefix + "SignedSummonerLeagueItemsDTO")
            .Field<std::vector<SignedLeagueItemDTO>>("summonerLeagues",
                                                     offsetof(SignedSummonerLeagueItemsDTO, summonerLeagues))
            .AddTags(plugin.GetTags());
    }

    // The team records build up from here: members go into the roster, and the roster and team id
    // go into the team.
    plugin.RegisterLcdsType<LeaguesLcdsTeamMemberInfoDTO>(kTeamMemberInfoClass, "LeaguesLcdsTeamMemberInfoDTO")
        .Field<uint64_t>("playerId", offsetof(LeaguesLcdsTeamMemberInfoDTO, playerId))
        .Field<std::string>("playerName", offsetof(LeaguesLcdsTeamMemberInfoDTO, playerName));
    plugin.RegisterLcdsType<LeaguesLcdsRosterDTO>(kRosterClass, "LeaguesLcdsRosterDTO")
        .Field<std::vector<LeaguesLcdsTeamMemberInfoDTO>>("memberList", offsetof(LeaguesLcdsRosterDTO, memberList));
    // A record with a single string, registered as a type because both the team and the team
    // statistics hold it by value.
    plugin.RegisterLcdsType<LeaguesLcdsTeamIdDTO>(kTeamIdClass, "LeaguesLcdsTeamIdDTO")
        .Field<std::string>("fullId", offsetof(LeaguesLcdsTeamIdDTO, fullId));
    plugin.RegisterLcdsType<TeamDTO>(kTeamClass, "LeaguesLcdsTeamDTO")
        .Field<LeaguesLcdsTeamIdDTO>("teamId", offsetof(TeamDTO, teamId))
        .Field<std::string>("name", offsetof(TeamDTO, name))
        .Field<LeaguesLcdsRosterDTO>("roster", offsetof(TeamDTO, roster));

    // One statistic, used as a vector element by both the champion record and the aggregated
    // record below, so it has to precede them.
    plugin.RegisterLcdsType<LeaguesLcdsAggregatedStat>(kAggregatedStatClass, "LeaguesLcdsAggregatedStat")
        .Field<uint64_t>("id", offsetof(LeaguesLcdsAggregatedStat, id))
        .Field<float>("value", offsetof(LeaguesLcdsAggregatedStat, value))
        .Field<std::string>("statType", offsetof(LeaguesLcdsAggregatedStat, statType))
        .Field<int32_t>("championId", offsetof(LeaguesLcdsAggregatedStat, championId));
    plugin.RegisterLcdsType<LeaguesLcdsChampionStatInfo>(kChampionStatInfoClass, "LeaguesLcdsChampionStatInfo")
        .Field<int32_t>("championId", offsetof(LeaguesLcdsChampionStatInfo, championId))
        .Field<std::vector<LeaguesLcdsAggregatedStat>>("stats", offsetof(LeaguesLcdsChampionStatInfo, stats))
        .Field<int32_t>("totalGamesPlayed", offsetof(LeaguesLcdsChampionStatInfo, totalGamesPlayed));
    plugin.RegisterLcdsType<LeaguesLcdsAggregatedStatsKey>(kAggregatedStatsKeyClass, "LeaguesLcdsAggregatedStatsKey")
        .Field<uint64_t>("userId", offsetof(LeaguesLcdsAggregatedStatsKey, userId))
        .Field<std::string>("gameMode", offsetof(LeaguesLcdsAggregatedStatsKey, gameMode));
    // Holds the key by value and the statistics as a vector, and is itself held by value in each
    // player's record, which places it between them.
    plugin.RegisterLcdsType<AggregatedStats>(kAggregatedStatsClass, "LeaguesLcdsAggregatedStats")
        .Field<LeaguesLcdsAggregatedStatsKey>("key", offsetof(AggregatedStats, key))
        .Field<std::vector<LeaguesLcdsAggregatedStat>>("lifetimeStatistics",
                                                       offsetof(AggregatedStats, lifetimeStatistics));
    plugin
        .RegisterLcdsType<LeaguesLcdsPlayerAggregatedStats>(kPlayerAggregatedStatsClass,
                                                            "LeaguesLcdsPlayerAggregatedStats")
        .Field<uint64_t>("playerId", offsetof(LeaguesLcdsPlayerAggregatedStats, playerId))
        .Field<AggregatedStats>("aggregatedStats", offsetof(LeaguesLcdsPlayerAggregatedStats, aggregatedStats));
    // The outermost statistics record: team to players, player to aggregated statistics, and from
    // there to single values. Its queueType is plain text, not the queue enum used by the league
    // records.
    plugin.RegisterLcdsType<TeamAggregatedStats>(kTeamAggregatedStatsClass, "LeaguesLcdsTeamAggregatedStats")
        .Field<LeaguesLcdsTeamIdDTO>("id", offsetof(TeamAggregatedStats, id))
        .Field<std::string>("queueType", offsetof(TeamAggregatedStats, queueType))
        .Field<std::vector<LeaguesLcdsPlayerAggregatedStats>>(
            "playerAggregatedStatsList", offsetof(TeamAggregatedStats, playerAggregatedStatsList));

    // type and params are plain strings, so nothing in the registration limits which message types
    // or parameters can arrive.
    plugin.RegisterLcdsType<LeaguesLcdsSimpleMessage>(kSimpleMessageClass, "LeaguesLcdsSimpleMessage")
        .Field<uint64_t>("accountId", offsetof(LeaguesLcdsSimpleMessage, accountId))
        .Field<std::string>("msgId", offsetof(LeaguesLcdsSimpleMessage, msgId))
        .Field<std::string>("type", offsetof(LeaguesLcdsSimpleMessage, type))
        .Field<std::vector<std::string>>("params", offsetof(LeaguesLcdsSimpleMessage, params));
    // Has the same accountId and msgId fields as the message record, with a command in place of
    // type and params.
    plugin.RegisterLcdsType<LeaguesSimpleMessageResponse>(kSimpleMessageResponseClass, "LeaguesSimpleMessageResponse")
        .Field<uint64_t>("accountId", offsetof(LeaguesSimpleMessageResponse, accountId))
        .Field<std::string>("msgId", offsetof(LeaguesSimpleMessageResponse, msgId))
        .Field<std::string>("command", offsetof(LeaguesSimpleMessageResponse, command));
    // Reuses the three enums from the top of this function, so text such as "GOLD" maps to the
    // same number, 3, as it does in a league item.
    plugin.RegisterLcdsType<LeagueTierAndRankDTO>(kTierAndRankClass, "LeagueTierAndRankDTO")
        .Field<std::string>("playerOrTeamId", offsetof(LeagueTierAndRankDTO, playerOrTeamId))
        .Field<std::string>("playerOrTeamName", offsetof(LeagueTierAndRankDTO, playerOrTeamName))
        .Field<LeaguesLcdsQueueType>("queueType", offsetof(LeagueTierAndRankDTO, queueType))
        .Field<LeaguesLcdsLeagueTier>("tier", offsetof(LeagueTierAndRankDTO, tier))
        .Field<LeaguesLcdsLeagueRank>("rank", offsetof(LeagueTierAndRankDTO, rank));
}

}  // namespace Vorn::Client::Leagues

/*
 * Describes the plugin's enums and plain records to a type registry as names, numeric values,
 * member types and byte offsets. One entry point runs a fixed series of helpers; a helper starts a
 * named, tagged type through the plugin's dispatcher and then chains enum values or fields onto
 * the builder it gets back. No state is kept here, as everything registered is reached through the
 * plugin. Types and offsets come from the C++ records at compile time, so a record's layout can
 * change without an edit here, while a new member or enumerator needs its own entry.
 */
#include "leagues/register_api_types.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_dispatcher.h"
#include "binding/binding_property.h"
#include "binding/binding_type_builder.h"
#include "binding/field_registration.h"
#include "leagues/api_records.h"
#include "plugin/app_module.h"

// One member under its own name, at its place in the record, with its own type.
#define VORN_API_FIELD(Record, member) Field<decltype(Record::member)>(#member, offsetof(Record, member))

namespace Vorn::Client::Leagues {

namespace {

using namespace Api;

// A new type named by the plugin's prefix and `namePart`, carrying the plugin's tags. When the
// name exists already the builder is inert and the first definition stands.
template <typename T>
BindingTypeBuilder StartType(AppModule& plugin, std::string_view namePart)
{
    // Copies the prefix, so the append below leaves the plugin's own string as it was. With a
    // prefix of "Abc", the part "League" gives the registered name "AbcLeague".
    std::string name = plugin.GetNamePrefix();
    name.append(namePart);
    // T appears in no parameter, so callers must spell it out. The dispatcher is used without a
    // null check and therefore has to exist before any registration runs.
    BindingTypeBuilder builder = plugin.GetApiDispatcher()->RegisterType<T>(name);
    // Tagging at this one place means the helpers below, enums included, need not do it
    // themselves.
    builder.AddTags(plugin.GetTags());
    // Returned by value: callers chain onto the temporary, which lives until the end of their
    // statement.
    return builder;
}

// Pairs a registered name with its C++ constant. The tables below fill it from brace lists such as
// {"GOLD", LeagueTier::GOLD}, so the name must stay the first member and the value the second.
template <typename E>
struct Enumerator {
    // Not owned. The tables here point it at string literals, which outlive the call.
    const char* name;
    E value;
};

// Starts the enum type and adds its enumerators in table order. E has to be given explicitly,
// because the compiler cannot deduce it from nested brace lists.
template <typename E>
void RegisterEnum(AppModule& plugin, std::string_view namePart, std::initializer_list<Enumerator<E>> enumerators)
{
    BindingTypeBuilder builder = StartType<E>(plugin, namePart);
    for (const Enumerator<E>& enumerator : enumerators) {
        // The number is taken from the C++ enum, so renumbering it there carries over by itself.
        // Values travel as int32_t, so an enumerator has to fit that range.
        builder.AddEnumValue(enumerator.name, static_cast<int32_t>(enumerator.value), "");
    }
}

// Registers the enums that the league, notification and tier records draw on. LoginSessionStates
// and GameflowPhase are left to the helpers that register the login and gameflow records.
void RegisterEnums(AppModule& plugin)
{
    // Nothing checks these tables against the C++ enums: an enumerator added to the enum but not
    // to its table would have a value with no registered name.
    RegisterEnum<Severity>(plugin, "Severity", {{"WARNING", Severity::WARNING}, {"ALERT", Severity::ALERT}});
    RegisterEnum<LeagueQueueType>(plugin, "LeagueQueueType",
                                  {{"NONE", LeagueQueueType::NONE},
                                   {"SOLO5V5", LeagueQueueType::SOLO5V5},
                                   {"FLEXTT", LeagueQueueType::FLEXTT},
                                   {"FLEXSR", LeagueQueueType::FLEXSR}});
    RegisterEnum<LeagueTier>(plugin, "LeagueTier",
                             {{"NONE", LeagueTier::NONE},
                              {"BRONZE", LeagueTier::BRONZE},
                              {"SILVER", LeagueTier::SILVER},
                              {"GOLD", LeagueTier::GOLD},
                              {"PLATINUM", LeagueTier::PLATINUM},
                              {"DIAMOND", LeagueTier::DIAMOND},
                              {"MASTER", LeagueTier::MASTER},
                              {"CHALLENGER", LeagueTier::CHALLENGER}});
    RegisterEnum<LeagueRank>(plugin, "LeagueRank",
                             {{"I", LeagueRank::I},
                              {"II", LeagueRank::II},
                              {"III", LeagueRank::III},
                              {"IV", LeagueRank::IV},
                              {"V", LeagueRank::V},
                              {"NA", LeagueRank::NA}});
    RegisterEnum<Miniseries>(plugin, "Miniseries", {{"W", Miniseries::W}, {"L", Miniseries::L}, {"N", Miniseries::N}});
    RegisterEnum<LeagueEmblem>(plugin, "LeagueEmblem",
                               {{"VETERAN", LeagueEmblem::VETERAN},
                                {"HOTSTREAK", LeagueEmblem::HOTSTREAK},
                                {"FRESHBLOOD", LeagueEmblem::FRESHBLOOD}});
}

// seriesWins and seriesLosses stay native: they only order apex standings.
void RegisterLeagueStanding(AppModule& plugin)
{
    // Each line takes the member's declared type and offset, so points becomes
    // Field<decltype(LeagueStanding::points)>("points", offsetof(LeagueStanding, points)).
    // Renaming a C++ member therefore also renames the registered field that other code sees.
    StartType<LeagueStanding>(plugin, "LeagueStanding")
        .VORN_API_FIELD(LeagueStanding, id)
        .VORN_API_FIELD(LeagueStanding, name)
        .VORN_API_FIELD(LeagueStanding, position)
        .VORN_API_FIELD(LeagueStanding, positionDelta)
        .VORN_API_FIELD(LeagueStanding, previousPosition)
        .VORN_API_FIELD(LeagueStanding, emblems)
        .VORN_API_FIELD(LeagueStanding, wins)
        .VORN_API_FIELD(LeagueStanding, losses)
        .VORN_API_FIELD(LeagueStanding, miniseriesResults)
        .VORN_API_FIELD(LeagueStanding, points)
        .VORN_API_FIELD(LeagueStanding, inactive)
        .VORN_API_FIELD(LeagueStanding, pendingPromotion)
        .VORN_API_FIELD(LeagueStanding, pendingDemotion)
        .VORN_API_FIELD(LeagueStanding, inactivityStatus)
        .VORN_API_FIELD(LeagueStanding, apexDaysUntilDecay);
}

// sizeLimit stays native: it serves the promotion marking and the master league's numbering.
void RegisterLeagues(AppModule& plugin)
{
    // The records go from inner to outer: standings were registered by the previous helper, then
    // come the division, the league and the apex pair. Moving an outer one up would make its
    // member lookup run before the inner type exists.
    StartType<LeagueDivision>(plugin, "LeagueDivision")
        .VORN_API_FIELD(LeagueDivision, leagueRank)
        .VORN_API_FIELD(LeagueDivision, standings);
    StartType<League>(plugin, "League")
        .VORN_API_FIELD(League, queueType)
        .VORN_API_FIELD(League, leagueTier)
        .VORN_API_FIELD(League, requesterLeagueRank)
        .VORN_API_FIELD(League, leagueName)
        .VORN_API_FIELD(League, name)
        .VORN_API_FIELD(League, leagues)
        .VORN_API_FIELD(League, challengerNextPromotionUpdateInMs);
    StartType<ApexLeagues>(plugin, "ApexLeagues")
        .VORN_API_FIELD(ApexLeagues, challengers)
        .VORN_API_FIELD(ApexLeagues, masters);
}

// The team member record comes first because LeagueTeam has a members field.
void RegisterTeamsAndSummoners(AppModule& plugin)
{
    StartType<LeagueTeamMember>(plugin, "LeagueTeamMember")
        .VORN_API_FIELD(LeagueTeamMember, id)
        .VORN_API_FIELD(LeagueTeamMember, name)
        .VORN_API_FIELD(LeagueTeamMember, totalGamePlayed)
        .VORN_API_FIELD(LeagueTeamMember, winRate);
    StartType<LeagueTeam>(plugin, "LeagueTeam")
        .VORN_API_FIELD(LeagueTeam, id)
        .VORN_API_FIELD(LeagueTeam, name)
        .VORN_API_FIELD(LeagueTeam, members);
    StartType<LeagueChampAndStat>(plugin, "LeagueChampAndStat")
        .VORN_API_FIELD(LeagueChampAndStat, championId)
        .VORN_API_FIELD(LeagueChampAndStat, totalGamePlayed)
        .VORN_API_FIELD(LeagueChampAndStat, winRate);
    StartType<LeaguesSummoner>(plugin, "LeaguesSummoner")
        .VORN_API_FIELD(LeaguesSummoner, summonerId)
        .VORN_API_FIELD(LeaguesSummoner, accountId);
}

void RegisterNotificationItem(AppModule& plugin)
{
    // A member left out of this chain would still exist in the C++ record but have no entry in the
    // registry, so the binding layer could not see it. A new member has to be added here to become
    // visible.
    StartType<LeagueNotificationItem>(plugin, "LeagueNotificationItem")
        .VORN_API_FIELD(LeagueNotificationItem, notifyReason)
        .VORN_API_FIELD(LeagueNotificationItem, leaguePointsDelta)
        .VORN_API_FIELD(LeagueNotificationItem, gameId)
        .VORN_API_FIELD(LeagueNotificationItem, minGamesForSeeding)
        .VORN_API_FIELD(LeagueNotificationItem, playerOrTeamId)
        .VORN_API_FIELD(LeagueNotificationItem, playerOrTeamName)
        .VORN_API_FIELD(LeagueNotificationItem, leagueName)
        .VORN_API_FIELD(LeagueNotificationItem, queueType)
        .VORN_API_FIELD(LeagueNotificationItem, tier)
        .VORN_API_FIELD(LeagueNotificationItem, rank)
        .VORN_API_FIELD(LeagueNotificationItem, points)
        .VORN_API_FIELD(LeagueNotificationItem, previousPosition)
        .VORN_API_FIELD(LeagueNotificationItem, wins)
        .VORN_API_FIELD(LeagueNotificationItem, losses)
        .VORN_API_FIELD(LeagueNotificationItem, lastPlayed)
        .VORN_API_FIELD(LeagueNotificationItem, timeUntilDecay)
        .VORN_API_FIELD(LeagueNotificationItem, inactivityStatus)
        .VORN_API_FIELD(LeagueNotificationItem, timeUntilInactivityStatusChanges)
        // Listed twice in the type's description; a value still holds it once, and either
        // registration reads it.
        .VORN_API_FIELD(LeagueNotificationItem, timeLastDecayMessageShown)
        .VORN_API_FIELD(LeagueNotificationItem, timeLastDecayMessageShown)
        .VORN_API_FIELD(LeagueNotificationItem, miniseriesResults)
        .VORN_API_FIELD(LeagueNotificationItem, displayDecayWarning)
        .VORN_API_FIELD(LeagueNotificationItem, demotionWarning)
        .VORN_API_FIELD(LeagueNotificationItem, seasonEndTier)
        .VORN_API_FIELD(LeagueNotificationItem, seasonEndRank)
        .VORN_API_FIELD(LeagueNotificationItem, seasonEndApexPosition)
        .VORN_API_FIELD(LeagueNotificationItem, emblems)
        .VORN_API_FIELD(LeagueNotificationItem, inactive)
        .VORN_API_FIELD(LeagueNotificationItem, totalPlayed)
        .VORN_API_FIELD(LeagueNotificationItem, miniseriesWins)
        .VORN_API_FIELD(LeagueNotificationItem, miniseriesTimeLeftToPlayMillis);
}

// msgId stays native: only the acknowledgement reads it, and answers never show it.
void RegisterNotification(AppModule& plugin)
{
    // The registered name differs from the C++ one: it is the prefix plus "LeaguesNotification",
    // without "Resource". A lookup by name has to use that spelling.
    StartType<LeagueNotificationResource>(plugin, "LeaguesNotification")
        .VORN_API_FIELD(LeagueNotificationResource, id)
        .VORN_API_FIELD(LeagueNotificationResource, type)
        .VORN_API_FIELD(LeagueNotificationResource, titleType)
        .VORN_API_FIELD(LeagueNotificationResource, severity)
        .VORN_API_FIELD(LeagueNotificationResource, data)
        .VORN_API_FIELD(LeagueNotificationResource, priority)
        .VORN_API_FIELD(LeagueNotificationResource, acknowledgedByPlayer);
}

// The payloads read from the configuration and login resources.
void RegisterConfigAndLogin(AppModule& plugin)
{
    // The macro keeps the C++ spelling, so this field is registered with its capital Q, unlike the
    // other fields here.
    StartType<SeasonRewardConfig>(plugin, "LeaguesSeasonRewardConfig")
        .VORN_API_FIELD(SeasonRewardConfig, QualificationWarningEnabled);
    // msgId is registered for this record, although the notification record keeps its own native.
    // The type has to precede LoginDataPacket, which has the simpleMessages field.
    StartType<SimpleMessage>(plugin, "SimpleMessage")
        .VORN_API_FIELD(SimpleMessage, accountId)
        .VORN_API_FIELD(SimpleMessage, msgId)
        .VORN_API_FIELD(SimpleMessage, type)
        .VORN_API_FIELD(SimpleMessage, params);
    StartType<LoginDataPacket>(plugin, "LeaguesLoginDataPacket").VORN_API_FIELD(LoginDataPacket, simpleMessages);
    // Registered here and not with the shared enums; it only has to come before LoginSession,
    // whose state field follows.
    RegisterEnum<LoginSessionStates>(plugin, "LoginSessionStates",
                                     {{"IN_PROGRESS", LoginSessionStates::IN_PROGRESS},
                                      {"SUCCEEDED", LoginSessionStates::SUCCEEDED},
                                      {"LOGGING_OUT", LoginSessionStates::LOGGING_OUT},
                                      {"ERROR", LoginSessionStates::ERROR}});
    StartType<LoginSession>(plugin, "LoginSession")
        .VORN_API_FIELD(LoginSession, state)
        .VORN_API_FIELD(LoginSession, summonerId)
        .VORN_API_FIELD(LoginSession, accountId);
}

// Relies on the queue, tier and rank enums being registered already, and puts AchievedTier ahead
// of ParticipantTiers, which has the achievedTiers field.
void RegisterTiers(AppModule& plugin)
{
    StartType<AchievedTier>(plugin, "AchievedTier")
        .VORN_API_FIELD(AchievedTier, queueType)
        .VORN_API_FIELD(AchievedTier, tier)
        .VORN_API_FIELD(AchievedTier, division);
    StartType<ParticipantTiers>(plugin, "ParticipantTiers")
        .VORN_API_FIELD(ParticipantTiers, summonerId)
        .VORN_API_FIELD(ParticipantTiers, achievedTiers);
}

void RegisterGameflow(AppModule& plugin)
{
    // The phase names keep the mixed case of the C++ enumerators, unlike the upper-case names of
    // the other enums, and text compared with them must match that spelling.
    RegisterEnum<GameflowPhase>(plugin, "GameflowPhase",
                                {{"None", GameflowPhase::None},
                                 {"Lobby", GameflowPhase::Lobby},
                                 {"Matchmaking", GameflowPhase::Matchmaking},
                                 {"CheckedIntoTournament", GameflowPhase::CheckedIntoTournament},
                                 {"ReadyCheck", GameflowPhase::ReadyCheck},
                                 {"ChampSelect", GameflowPhase::ChampSelect},
                                 {"GameStart", GameflowPhase::GameStart},
                                 {"FailedToLaunch", GameflowPhase::FailedToLaunch},
                                 {"InProgress", GameflowPhase::InProgress},
                                 {"Reconnect", GameflowPhase::Reconnect},
                                 {"WaitingForStats", GameflowPhase::WaitingForStats},
                                 {"PreEndOfGame", GameflowPhase::PreEndOfGame},
                                 {"EndOfGame", GameflowPhase::EndOfGame},
                                 {"TerminatedInError", GameflowPhase::TerminatedInError}});
    // These three nest: a session's queue type is reached through gameData, then queue, then type.
    // They are registered from the inside out for that reason, and only the listed members of each
    // are exposed.
    StartType<Queue>(plugin, "Queue").VORN_API_FIELD(Queue, type);
    StartType<GameflowGameData>(plugin, "GameflowGameData").VORN_API_FIELD(GameflowGameData, queue);
    StartType<GameflowSession>(plugin, "GameflowSession")
        .VORN_API_FIELD(GameflowSession, phase)
        .VORN_API_FIELD(GameflowSession, gameData);
}

}  // namespace

// A member's type record is looked up when the member is added, so every enum and struct comes
// before the first record holding one.
void RegisterApiTypes(AppModule& plugin)
{
    // Has to stay first, since the record helpers below look these enums up.
    RegisterEnums(plugin);
    // Must precede the leagues, whose divisions have a standings field.
    RegisterLeagueStanding(plugin);
    RegisterLeagues(plugin);
    RegisterTeamsAndSummoners(plugin);
    RegisterNotificationItem(plugin);
    RegisterNotification(plugin);
    RegisterConfigAndLogin(plugin);
    RegisterTiers(plugin);
    RegisterGameflow(plugin);
}

}  // namespace Vorn::Client::Leagues

#undef VORN_API_FIELD

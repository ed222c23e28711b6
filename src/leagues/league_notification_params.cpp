/*
 * Reads the JSON texts in a leagues message's params, either to fill a notification or to tell
 * whether the player's standing changed. ParseLeagueNotificationItem passes each qualifying param
 * through FillFromParam, which copies the outer members, then the nested league item, and derives
 * the message and title keys last. IsLeagueChangeMessage parses the params on its own and compares
 * their reasons with a fixed list, so the two can be called in either order.
 */
#include "leagues/league_notification_params.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "leagues/league_constants.h"
#include "leagues/league_conversion.h"
#include "leagues/league_notification_texts.h"
#include "serialization/json_reader.h"

namespace Vorn::Client::Leagues {
namespace {

constexpr char kNotifyReason[] = "notifyReason";
// A series progress can arrive as this four-letter text, which would otherwise be read as four
// unplayed games.
constexpr char kNullProgress[] = "null";

// The reasons that tell of a change of the player's standing, so the positions are fetched anew.
constexpr std::array<std::string_view, 8> kLeagueChangeReasons = {
    "LEAGUE_POINTS_UPDATE", "LEAGUE_PROMOTED", "LEAGUE_DEMOTED",    "LEAGUE_UPDATE_DECAY",
    "MINISERIES_START",     "MINISERIES_LOST", "MINISERIES_CANCEL", "QUEUE_DODGE",
};

// The member readers: a missing member, or one of another kind, reads as empty, 0 or false.
std::string Text(const BindingProperty& object, const char* name)
{
    // GetString gives a null pointer when the value is not text, so it is tested before the copy.
    const std::string* text = object.Find(name).GetString();
    return text != nullptr ? *text : std::string();
}

uint64_t Unsigned64(const BindingProperty& object, const char* name)
{
    return object.Find(name).GetUInt64();
}

// A member the server sends as a 32-bit number: its low 32 bits, with their sign.
int64_t Signed32(const BindingProperty& object, const char* name)
{
    // Going through uint32_t drops the high half first, so a value that arrived as 4294967295
    // reads as -1, and 40 stays 40.
    return static_cast<int32_t>(static_cast<uint32_t>(object.Find(name).GetInt64()));
}

bool Flag(const BindingProperty& object, const char* name)
{
    return object.Find(name).GetBool();
}

// A param that fills a notification: a JSON object holding a notify reason.
bool ParseQualifyingParam(const std::string& param, BindingResult& parsed)
{
    parsed = ParseJson(param);
    // The order of the tests matters: the value is read only after a successful parse, and a
    // member is looked up only in an object. A reason that is not text still qualifies here and is
    // stored as empty.
    return parsed.IsOk() && parsed.GetValue().GetKind() == BindingPropertyKind::Structure &&
           parsed.GetValue().HasMember(kNotifyReason);
}

// Each plain field is assigned whether or not the member exists, so a later param without "wins"
// sets wins back to 0 instead of keeping the earlier value.
void FillFromLeagueItem(Api::LeagueNotificationItem& data, const BindingProperty& item)
{
    data.points = Signed32(item, "leaguePoints");
    data.playerOrTeamId = Text(item, "playerOrTeamId");
    data.playerOrTeamName = Text(item, "playerOrTeamName");
    // The same stripping as in ConvertLeagueList, so a league has the same name in a notification
    // and in the league lists.
    data.leagueName = StripNonLetters(Text(item, "leagueName"));
    data.queueType = LcdsQueueNameToApiQueueName(Text(item, "queueType"));
    data.tier = Text(item, "tier");
    data.rank = Text(item, "rank");
    data.previousPosition = static_cast<uint64_t>(Signed32(item, "previousDayLeaguePosition"));
    data.wins = Unsigned64(item, "wins");
    data.losses = Unsigned64(item, "losses");
    data.lastPlayed = Unsigned64(item, "lastPlayed");
    data.timeUntilDecay = Signed32(item, "timeUntilDecay");
    data.inactivityStatus = Text(item, "inactivityStatus");
    data.timeUntilInactivityStatusChanges = Unsigned64(item, "timeUntilInactivityStatusChanges");
    data.timeLastDecayMessageShown = Unsigned64(item, "timeLastDecayMessageShown");

    const BindingProperty& series = item.Find("miniSeries");
    const std::string progress = Text(series, "progress");
    // For "null" the results and wins keep what they had, possibly from an earlier param. A
    // missing series reads as empty text instead, which clears the results and sets the wins to 0.
    if (progress != kNullProgress) {
        data.miniseriesResults = ConvertMiniSeriesProgress(progress);
        data.miniseriesWins = static_cast<uint64_t>(Signed32(series, "wins"));
    }

    data.demotionWarning = Signed32(item, "demotionWarning");
    data.seasonEndTier = Text(item, "seasonEndTier");
    data.seasonEndRank = Text(item, "seasonEndRank");
    data.seasonEndApexPosition = Unsigned64(item, "seasonEndApexPosition");
    data.inactive = Flag(item, "inactive");
    data.totalPlayed = Unsigned64(item, "totalPlayed");
    data.displayDecayWarning = Flag(item, "displayDecayWarning");
    data.emblems = ConvertLeagueEmblems(Flag(item, "hotStreak"), Flag(item, "veteran"), Flag(item, "freshBlood"));
}

void FillFromParam(Api::LeagueNotificationResource& notification, const BindingProperty& object)
{
    Api::LeagueNotificationItem& data = notification.data;
    data.notifyReason = Text(object, kNotifyReason);
    data.leaguePointsDelta = Signed32(object, "leaguePointsDelta");
    data.gameId = Unsigned64(object, "gameId");
    // Guarded, unlike its neighbours, because a missing member would read as 0 and overwrite the
    // value already there.
    if (object.HasMember("minGamesForSeeding")) {
        data.minGamesForSeeding = Signed32(object, "minGamesForSeeding");
    }
    FillFromLeagueItem(data, object.Find("leagueItem"));
    // Both keys are derived from the filled notification, so these calls have to follow the reason
    // and the league item.
    notification.type = GetNotificationMessageKey(notification);
    notification.titleType = GetNotificationTitleKey(data);
}

}  // namespace

void ParseLeagueNotificationItem(Api::LeagueNotificationResource& notification, const std::vector<std::string>& params)
{
    // Reused for each param; the object handed to FillFromParam is valid until the next parse
    // replaces it.
    BindingResult parsed;
    for (const std::string& param : params) {
        if (ParseQualifyingParam(param, parsed)) {
            FillFromParam(notification, parsed.GetValue());
        }
    }
}

bool IsLeagueChangeMessage(const LCDS::LeaguesLcdsSimpleMessage& message)
{
    if (message.type != LeagueNotificationTexts.messageType) {
        return false;
    }
    BindingResult parsed;
    for (const std::string& param : message.params) {
        // A param that is not a JSON object is passed over rather than ending the search, since a
        // later one may still name a reason.
        parsed = ParseJson(param);
        if (!parsed.IsOk() || parsed.GetValue().GetKind() != BindingPropertyKind::Structure) {
            continue;
        }
        const std::string* reason = parsed.GetValue().Find(kNotifyReason).GetString();
        if (reason == nullptr) {
            continue;
        }
        for (std::string_view changeReason : kLeagueChangeReasons) {
            // The whole text must match, case included. One match in any param is enough;
            // NOT_YET_SEEDED is not in the list, so a seeding notice alone does not count as a
            // change.
            if (*reason == changeReason) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace Vorn::Client::Leagues

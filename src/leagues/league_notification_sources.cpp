// The three sources of league notifications: the leagues messages of the login data packet, the
// server's leagues messages, and the player's league positions (decay and demotion shields).
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "core/format.h"
#include "core/log.h"
#include "leagues/league_constants.h"
#include "leagues/league_notification_params.h"
#include "leagues/league_notification_store.h"
#include "leagues/league_notification_texts.h"
#include "leagues/leagues_plugin.h"
#include "plugin/resource_observers.h"
#include "plugin/service_proxy.h"
#include "serialization/jwt_redaction.h"

namespace Vorn::Client::Leagues {
namespace {

using LCDS::LeaguesLcdsLeagueItemDTO;

// The store does not sort by priority: a listing keeps each list in its own order, and the number
// only travels in the notification's record. Values must stay distinct per rule if a reader of the
// record is to tell the rules apart by them.
constexpr uint64_t kSeriesCancelPriority = 1100;
constexpr uint64_t kDecayDemotionPriority = 1200;
constexpr uint64_t kDecayPriority = 1300;
constexpr uint64_t kSeriesInactivityPriority = 1400;
constexpr uint64_t kDecaySoonPriority = 1500;
constexpr uint64_t kDecayImminentPriority = 1600;
constexpr uint64_t kShieldLevel2Priority = 1800;
constexpr uint64_t kShieldLevel1Priority = 2100;

constexpr char kDecayDemotionKey[] = "LEAGUES_SYSTEM_DECAY_DEMOTION";
constexpr char kShieldLevel1Key[] = "LEAGUES_SYSTEM_DEMOTION_SHIELD_LEVEL_1_WARNING";
constexpr char kShieldLevel2Key[] = "LEAGUES_SYSTEM_DEMOTION_SHIELD_LEVEL_2_WARNING";

// One rule of the decay pass: its message key, title key and priority.
struct DecayKind {
    std::string type;
    std::string titleType;
    uint64_t priority;
};

// FindDecayKind hands out pointers to these four objects, so they need static storage; a local
// copy would leave its caller with a dangling pointer.
const DecayKind kDecay{"LEAGUES_SYSTEM_DECAY", "LEAGUES_SYSTEM_DECAY_TITLE", kDecayPriority};
const DecayKind kSeriesInactivity{"LEAGUES_SYSTEM_SERIES_INACTIVITY", "LEAGUES_SYSTEM_SERIES_INACTIVITY_TITLE",
                                  kSeriesInactivityPriority};
const DecayKind kDecaySoon{"LEAGUES_SYSTEM_DECAY_SOON", "LEAGUES_SYSTEM_DECAY_SOON_TITLE", kDecaySoonPriority};
const DecayKind kDecayImminent{"LEAGUES_SYSTEM_DECAY_IMMINENT", "LEAGUES_SYSTEM_DECAY_IMMINENT_TITLE",
                               kDecayImminentPriority};

constexpr char kLeaguesService[] = "leagues";
constexpr char kPositionsMethod[] = "getMyLeaguePositions";
// Format replaces %1 with the summoner id, so summoner 42 gives
// /yev-leagues/v1/summoner-leagues/42, the same resource the GET route serves.
constexpr char kSummonerLeaguesPath[] = "/yev-leagues/v1/summoner-leagues/%1";
constexpr char kMessageWhileUnavailable[] = "HandleLeaguesMessage called while League service is not available.";
constexpr char kMessageOfAnotherAccount[] = "HandleLeaguesMessage: the message is not for the signed-in account.";

// The first decay rule that holds for the position; null when none does.
const DecayKind* FindDecayKind(const LeaguesLcdsLeagueItemDTO& position)
{
    const LeagueNotificationTextTable& texts = LeagueNotificationTexts;
    // The order of the tests decides when several hold, since a position yields at most one decay
    // notification. An inactive position with a series under way gets kDecay, and one in the
    // warning state with a series gets kSeriesInactivity, not kDecaySoon.
    if (position.inactivityStatus == texts.inactive) {
        return &kDecay;
    }
    // A non-empty progress text is what counts as a series under way here; the inactivity status
    // plays no part in this rule.
    if (!position.miniSeries.progress.empty()) {
        return &kSeriesInactivity;
    }
    if (position.inactivityStatus == texts.warning) {
        return &kDecaySoon;
    }
    if (position.inactivityStatus == texts.grace) {
        return &kDecayImminent;
    }
    return nullptr;
}

// The login data packet's points updates and seeding notices need no answer from the player.
bool IsAcknowledgedOnArrival(const std::string& reason)
{
    return reason == LeagueNotificationTexts.leaguePointsUpdate || reason == LeagueNotificationTexts.notYetSeeded;
}

}  // namespace

// Login messages take a shorter path than live ones: they get no extras, and the caller publishes.
// Acknowledging waits on the server once per matching message, and the notification is already
// stored by then, so a callback that runs meanwhile can see it.
void LeagueNotificationStore::AddLoginDataPacketNotifications(const Api::LoginDataPacket& packet, LeaguesPlugin& plugin)
{
    for (const Api::SimpleMessage& message : packet.simpleMessages) {
        if (message.type != LeagueNotificationTexts.messageType) {
            continue;
        }
        SharedNotification notification = MakeSharedNotification();
        notification->id = TakeNextId();
        ParseLeagueNotificationItem(*notification, message.params);
        notification->msgId = message.msgId;
        // Read before the move below, which leaves the local pointer null.
        const bool acknowledge = IsAcknowledgedOnArrival(notification->data.notifyReason);
        AddMessageNotification(std::move(notification));
        if (acknowledge) {
            // The answer does not matter: the notification stays listed, unacknowledged.
            AcknowledgeLeaguesNotification(message.accountId, message.msgId, plugin);
        }
    }
}

// The live counterpart of the login path. Any other message type is turned away before an id is
// taken, so false means that the store is unchanged.
bool LeagueNotificationStore::AddMessageNotification(const LCDS::LeaguesLcdsSimpleMessage& message)
{
    if (message.type != LeagueNotificationTexts.messageType) {
        return false;
    }
    SharedNotification notification = MakeSharedNotification();
    notification->id = TakeNextId();
    ParseLeagueNotificationItem(*notification, message.params);
    notification->msgId = message.msgId;
    // Extras come first because they need the pointer that the next call moves away. They also
    // take their ids after the message: with 7 as the next id, the message is 7 and a
    // decay-demotion copy is 8.
    AddMessageExtras(notification);
    AddMessageNotification(std::move(notification));
    return true;
}

// Adds at most one extra, chosen from data that ParseLeagueNotificationItem has already filled.
// Both branches depend on the notify reason, so a message without one adds nothing.
void LeagueNotificationStore::AddMessageExtras(const SharedNotification& notification)
{
    const LeagueNotificationTextTable& texts = LeagueNotificationTexts;
    const Api::LeagueNotificationItem& data = notification->data;
    // Bronze gets no extras, just as UpdateDecayNotifications passes over bronze positions. Here
    // the tier is a text from the message, there an enum value.
    if (data.tier == texts.bronze) {
        return;
    }
    if (data.notifyReason == texts.miniseriesCancel) {
        // The notification itself, listed a second time among the extras.
        notification->priority = kSeriesCancelPriority;
        // The map and the extras now share one object under one id. Its priority therefore shows
        // in both places, and acknowledging it once marks both entries.
        AddMessageExtra(notification);
        return;
    }
    // All three must hold: a demotion by itself is not blamed on decay unless the player was
    // inactive and the message asks for the warning.
    if (data.notifyReason == texts.leagueDemoted && data.inactivityStatus == texts.inactive &&
        data.displayDecayWarning) {
        // A copy of its own, msgId included, so that acknowledging it acknowledges the message.
        SharedNotification demotion = std::make_shared<Api::LeagueNotificationResource>(*notification);
        // The copy needs an id of its own, or an acknowledgement by id would find the message in
        // the map and never reach the extra. Being a separate object, it also keeps its own
        // acknowledged flag.
        demotion->id = TakeNextId();
        demotion->priority = kDecayDemotionPriority;
        demotion->titleType = texts.systemDecayTitle;
        demotion->type = kDecayDemotionKey;
        AddMessageExtra(std::move(demotion));
    }
}

// Rebuilds both position-based lists from one set of positions, without publishing. For example,
// with 10 as the next id, an inactive gold position that asks for the warning and a bronze one
// give one decay notification with id 10; the shield pass then takes 11 and 12 whether or not it
// keeps anything.
void LeagueNotificationStore::UpdateDecayNotifications(const std::vector<LeaguesLcdsLeagueItemDTO>& positions)
{
    NotificationList notifications;
    for (const LeaguesLcdsLeagueItemDTO& position : positions) {
        if (!position.displayDecayWarning || position.tier == LCDS::LeaguesLcdsLeagueTier::BRONZE) {
            continue;
        }
        if (const DecayKind* kind = FindDecayKind(position)) {
            notifications.push_back(MakeSystemNotification(position, kind->type, kind->titleType, kind->priority));
        }
    }
    // The list is replaced even when it is empty, so a warning disappears once its position no
    // longer meets any rule. The replacements have new ids, and an id from the earlier list stops
    // being found.
    ReplaceSystemNotifications(std::move(notifications));
    UpdatePositionNotifications(positions);
}

// Leaves msgId empty, which makes the acknowledgement purely local: there is no server message
// behind a notification derived from a position. The severity stays at the ALERT that
// MakeSharedNotification sets.
SharedNotification LeagueNotificationStore::MakeSystemNotification(const LeaguesLcdsLeagueItemDTO& position,
                                                                   const std::string& type,
                                                                   const std::string& titleType, uint64_t priority)
{
    SharedNotification notification = MakeSharedNotification();
    Api::LeagueNotificationItem& data = notification->data;
    data.queueType = QueueTypeName(position.queueType);
    notification->type = type;
    data.timeUntilInactivityStatusChanges = position.timeUntilInactivityStatusChanges;
    data.playerOrTeamName = position.playerOrTeamName;
    data.inactivityStatus = position.inactivityStatus;
    data.miniseriesTimeLeftToPlayMillis = position.miniSeries.timeLeftToPlayMillis;
    notification->id = TakeNextId();
    notification->titleType = titleType;
    notification->priority = priority;
    return notification;
}

// Runs by itself for a live league change, and as the second half of UpdateDecayNotifications. It
// replaces the shield notifications only, leaving the decay ones alone.
void LeagueNotificationStore::UpdatePositionNotifications(const std::vector<LeaguesLcdsLeagueItemDTO>& positions)
{
    NotificationList notifications;
    for (const LeaguesLcdsLeagueItemDTO& position : positions) {
        // Every position takes an id, also one whose notification is then dropped.
        SharedNotification notification = MakeSharedNotification();
        notification->id = TakeNextId();
        notification->data.playerOrTeamId = position.playerOrTeamId;
        notification->data.queueType = QueueTypeName(position.queueType);
        notification->titleType = LeagueNotificationTexts.generalLeagueUpdateTitle;
        // Level 1 is the milder case and lowers the default ALERT to WARNING; level 2 sets ALERT.
        // Any other value, 0 included, means no notification for this position.
        if (position.demotionWarning == 1) {
            notification->type = kShieldLevel1Key;
            notification->priority = kShieldLevel1Priority;
            notification->severity = Api::Severity::WARNING;
        } else if (position.demotionWarning == 2) {
            notification->type = kShieldLevel2Key;
            notification->priority = kShieldLevel2Priority;
            notification->severity = Api::Severity::ALERT;
        } else {
            continue;
        }
        notifications.push_back(std::move(notification));
    }
    // Reached with an empty list when no position carries a warning, which removes the earlier
    // shield notifications.
    ReplacePositionNotifications(std::move(notifications));
}

// The flag is tested as well as the id, because a session that leaves the signed-in state without
// being deleted keeps its old accountId_, and a deleted one sets it to 0, which a message with
// account 0 would match.
bool LeaguesPlugin::IsForSignedInAccount(const LCDS::LeaguesLcdsSimpleMessage& message) const
{
    return loggedIn_ && message.accountId == accountId_;
}

// Stores the message first, then reloads positions and leagues only if the standing changed, and
// publishes once at the end. The member state may change during each wait, so values needed
// afterwards are copied beforehand and the account is checked again.
void LeaguesPlugin::HandleLeaguesMessage(const LCDS::LeaguesLcdsSimpleMessage& message)
{
    try {
        if (!IsForSignedInAccount(message)) {
            Log(WARN, DBG, "%s", kMessageOfAnotherAccount);
            return;
        }
        const bool added = notifications_.AddMessageNotification(message);
        // Other messages need no reload and end here. They are published only if they were added,
        // since a message of another type left the list as it was.
        if (!IsLeagueChangeMessage(message)) {
            if (added) {
                PublishNotifications();
            }
            return;
        }
        // The message notification is kept; the next GET of the list shows it.
        if (!leagueServiceEnabled_) {
            Log(WARN, DBG, "%s", kMessageWhileUnavailable);
            return;
        }
        // Each wait below may see the player sign out; what comes back after that is not kept,
        // published or followed up (the sign-out published the emptied list).
        const uint64_t generation = accountGeneration_;
        // Compares generations, not account ids, so a player who signs out and straight back in
        // during a wait still counts as signed out for this call.
        const auto signedOut = [this, generation]() { return generation != accountGeneration_; };
        MaybeType<Failure, LCDS::SummonerLeagueItemsDTO> positions;
        CallServiceProxyAndWait<LCDS::SummonerLeagueItemsDTO, BindingProperty>(positions, kLeaguesService,
                                                                               kPositionsMethod, BindingProperty());
        if (positions.IsFailure()) {
            // The failure text is passed through RedactJwts before it is logged, as is the
            // response text further down, so that tokens in either do not reach the log.
            const std::string text =
                Format("Failed to get my league positions and progress: %1", positions.GetFailure());
            Log(ERROR, DBG, "%s", RedactJwts(text).c_str());
            return;
        }
        if (signedOut()) {
            return;
        }
        // Only the shield notifications are rebuilt here; the decay list waits for
        // RefreshLeaguesNotifications.
        notifications_.UpdatePositionNotifications(positions.GetValue().summonerLeagues);

        // Copied before the wait so that the request and the path of the event below name the same
        // summoner.
        const uint64_t summonerId = summonerId_;
        EndpointResponse<std::vector<Api::League>> leagues = GetSummonerLeaguesEndpoint(summonerId);
        if (!leagues.IsOk()) {
            Log(ERROR, DBG, "Failed to get leagues for summoner: %s", RedactJwts(leagues.response.text).c_str());
        }
        // Checked whether or not the request succeeded: a failed load still leads to the publish
        // at the end, which must not happen for a player who has gone.
        if (signedOut()) {
            return;
        }
        if (leagues.IsOk()) {
            // This may wait too, hence another check before the leagues loaded above are
            // published. Its result is not used here.
            LoadSignedSummonerLeaguesData();
            if (signedOut()) {
                return;
            }
            PublishJsonApiEvent(PluginResourceEventType::Update, Format(kSummonerLeaguesPath, summonerId),
                                leagues.value);
        }
        // Also reached when the leagues could not be loaded, because the message and the shield
        // notifications have changed already.
        PublishNotifications();
    } catch (const std::exception& error) {
        // Nothing is thrown back to the event dispatch that called the handler; what was stored
        // before the exception stays stored.
        Log(ERROR, DBG, "HandleLeaguesMessage failed: %s", error.what());
    } catch (...) {
        Log(ERROR, DBG, "%s", "HandleLeaguesMessage failed");
    }
}

}  // namespace Vorn::Client::Leagues

/*
 * Keeps league notifications in a map of messages by id and in lists for extras, decay and shield
 * notifications, and acknowledges them one at a time. While notifications are held back, additions
 * and rebuilds go to pending lists and a message queue, and ending the hold merges these into what
 * is visible. Lookups and listings see the visible part only. Entries are shared pointers, so an
 * acknowledgement that waits on the server keeps its notification alive while callbacks rebuild or
 * clear the lists.
 */
#include "leagues/league_notification_store.h"

#include <exception>
#include <utility>

#include "api/http_response.h"
#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "core/format.h"
#include "core/log.h"
#include "leagues/lcds_records.h"
#include "plugin/app_module.h"
#include "plugin/lcds_invocation.h"

namespace Vorn::Client::Leagues {
namespace {

constexpr char kAcknowledgeDestination[] = "clientFacadeService";
constexpr char kAcknowledgeMethod[] = "callPersistenceMessaging";
constexpr char kAcknowledgeCommand[] = "ack";

// Moves the pointers, not the notifications, so ids and acknowledged flags carry over. The clear
// drops the null pointers that moving leaves in the source.
void AppendAndClear(LeagueNotificationStore::NotificationList& target,
                    LeagueNotificationStore::NotificationList& source)
{
    target.insert(target.end(), std::make_move_iterator(source.begin()), std::make_move_iterator(source.end()));
    source.clear();
}

// Marks the notification, asking the server first when it came from a server message. The caller
// holds `notification` itself, so the host may rebuild every list during the server call.
bool AcknowledgeHeldNotification(const SharedNotification& notification, uint64_t accountId, AppModule& plugin)
{
    // An empty msgId skips the server call. When the server refuses, the flag below stays unset
    // and the player can try again.
    if (!notification->msgId.empty() && !AcknowledgeLeaguesNotification(accountId, notification->msgId, plugin)) {
        return false;
    }
    // Set on the shared object, so every list or map entry that holds it shows the change without
    // being touched.
    notification->acknowledgedByPlayer = true;
    return true;
}

RouteResult RefusedAcknowledgement(uint64_t id)
{
    return RouteResult::FromHttpResponse(
        MakeHttpResponse(403, Format("Unable to delete notification with id %1. Either notification is acknowledged "
                                     "or it is not an acknowledgeable notification",
                                     id)));
}

}  // namespace

SharedNotification MakeSharedNotification()
{
    SharedNotification notification = std::make_shared<Api::LeagueNotificationResource>();
    notification->severity = Api::Severity::ALERT;
    notification->data.minGamesForSeeding = -1;
    return notification;
}

// The result is made of copies, so it stays valid and unchanged when the store is rebuilt later.
std::vector<Api::LeagueNotificationResource> LeagueNotificationStore::GetNotificationList() const
{
    std::vector<Api::LeagueNotificationResource> answer;
    answer.reserve(GetVisibleCapacity());
    ForEachVisibleNotification([&answer](const Api::LeagueNotificationResource& notification) {
        answer.push_back(notification);
        return true;
    });
    return answer;
}

bool LeagueNotificationStore::SetNotificationsAllowed(bool allowed)
{
    // Repeating the current state does nothing. Starting from allowed, the calls false, false,
    // true return false, false, true, so a caller that publishes on true does so once per hold.
    if (allowed == notificationsAllowed_) {
        return false;
    }
    notificationsAllowed_ = allowed;
    if (!allowed) {
        return false;
    }
    // What was rebuilt during the hold follows what was shown before it, until the next rebuild.
    AppendAndClear(messageExtras_, pendingMessageExtras_);
    AppendAndClear(systemNotifications_, pendingSystemNotifications_);
    AppendAndClear(positionNotifications_, pendingPositionNotifications_);
    for (SharedNotification& notification : heldBackMessages_) {
        if (notification != nullptr) {
            const uint64_t id = notification->id;
            messageNotifications_[id] = std::move(notification);
        }
    }
    heldBackMessages_.clear();
    return true;
}

// Drops the store's references only: a notification whose acknowledgement is waiting on the server
// lives on until that call returns.
void LeagueNotificationStore::Clear() noexcept
{
    for (NotificationList* list :
         {&messageExtras_, &systemNotifications_, &positionNotifications_, &pendingMessageExtras_,
          &pendingSystemNotifications_, &pendingPositionNotifications_, &heldBackMessages_}) {
        list->clear();
    }
    messageNotifications_.clear();
}

// A held-back message already has its id but is not in the map, so FindMessageNotification does
// not see it and acknowledging it is refused until the hold ends.
void LeagueNotificationStore::AddMessageNotification(SharedNotification notification)
{
    if (notification == nullptr) {
        return;
    }
    if (!notificationsAllowed_) {
        heldBackMessages_.push_back(std::move(notification));
        return;
    }
    const uint64_t id = notification->id;
    messageNotifications_[id] = std::move(notification);
}

void LeagueNotificationStore::AddMessageExtra(SharedNotification notification)
{
    if (notification == nullptr) {
        return;
    }
    (notificationsAllowed_ ? messageExtras_ : pendingMessageExtras_).push_back(std::move(notification));
}

// During a hold the visible list keeps what was shown before, and each rebuild overwrites the
// pending one, so of two rebuilds only the second joins at the end.
void LeagueNotificationStore::ReplaceSystemNotifications(NotificationList notifications)
{
    (notificationsAllowed_ ? systemNotifications_ : pendingSystemNotifications_) = std::move(notifications);
}

void LeagueNotificationStore::ReplacePositionNotifications(NotificationList notifications)
{
    (notificationsAllowed_ ? positionNotifications_ : pendingPositionNotifications_) = std::move(notifications);
}

// Returns a shared pointer by value, which keeps the notification alive for the caller even if its
// map entry goes.
SharedNotification LeagueNotificationStore::FindMessageNotification(uint64_t id) const
{
    const auto found = messageNotifications_.find(id);
    return found != messageNotifications_.end() ? found->second : nullptr;
}

// Sends an ack command with the account and message ids and waits for the answer. A failure result
// and an exception both come back as false, so callers need no handling of their own.
bool AcknowledgeLeaguesNotification(uint64_t accountId, const std::string& msgId, AppModule& plugin)
{
    try {
        // The record's own copy of the id is logged: `msgId` may belong to a notification that a
        // callback during the call drops.
        LCDS::LeaguesSimpleMessageResponse record;
        record.accountId = accountId;
        record.msgId = msgId;
        record.command = kAcknowledgeCommand;
        MaybeType<Failure, void> result;
        plugin.InvokeLcdsAndWait<void>(result, kAcknowledgeDestination, kAcknowledgeMethod, record);
        if (result.IsFailure()) {
            const Failure& failure = result.GetFailure();
            // The message may be null, and printing a null pointer with %s is undefined, so an
            // empty text stands in for it.
            const char* message = GetFailureMessage(failure);
            Log(ERROR, DBG, "Failed to acknowledge leagues notification '%s': %d - %s", record.msgId.c_str(),
                static_cast<int>(failure.GetCode()), message != nullptr ? message : "");
            return false;
        }
        Log(ALWAYS, DBG, "Acknowledged leagues notification '%s'", record.msgId.c_str());
        return true;
    } catch (const std::exception& error) {
        Log(ERROR, DBG, "Failed to acknowledge leagues notification: %s", error.what());
    } catch (...) {
        Log(ERROR, DBG, "%s", "Failed to acknowledge leagues notification");
    }
    return false;
}

bool AcknowledgeListedNotification(const std::vector<SharedNotification>& list, uint64_t id, uint64_t accountId,
                                   AppModule& plugin)
{
    // Our own reference, taken before the server call: the list may be rebuilt or grow meanwhile.
    SharedNotification found;
    // The walk ends before any server call, because a callback that rebuilds the list would
    // invalidate the iterators.
    for (const SharedNotification& notification : list) {
        if (notification != nullptr && notification->id == id) {
            found = notification;
            break;
        }
    }
    if (found == nullptr) {
        return false;
    }
    return AcknowledgeHeldNotification(found, accountId, plugin);
}

// Looks in the map first, then in the three visible lists. Every outcome becomes a route answer:
// success, 403 for unknown or refused, and an internal server error for an exception.
RouteResult AcknowledgeNotification(LeagueNotificationStore& store, uint64_t id, uint64_t accountId, AppModule& plugin)
{
    try {
        if (const SharedNotification message = store.FindMessageNotification(id)) {
            if (AcknowledgeHeldNotification(message, accountId, plugin)) {
                return RouteResult(DefaultRouteResult);
            }
            // Ends here without trying the lists. A series-cancel notification sits in the extras
            // under the same id, and going on would ask the server a second time.
            return RefusedAcknowledgement(id);
        }
        // Each list is looked up afresh: a callback during an earlier server call may have
        // replaced it.
        if (AcknowledgeListedNotification(store.GetMessageExtras(), id, accountId, plugin) ||
            AcknowledgeListedNotification(store.GetSystemNotifications(), id, accountId, plugin) ||
            AcknowledgeListedNotification(store.GetPositionNotifications(), id, accountId, plugin)) {
            return RouteResult(DefaultRouteResult);
        }
        return RefusedAcknowledgement(id);
    } catch (const std::exception& error) {
        // The cast makes the argument match %llu on platforms where uint64_t is a different type.
        Log(ERROR, DBG, "Acknowledging notification %llu failed: %s", static_cast<unsigned long long>(id),
            error.what());
    } catch (...) {
        Log(ERROR, DBG, "Acknowledging notification %llu failed", static_cast<unsigned long long>(id));
    }
    return RouteResult::FromHttpResponse(MakeInternalServerError("Internal server error"));
}

}  // namespace Vorn::Client::Leagues

// The league notifications the plugin keeps: where each kind goes while notifications are shown or
// held back, the list the user is given, and the acknowledgement of one notification.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/route_result.h"
#include "leagues/api_records.h"
#include "leagues/lcds_records.h"

namespace Vorn {
class AppModule;
}

namespace Vorn::Client::Leagues {

class LeaguesPlugin;

// One notification may be held by the message map and by a list at once; a rebuilt list frees only
// the notifications nothing else holds.
using SharedNotification = std::shared_ptr<Api::LeagueNotificationResource>;

// A new notification: id 0, severity ALERT, every text, number, list and flag empty, except
// minGamesForSeeding, which is -1 (unknown).
SharedNotification MakeSharedNotification();

class LeagueNotificationStore {
public:
    using NotificationList = std::vector<SharedNotification>;
    using NotificationMap = std::unordered_map<uint64_t, SharedNotification>;

    // Calls `visit` with each visible notification in the listing order: the message notifications
    // (in no defined order), then the extras, the decay and the demotion-shield notifications, each
    // list in its own order. A visit that returns false ends the walk.
    template <typename Visit>
    void ForEachVisibleNotification(Visit&& visit) const;
    // At least the number of visible notifications: what a listing reserves.
    size_t GetVisibleCapacity() const noexcept
    {
        return messageNotifications_.size() + messageExtras_.size() + systemNotifications_.size() +
               positionNotifications_.size();
    }
    // Copies of the visible notifications, in the listing order.
    std::vector<Api::LeagueNotificationResource> GetNotificationList() const;

    // True only when this call ends a hold: the pending lists join the visible ones and the held-back
    // messages join the map. The caller publishes.
    bool SetNotificationsAllowed(bool allowed);
    bool IsNotificationsAllowed() const noexcept { return notificationsAllowed_; }

    // Forgets every notification, shown, pending or held back: they were the signed-out player's.
    // Ids go on from where they were, so no id of theirs ever names a notification of the next
    // player; the hold stays as the game left it.
    void Clear() noexcept;

    // The id of a new notification of any kind.
    uint64_t TakeNextId() noexcept { return nextNotificationId_++; }
    uint64_t PeekNextId() const noexcept { return nextNotificationId_; }

    // A notification made from a message: in the map under its id, or held back.
    void AddMessageNotification(SharedNotification notification);
    // A notification derived from a message: appended to the visible or the pending extras.
    void AddMessageExtra(SharedNotification notification);
    // The decay and series-inactivity notifications, replacing the visible or the pending ones.
    void ReplaceSystemNotifications(NotificationList notifications);
    // The demotion-shield notifications, replacing the visible or the pending ones.
    void ReplacePositionNotifications(NotificationList notifications);

    // The notification sources (league_notification_sources.cpp): the messages of the login data
    // packet, and the decay, series-inactivity and demotion-shield notifications rebuilt from the
    // player's league positions.
    void AddLoginDataPacketNotifications(const Api::LoginDataPacket& packet, LeaguesPlugin& plugin);
    void UpdateDecayNotifications(const std::vector<LCDS::LeaguesLcdsLeagueItemDTO>& positions);
    void UpdatePositionNotifications(const std::vector<LCDS::LeaguesLcdsLeagueItemDTO>& positions);
    // A server leagues message: its notification and extras; false for a message of another type.
    bool AddMessageNotification(const LCDS::LeaguesLcdsSimpleMessage& message);
    // The series-cancel and decay-demotion extras of a message notification.
    void AddMessageExtras(const SharedNotification& notification);
    // A decay or series-inactivity notification of one position, with the next id.
    SharedNotification MakeSystemNotification(const LCDS::LeaguesLcdsLeagueItemDTO& position, const std::string& type,
                                              const std::string& titleType, uint64_t priority);

    // The visible message notification with that id; null when there is none.
    SharedNotification FindMessageNotification(uint64_t id) const;

    const NotificationMap& GetMessageNotifications() const noexcept { return messageNotifications_; }
    const NotificationList& GetMessageExtras() const noexcept { return messageExtras_; }
    const NotificationList& GetSystemNotifications() const noexcept { return systemNotifications_; }
    const NotificationList& GetPositionNotifications() const noexcept { return positionNotifications_; }
    const NotificationList& GetPendingMessageExtras() const noexcept { return pendingMessageExtras_; }
    const NotificationList& GetPendingSystemNotifications() const noexcept { return pendingSystemNotifications_; }
    const NotificationList& GetPendingPositionNotifications() const noexcept { return pendingPositionNotifications_; }
    const NotificationList& GetHeldBackMessages() const noexcept { return heldBackMessages_; }

private:
    // Declared so that the held-back queue and the map go first, and pending lists before visible
    // ones, when the store is destroyed.
    NotificationList messageExtras_;
    NotificationList systemNotifications_;
    NotificationList positionNotifications_;
    NotificationList pendingMessageExtras_;
    NotificationList pendingSystemNotifications_;
    NotificationList pendingPositionNotifications_;
    NotificationMap messageNotifications_;
    NotificationList heldBackMessages_;
    uint64_t nextNotificationId_ = 0;
    bool notificationsAllowed_ = true;
};

template <typename Visit>
void LeagueNotificationStore::ForEachVisibleNotification(Visit&& visit) const
{
    for (const auto& entry : messageNotifications_) {
        if (entry.second != nullptr && !visit(*entry.second)) {
            return;
        }
    }
    for (const NotificationList* list : {&messageExtras_, &systemNotifications_, &positionNotifications_}) {
        for (const SharedNotification& notification : *list) {
            if (notification != nullptr && !visit(*notification)) {
                return;
            }
        }
    }
}

// Acknowledges the server message `msgId` for the account; logs the outcome. The server call
// waits, and the host may run other callbacks meanwhile.
bool AcknowledgeLeaguesNotification(uint64_t accountId, const std::string& msgId, AppModule& plugin);

// Acknowledges the first notification of the list with that id: locally when it came from no
// server message, else on the server first. False when the list has none or the server refused.
bool AcknowledgeListedNotification(const std::vector<SharedNotification>& list, uint64_t id, uint64_t accountId,
                                   AppModule& plugin);

// The answer of the acknowledge endpoint: success, or 403 when no visible notification has the id
// or the server refused its acknowledgement.
RouteResult AcknowledgeNotification(LeagueNotificationStore& store, uint64_t id, uint64_t accountId, AppModule& plugin);

}  // namespace Vorn::Client::Leagues

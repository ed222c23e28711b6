// What a league notification says: the message key and title key the user interface turns into
// text, and the queue names notifications carry.
#pragma once

#include <string>
#include <string_view>

#include "leagues/api_records.h"
#include "leagues/lcds_records.h"

namespace Vorn::Client::Leagues {

// The tiers in which the promotion helper texts are shown: BRONZE and SILVER, and GOLD below rank I.
bool IsPromoHelperTier(std::string_view tier, std::string_view rank);

// The message key of a notification made from a server message, from its notify reason and
// league data.
std::string GetNotificationMessageKey(const Api::LeagueNotificationResource& notification);

// The title key of a notification made from a server message; data.queueType is already the Api
// queue name.
std::string GetNotificationTitleKey(const Api::LeagueNotificationItem& data);

// The Api queue name of a server queue: "SOLO5V5", "FLEXSR", "FLEXTT", or "NONE".
const char* QueueTypeName(LCDS::LeaguesLcdsQueueType queueType) noexcept;

}  // namespace Vorn::Client::Leagues

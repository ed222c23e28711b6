// Reading a server leagues message: the JSON objects in its params that fill a notification, and
// whether the message tells of a change of the player's league standing.
#pragma once

#include <string>
#include <vector>

#include "leagues/api_records.h"
#include "leagues/lcds_records.h"

namespace Vorn::Client::Leagues {

// Fills the notification from every param that holds a JSON object with a "notifyReason", later
// ones overwriting what earlier ones set, then gives it its message and title keys. Params that
// are not such objects are ignored; with none the notification keeps its defaults.
void ParseLeagueNotificationItem(Api::LeagueNotificationResource& notification, const std::vector<std::string>& params);

// A "leagues" message one of whose params names a change of league standing as its reason.
bool IsLeagueChangeMessage(const LCDS::LeaguesLcdsSimpleMessage& message);

}  // namespace Vorn::Client::Leagues

// The notification sources. Until they are built the store makes no notification from a login
// data packet or from league positions: both calls leave it exactly as it was.
#include "leagues/league_notification_store.h"

namespace Vorn::Client::Leagues {

void LeagueNotificationStore::AddLoginDataPacketNotifications(const Api::LoginDataPacket&, LeaguesPlugin&) {}

void LeagueNotificationStore::UpdateDecayNotifications(const std::vector<LCDS::LeaguesLcdsLeagueItemDTO>&) {}

}  // namespace Vorn::Client::Leagues

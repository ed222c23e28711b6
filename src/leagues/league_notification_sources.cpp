// The notification sources. Until they are built no notification is made from a login data
// packet, from league positions or from a server message: the calls leave everything as it was.
#include "leagues/league_notification_store.h"
#include "leagues/leagues_plugin.h"

namespace Vorn::Client::Leagues {

void LeagueNotificationStore::AddLoginDataPacketNotifications(const Api::LoginDataPacket&, LeaguesPlugin&) {}

void LeagueNotificationStore::UpdateDecayNotifications(const std::vector<LCDS::LeaguesLcdsLeagueItemDTO>&) {}

void LeaguesPlugin::HandleLeaguesMessage(const LCDS::LeaguesLcdsSimpleMessage&) {}

}  // namespace Vorn::Client::Leagues

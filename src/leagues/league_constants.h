// The constant tables the leagues code shares, built when the library is loaded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "leagues/api_records.h"

namespace Vorn::Client::Leagues {

// While the gameflow is in one of these phases (ReadyCheck to PreEndOfGame), new notifications
// are held back.
extern const std::vector<Api::GameflowPhase> HeldBackGameflowPhases;
bool IsHeldBackGameflowPhase(Api::GameflowPhase phase);

struct LeagueNotificationTextTable {
    std::string bronze = "BRONZE";
    std::string silver = "SILVER";
    std::string gold = "GOLD";
    std::string messageType = "leagues";
    std::string notYetSeeded = "NOT_YET_SEEDED";
    std::string leaguePointsUpdate = "LEAGUE_POINTS_UPDATE";
    std::string leagueDemoted = "LEAGUE_DEMOTED";
    std::string leagueUpdateDecay = "LEAGUE_UPDATE_DECAY";
    std::string miniseriesStart = "MINISERIES_START";
    std::string miniseriesLost = "MINISERIES_LOST";
    std::string miniseriesCancel = "MINISERIES_CANCEL";
    std::string queueDodge = "QUEUE_DODGE";
    std::string generalLeagueUpdateTitle = "LEAGUES_GENERAL_LEAGUE_UPDATE_TITLE";
    std::string generalLeagueMiniseriesTitle = "LEAGUES_GENERAL_LEAGUE_MINISERIES_TITLE";
    std::string systemDecayTitle = "LEAGUES_SYSTEM_DECAY_TITLE";
    // The queue's name is appended to it.
    std::string systemSeriesEndedTitle = "LEAGUES_SYSTEM_SERIES_ENDED_TITLE_";
    std::string inactive = "INACTIVE";
    std::string warning = "WARNING";
    std::string grace = "GRACE";
};
extern const LeagueNotificationTextTable LeagueNotificationTexts;

// Notify reason to title key; reasons without an entry fall back where they are used.
extern const std::map<std::string, std::string> NotifyReasonTitleKeys;
std::map<std::string, std::string> BuildNotifyReasonTitleMap();

}  // namespace Vorn::Client::Leagues

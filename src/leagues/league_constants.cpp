#include "leagues/league_constants.h"

#include <algorithm>

namespace Vorn::Client::Leagues {

using Api::GameflowPhase;

const std::vector<GameflowPhase> HeldBackGameflowPhases = {
    GameflowPhase::ReadyCheck,     GameflowPhase::ChampSelect, GameflowPhase::GameStart,
    GameflowPhase::FailedToLaunch, GameflowPhase::InProgress,  GameflowPhase::Reconnect,
    GameflowPhase::WaitingForStats, GameflowPhase::PreEndOfGame,
};

bool IsHeldBackGameflowPhase(GameflowPhase phase)
{
    return std::find(HeldBackGameflowPhases.begin(), HeldBackGameflowPhases.end(), phase) !=
           HeldBackGameflowPhases.end();
}

// Defined before the title map, which is built from it.
const LeagueNotificationTextTable LeagueNotificationTexts;

std::map<std::string, std::string> BuildNotifyReasonTitleMap()
{
    const LeagueNotificationTextTable& texts = LeagueNotificationTexts;
    return {
        {texts.miniseriesStart, texts.generalLeagueMiniseriesTitle},
        {texts.queueDodge, texts.generalLeagueMiniseriesTitle},
        {texts.miniseriesLost, texts.generalLeagueMiniseriesTitle},
        {texts.miniseriesCancel, texts.systemSeriesEndedTitle},
        {texts.leagueUpdateDecay, texts.systemDecayTitle},
    };
}

const std::map<std::string, std::string> NotifyReasonTitleKeys = BuildNotifyReasonTitleMap();

}  // namespace Vorn::Client::Leagues

// Signed league positions. Not loaded yet: the load fails, the endpoint answers 500 and
// nothing goes to the draft service.
#include "api/http_response.h"
#include "leagues/leagues_plugin.h"

namespace Vorn::Client::Leagues {

MaybeType<Failure, LCDS::SignedSummonerLeagueItemsDTO> LeaguesPlugin::LoadSignedSummonerLeaguesData()
{
    return Failure::FromStatic("Signed league positions are not loaded yet");
}

void LeaguesPlugin::UpdateSignedSummonerLeaguesData() {}

EndpointResponse<LCDS::SignedSummonerLeagueItemsDTO> LeaguesPlugin::GetSignedLeaguesEndpoint()
{
    return MakeInternalServerErrorResponse("");
}

void LeaguesPlugin::SendSignedLeagueToDraft(LCDS::LeaguesLcdsQueueType) {}

void LeaguesPlugin::DropSignedLeagues() {}

}  // namespace Vorn::Client::Leagues

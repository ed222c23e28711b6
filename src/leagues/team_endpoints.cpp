// The team, top-champions and tiers endpoints. Not served yet: they answer 500.
#include "api/http_response.h"
#include "leagues/leagues_plugin.h"

namespace Vorn::Client::Leagues {

EndpointResponse<Api::LeagueTeam> LeaguesPlugin::GetTeamEndpoint(const std::string&)
{
    return MakeInternalServerErrorResponse("");
}

EndpointResponse<std::vector<Api::LeagueChampAndStat>> LeaguesPlugin::GetSummonerTopChampsEndpoint(uint64_t)
{
    return MakeInternalServerErrorResponse("");
}

EndpointResponse<std::vector<Api::ParticipantTiers>> LeaguesPlugin::GetTiersEndpoint(
    const std::vector<uint64_t>&, const std::vector<Api::LeagueQueueType>&)
{
    return MakeInternalServerErrorResponse("");
}

}  // namespace Vorn::Client::Leagues

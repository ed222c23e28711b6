// The summoner-leagues and challenger-leagues endpoints. Not served yet: they answer 500.
#include "api/http_response.h"
#include "leagues/leagues_plugin.h"

namespace Vorn::Client::Leagues {

EndpointResponse<std::vector<Api::League>> LeaguesPlugin::GetSummonerLeaguesEndpoint(uint64_t)
{
    return MakeInternalServerErrorResponse("");
}

EndpointResponse<Api::ApexLeagues> LeaguesPlugin::GetChallengerLeaguesEndpoint()
{
    return MakeInternalServerErrorResponse("");
}

}  // namespace Vorn::Client::Leagues

// The team, top-champions and tiers endpoints: answered from the servers, nothing kept.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "api/http_method.h"
#include "api/http_response.h"
#include "core/format.h"
#include "core/log.h"
#include "leagues/league_conversion.h"
#include "leagues/leagues_plugin.h"
#include "leagues/team_stats.h"
#include "plugin/host_request.h"
#include "plugin/lcds_invocation.h"
#include "plugin/service_proxy.h"

namespace Vorn::Client::Leagues {

namespace {

// The answer of a handler that threw: nothing thrown may reach the host.
HttpResponse ThrownResponse(const std::exception* error) noexcept
{
    // Building the text response can itself throw, for example when memory runs out. This function
    // is noexcept, so without the inner try a second exception would end the process.
    try {
        return MakeInternalServerErrorResponse(error != nullptr ? error->what() : "");
    } catch (...) {
        // No memory left for a text: the status alone.
        HttpResponse response;
        response.head.status = 500;
        response.ok = false;
        return response;
    }
}

// Runs an endpoint's handler and turns anything it throws into an error response. The return type
// is the handler's own, so it has to be constructible from the HttpResponse that ThrownResponse
// gives. The handler has finished by the time this returns, which is why the endpoints' lambdas
// can capture their parameters by reference.
template <typename Handler>
auto AnswerContained(Handler&& handler) noexcept -> decltype(handler())
{
    try {
        return handler();
    } catch (const std::exception& error) {
        return ThrownResponse(&error);
    } catch (...) {
        // Something thrown that is not a std::exception has no text to read, so null is passed and
        // the response text is empty.
        return ThrownResponse(nullptr);
    }
}

}  // namespace

// Makes two server calls with the same id record. A failure of the first ends the request with an
// error; a failure of the second leaves the members with the zero statistics that
// MakeTeamMemberMap gave them.
EndpointResponse<Api::LeagueTeam> LeaguesPlugin::GetTeamEndpoint(const std::string& id)
{
    // The return type is spelled out because the returns differ: an error response in one place,
    // the team record in another. Deduction would not compile.
    return AnswerContained([&]() -> EndpointResponse<Api::LeagueTeam> {
        // The server takes the team's id record, not the bare text.
        const LCDS::LeaguesLcdsTeamIdDTO teamId{id};
        MaybeType<Failure, LCDS::TeamDTO> team;
        InvokeLcdsAndWait(team, "summonerTeamService", "findTeamById", teamId);
        if (team.IsFailure()) {
            Log(ERROR, DBG, "%s", Format("Failed to get Team: %1", team.GetFailure()).c_str());
            return MakeInternalServerErrorResponse(
                Format("Error requesting team for team id: %1, error: %2", id, team.GetFailure()));
        }
        Api::LeagueTeam answer;
        // Id and name are moved out of the reply before the map is built; that works because
        // MakeTeamMemberMap reads only the roster.
        answer.id = std::move(team.GetValue().teamId.fullId);
        answer.name = std::move(team.GetValue().name);
        TeamMemberMap members = MakeTeamMemberMap(team.GetValue());

        MaybeType<Failure, std::vector<LCDS::TeamAggregatedStats>> stats;
        InvokeLcdsAndWait(stats, "playerStatsService", "getTeamAggregatedStats", teamId);
        if (stats.IsFailure()) {
            // The team is still worth showing, without its statistics.
            Log(ERROR, DBG, "%s", Format("Failed to get Team Static: %1", stats.GetFailure()).c_str());
        } else {
            MergeTeamMemberStats(stats.GetValue(), members);
        }

        answer.members.reserve(members.size());
        // The members come out in the hash map's order, which is unspecified and not the roster's.
        for (auto& member : members) {
            answer.members.push_back(std::move(member.second));
        }
        return answer;
    });
}

// Needs two steps, because the statistics are asked for by account id while the endpoint receives
// a summoner id. The summoner request to the host supplies the account id, and without it no
// statistics call is made.
EndpointResponse<std::vector<Api::LeagueChampAndStat>> LeaguesPlugin::GetSummonerTopChampsEndpoint(uint64_t summonerId)
{
    return AnswerContained([&]() -> EndpointResponse<std::vector<Api::LeagueChampAndStat>> {
        MaybeType<Failure, Api::LeaguesSummoner> summoner;
        SendHostRequestAs(summoner, kHttpMethodGet, Format("/yev-summoner/v1/summoners/%1", summonerId));
        if (summoner.IsFailure()) {
            return MakeInternalServerErrorResponse(Format("Error requesting summoner account id for %1: %2",
                                                          summonerId, GetFailureMessageText(summoner.GetFailure())));
        }
        const uint64_t accountId = summoner.GetValue().accountId;
        MaybeType<Failure, LCDS::AggregatedStats> stats;
        // Wrapped in std::string so the call receives a string object and not a character pointer.
        InvokeLcdsAndWait(stats, "playerStatsService", "getAggregatedStats", accountId, std::string("CLASSIC"));
        if (stats.IsFailure()) {
            Log(ERROR, DBG, "%s",
                Format("Failed to get top champions for summoner: %1, %2", accountId, stats.GetFailure()).c_str());
            return MakeInternalServerErrorResponse(
                Format("Failed to get top champions for summoner: %1, error: %2", accountId, stats.GetFailure()));
        }
        return SelectTopChampions(stats.GetValue());
    });
}

// The reply's rows are not matched against the requested ids: a summoner the server leaves out is
// missing from the answer, not listed with empty tiers.
EndpointResponse<std::vector<Api::ParticipantTiers>> LeaguesPlugin::GetTiersEndpoint(
    const std::vector<uint64_t>& summonerIds, const std::vector<Api::LeagueQueueType>& queueTypes)
{
    return AnswerContained([&]() -> EndpointResponse<std::vector<Api::ParticipantTiers>> {
        std::vector<std::string> ids;
        ids.reserve(summonerIds.size());
        for (const uint64_t summonerId : summonerIds) {
            // The ids become text first, since JoinAsJsonArray is given a list of strings.
            ids.push_back(std::to_string(summonerId));
        }
        // Two strings that themselves hold JSON text, as the server expects them.
        const std::vector<std::string> arguments{JoinAsJsonArray(ids), ToLcdsQueueNamesJson(queueTypes)};
        MaybeType<Failure, std::vector<LCDS::LeagueTierAndRankDTO>> tiers;
        CallServiceProxyAndWait(tiers, "leagues", "getTiersForParticipants", arguments);
        if (tiers.IsFailure()) {
            const std::string message = GetFailureMessageText(tiers.GetFailure());
            Log(ERROR, DBG, "%s", message.c_str());
            // The server's text as it is: it never runs through the formatter.
            return MakeInternalServerErrorResponse(message);
        }
        return ConvertParticipantTiers(tiers.GetValue());
    });
}

}  // namespace Vorn::Client::Leagues

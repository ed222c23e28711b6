// The summoner-leagues and challenger-leagues endpoints, and the loading of a queue's apex leagues.
#include <string>
#include <utility>
#include <vector>

#include "api/http_response.h"
#include "core/format.h"
#include "core/log.h"
#include "leagues/league_conversion.h"
#include "leagues/leagues_plugin.h"
#include "plugin/service_proxy.h"

namespace Vorn::Client::Leagues {

// GetChallengerLeaguesEndpoint loads the queues in this order, so it is also the order of the
// leagues in its answer.
const std::vector<Api::LeagueQueueType> ApexQueueTypes = {
    Api::LeagueQueueType::SOLO5V5,
    Api::LeagueQueueType::FLEXTT,
    Api::LeagueQueueType::FLEXSR,
};

namespace {

constexpr char kLeaguesService[] = "leagues";
constexpr char kServiceNotAvailable[] = "League service not available.";
// How many of the master league's best standings are asked for.
constexpr char kMasterLeagueTopCount[] = "200";

bool IsApexTier(Api::LeagueTier tier)
{
    return tier == Api::LeagueTier::MASTER || tier == Api::LeagueTier::CHALLENGER;
}

// Returns the first match as a pointer into the vector, or null when the queue has none. The
// pointer holds only while the vector lives and is not changed.
const Api::League* FindLeagueOfQueue(const std::vector<Api::League>& leagues, Api::LeagueQueueType queueType)
{
    for (const Api::League& league : leagues) {
        if (league.queueType == queueType) {
            return &league;
        }
    }
    return nullptr;
}

}  // namespace

// The queue reaches the server only through `arguments`; `queueType` just names it in the failure
// text, so a caller has to keep the two in step. `summonerId` is not sent either: it goes to the
// conversion of the reply, and the apex loads pass 0 there.
MaybeType<Failure, Api::League> LeaguesPlugin::GetLeague(const std::string& method, Api::LeagueQueueType queueType,
                                                         uint64_t summonerId,
                                                         const std::vector<std::string>& arguments)
{
    // Tested on every call, because LoadApexLeagues makes two calls in a row and the first one
    // waits for the server.
    if (!leagueServiceEnabled_) {
        return Failure::FromStatic("GetLeague called while League service is not available.");
    }
    MaybeType<Failure, LCDS::LeagueListDTO> reply;
    CallServiceProxyAndWait<LCDS::LeagueListDTO, std::vector<std::string>>(reply, kLeaguesService, method,
                                                                           arguments);
    if (reply.IsFailure()) {
        std::string text =
            Format("Failed to get leagues %1, api%2: %3", ToLcdsQueueName(queueType), method, reply.GetFailure());
        Log(ERROR, DBG, "%s", text.c_str());
        return Failure(std::move(text));
    }
    return ConvertLeagueList(reply.GetValue(), summonerId);
}

// Appends one league to each list or nothing at all, so masters and challengers stay parallel: the
// same index means the same load. A failure is only logged by GetLeague, and the caller notices it
// by the missing entries.
void LeaguesPlugin::LoadApexLeagues(Api::LeagueQueueType queueType, Api::ApexLeagues& leagues)
{
    const std::string queueName = ToLcdsQueueName(queueType);
    MaybeType<Failure, Api::League> challenger = GetLeague("getChallengerLeague", queueType, 0, {queueName});
    // Asked also when the challenger league failed: each failure is logged on its own.
    MaybeType<Failure, Api::League> master =
        GetLeague("getMasterLeagueTopX", queueType, 0, {queueName, kMasterLeagueTopCount});
    if (challenger.IsFailure() || master.IsFailure()) {
        return;
    }
    MarkApexPromotionsAndDemotions(challenger.GetValue(), master.GetValue());
    NumberApexStandings(master.GetValue(), challenger.GetValue());
    NumberApexStandings(challenger.GetValue(), challenger.GetValue());
    // TakeValue gives the leagues away, so it comes last: the challenger league is still an
    // argument of both numbering calls above.
    leagues.masters.push_back(master.TakeValue());
    leagues.challengers.push_back(challenger.TakeValue());
}

// A queue that fails to load is left out and the request still succeeds; if all of them fail, the
// answer holds two empty lists. One request makes up to six server calls, two for each queue.
EndpointResponse<Api::ApexLeagues> LeaguesPlugin::GetChallengerLeaguesEndpoint()
{
    if (!leagueServiceEnabled_) {
        Log(WARN, DBG, "%s", kServiceNotAvailable);
        return MakeInternalServerError(kServiceNotAvailable);
    }
    Api::ApexLeagues leagues;
    for (Api::LeagueQueueType queueType : ApexQueueTypes) {
        LoadApexLeagues(queueType, leagues);
    }
    return leagues;
}

// Works in two passes: the first converts the whole reply, the second asks the server again for
// each apex league and completes it with the queue's current master and challenger leagues.
EndpointResponse<std::vector<Api::League>> LeaguesPlugin::GetSummonerLeaguesEndpoint(uint64_t summonerId)
{
    if (!leagueServiceEnabled_) {
        Log(WARN, DBG, "%s", kServiceNotAvailable);
        return MakeInternalServerError(kServiceNotAvailable);
    }
    MaybeType<Failure, LCDS::SummonerLeaguesDTO> reply;
    // The signed-in player's own leagues have a call of their own that takes no id; any other
    // player is asked for by id.
    if (summonerId == summonerId_) {
        CallServiceProxyAndWait<LCDS::SummonerLeaguesDTO, BindingProperty>(reply, kLeaguesService,
                                                                          "getAllMyLeagues", BindingProperty());
    } else {
        CallServiceProxyAndWait<LCDS::SummonerLeaguesDTO, std::vector<uint64_t>>(
            reply, kLeaguesService, "getAllLeaguesForPlayer", std::vector<uint64_t>{summonerId});
    }
    if (reply.IsFailure()) {
        Log(ERROR, DBG, "%s", Format("Failed to get leagues: %1", reply.GetFailure()).c_str());
        return MakeInternalServerErrorResponse(Format("Error requesting league for summoner id: %1, error: %2",
                                                      summonerId, reply.GetFailure()));
    }

    std::vector<Api::League> answer;
    answer.reserve(reply.GetValue().summonerLeagues.size());
    for (const LCDS::LeaguesLcdsSummonerLeagueListDTO& list : reply.GetValue().summonerLeagues) {
        Api::League& league = answer.emplace_back(ConvertLeagueList(list.league, summonerId));
        // Apex leagues get NA whatever rank the server sent; in the other tiers the requester's
        // rank comes from the list entry, not from the league inside it.
        league.requesterLeagueRank =
            IsApexTier(league.leagueTier) ? Api::LeagueRank::NA : ConvertLcdsRank(list.requestorsRank);
    }

    for (Api::League& league : answer) {
        if (IsApexTier(league.leagueTier)) {
            // A new record for each league, so each list holds at most one entry. If either server
            // call fails both lists stay empty, the lookups give null, and the player's league
            // keeps its converted values without apex marks.
            Api::ApexLeagues fresh;
            LoadApexLeagues(league.queueType, fresh);
            const Api::League* challenger = FindLeagueOfQueue(fresh.challengers, league.queueType);
            if (challenger != nullptr) {
                league.challengerNextPromotionUpdateInMs = challenger->challengerNextPromotionUpdateInMs;
            }
            if (league.leagueTier == Api::LeagueTier::CHALLENGER) {
                const Api::League* master = FindLeagueOfQueue(fresh.masters, league.queueType);
                // The player's own copy of the league carries no size; the limit is the one of
                // the queue's challenger league, as for the master side.
                if (master != nullptr && challenger != nullptr) {
                    league.sizeLimit = challenger->sizeLimit;
                    // The marking takes the upper league first and the lower one second, both
                    // modifiable. The player's league is one side; the other is a copy, since the
                    // lookup returns a const pointer, and whatever is written to the copy is
                    // dropped.
                    Api::League lower = *master;
                    MarkApexPromotionsAndDemotions(league, lower);
                }
            } else if (challenger != nullptr) {
                Api::League upper = *challenger;
                MarkApexPromotionsAndDemotions(upper, league);
            }
        }
        // Runs for the leagues of every tier, and after the marking as in LoadApexLeagues, but
        // with an empty league in place of the challenger league.
        NumberApexStandings(league, Api::League());
    }
    return answer;
}

}  // namespace Vorn::Client::Leagues

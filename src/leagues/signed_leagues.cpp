// Signed league positions: the cache of the player's positions with their server-signed tokens,
// its resource, the revalidation job before the earliest token expires, and the hand-over of a
// queue's token to the draft service.
#include <optional>
#include <string>
#include <utility>

#include "api/http_response.h"
#include "core/format.h"
#include "core/log.h"
#include "leagues/jwt_expiry.h"
#include "leagues/leagues_plugin.h"
#include "leagues/revalidation_schedule.h"
#include "plugin/resource_observers.h"
#include "plugin/service_proxy.h"
#include "plugin/steady_clock.h"
#include "plugin/wait_result_types.h"
#include "serialization/jwt_redaction.h"

namespace Vorn::Client::Leagues {

namespace {

constexpr char kSignedLeaguesPath[] = "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues";
constexpr char kRevalidateJobName[] = "tav-be-yev-leagues:revalidate-jwt";
constexpr char kSignedServiceUnavailable[] =
    "LoadSignedSummonerLeaguesData called while League service is not available.";
constexpr char kSignedOutWhileLoading[] =
    "LoadSignedSummonerLeaguesData: the player signed out while the signed positions loaded.";
constexpr char kNoExpiration[] = "UpdateSignedSummonerLeaguesData: JWT did not contain an expiration date.";

LCDS::SignedSummonerLeagueItemsDTO CopyOfCache(const std::list<LCDS::SignedLeagueItemDTO>& cache)
{
    LCDS::SignedSummonerLeagueItemsDTO items;
    items.summonerLeagues.assign(cache.begin(), cache.end());
    return items;
}

}  // namespace

MaybeType<Failure, LCDS::SignedSummonerLeagueItemsDTO> LeaguesPlugin::LoadSignedSummonerLeaguesData()
{
    // Only the load the job starts itself counts as the job's, not others finishing during its wait.
    const bool fromRevalidationJob = std::exchange(reloadFromRevalidationJob_, false);
    const bool wasEmpty = signedLeagues_.empty();
    if (!leagueServiceEnabled_ || !JWTEnabled_) {
        if (!signedLeagues_.empty()) {
            signedLeagues_.clear();
            PublishResourceDeleted(kSignedLeaguesPath);
        }
        Log(WARN, DBG, "%s", kSignedServiceUnavailable);
        return Failure::FromStatic(kSignedServiceUnavailable);
    }

    const uint64_t generation = accountGeneration_;
    MaybeType<Failure, LCDS::SignedSummonerLeagueItemsDTO> result;
    CallServiceProxyAndWait<LCDS::SignedSummonerLeagueItemsDTO, BindingProperty>(
        result, "leagues", "getMySignedLeaguePositions", BindingProperty());
    if (result.IsFailure()) {
        // Server texts may quote the tokens they were given.
        Log(ERROR, DBG, "%s", RedactJwts(Format("Failed to get my leagues: %1", result.GetFailure())).c_str());
        return result;
    }
    // The answer belongs to whoever was signed in when it was asked for.
    if (generation != accountGeneration_) {
        Log(WARN, DBG, "%s", kSignedOutWhileLoading);
        return Failure::FromStatic(kSignedOutWhileLoading);
    }

    const std::vector<LCDS::SignedLeagueItemDTO>& answered = result.GetValue().summonerLeagues;
    signedLeagues_.assign(answered.begin(), answered.end());
    reloadFromRevalidationJob_ = fromRevalidationJob;
    UpdateSignedSummonerLeaguesData();
    reloadFromRevalidationJob_ = false;
    PublishJsonApiEvent(wasEmpty ? PluginResourceEventType::Create : PluginResourceEventType::Update,
                        kSignedLeaguesPath, CopyOfCache(signedLeagues_));
    return result;
}

void LeaguesPlugin::UpdateSignedSummonerLeaguesData()
{
    const bool fromRevalidationJob = std::exchange(reloadFromRevalidationJob_, false);
    if (revalidationPending_ || signedLeagues_.empty()) {
        return;
    }
    std::optional<int64_t> earliest;
    for (const LCDS::SignedLeagueItemDTO& item : signedLeagues_) {
        const std::optional<int64_t> expiry = ReadJwtHeaderExpiry(item.jwt);
        if (!expiry) {
            Log(ERROR, DBG, "%s", kNoExpiration);
            continue;
        }
        if (!earliest || *expiry < *earliest) {
            earliest = expiry;
        }
    }
    if (!earliest) {
        return;
    }
    // A reload by the job that again finds tokens about to expire (short-lived tokens, or a clock
    // ahead of the server's) waits a full lead time, so the server is not called in a loop.
    const int64_t minimumDelay = fromRevalidationJob ? kRevalidationLeadNs : 0;
    const int64_t due = RevalidationDueTime(*earliest, SystemTimeTicksNow(), SteadyClockNow(), minimumDelay);
    revalidationPending_ = true;
    const uint64_t generation = accountGeneration_;
    ScheduleJob(kRevalidateJobName, [this, generation]() { OnRevalidateJwtTimer(generation); }, due);
}

void LeaguesPlugin::OnRevalidateJwtTimer(uint64_t generation)
{
    // Jobs cannot be cancelled: one scheduled before a sign-out only returns.
    if (generation != accountGeneration_) {
        return;
    }
    revalidationPending_ = false;
    // A host may run a job inside the ScheduleJob that hands it over, whatever its delay: the job
    // the reload schedules then comes back here before the reload returns, and reloading again
    // would never end. That job is dropped; the next load schedules one.
    if (revalidationRunning_) {
        return;
    }
    revalidationRunning_ = true;
    reloadFromRevalidationJob_ = true;
    LoadSignedSummonerLeaguesData();
    reloadFromRevalidationJob_ = false;
    revalidationRunning_ = false;
}

EndpointResponse<LCDS::SignedSummonerLeagueItemsDTO> LeaguesPlugin::GetSignedLeaguesEndpoint()
{
    if (!signedLeagues_.empty()) {
        return CopyOfCache(signedLeagues_);
    }
    MaybeType<Failure, LCDS::SignedSummonerLeagueItemsDTO> loaded = LoadSignedSummonerLeaguesData();
    if (loaded.IsFailure()) {
        // The text is the failure's own (it may come from the server), so it is not formatted.
        return MakeInternalServerErrorResponse(RedactJwts(GetFailureMessageText(loaded.GetFailure())));
    }
    return CopyOfCache(signedLeagues_);
}

void LeaguesPlugin::SendSignedLeagueToDraft(LCDS::LeaguesLcdsQueueType queueType)
{
    const LCDS::SignedLeagueItemDTO* position = nullptr;
    for (const LCDS::SignedLeagueItemDTO& item : signedLeagues_) {
        if (item.item.queueType == queueType) {
            position = &item;
            break;
        }
    }
    if (position == nullptr) {
        return;
    }
    // Built before the call: the cache may be replaced while the call waits.
    BindingProperty arguments;
    arguments["prefix"].SetString("leagues");
    arguments["signedJWT"].SetString(position->jwt);
    MaybeType<Failure, BindingProperty> result;
    CallServiceProxyAndWait<BindingProperty, BindingProperty>(result, "rosterforge-draft",
                                                              "setJwtAsGameCustomizationV1", arguments);
    if (result.IsFailure()) {
        Log(ERROR, DBG, "%s", "Failed to pass signed leagues game customization to RF");
        return;
    }
    Log(OKAY, GEN, "%s", "Successfully passed signed leagues game customization to RF");
}

void LeaguesPlugin::DropSignedLeagues()
{
    // An outstanding job and a load still waiting for the server see the raised generation and
    // keep nothing.
    revalidationPending_ = false;
    reloadFromRevalidationJob_ = false;
    if (!signedLeagues_.empty()) {
        signedLeagues_.clear();
        PublishResourceDeleted(kSignedLeaguesPath);
    }
}

}  // namespace Vorn::Client::Leagues

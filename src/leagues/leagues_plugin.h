// The leagues plugin object: everything of the plugin lives in it, from the load call to Shutdown.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "api/endpoint_response.h"
#include "api/route_result.h"
#include "binding/binding_property.h"
#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "leagues/api_records.h"
#include "leagues/lcds_records.h"
#include "leagues/league_notification_store.h"
#include "leagues/notification_list_view.h"
#include "plugin/app_module.h"
#include "plugin/resource_event.h"

namespace Vorn::Client::Leagues {

class LeaguesPlugin final : public AppModule {
public:
    LeaguesPlugin() = default;
    ~LeaguesPlugin() override = default;

    // The server and Api record types, then the eight routes.
    void RegisterApi() override;
    // Observes the six resources in order, then handles the server's leagues messages.
    bool OnStart() override;

    // The endpoints.
    EndpointResponse<std::vector<Api::League>> GetSummonerLeaguesEndpoint(uint64_t summonerId);
    EndpointResponse<Api::ApexLeagues> GetChallengerLeaguesEndpoint();
    EndpointResponse<Api::LeagueTeam> GetTeamEndpoint(const std::string& id);
    EndpointResponse<std::vector<Api::LeagueChampAndStat>> GetSummonerTopChampsEndpoint(uint64_t summonerId);
    EndpointResponse<NotificationListView> GetNotificationsEndpoint();
    EndpointResponse<LCDS::SignedSummonerLeagueItemsDTO> GetSignedLeaguesEndpoint();
    RouteResult AcknowledgeNotificationEndpoint(uint64_t id);
    EndpointResponse<std::vector<Api::ParticipantTiers>> GetTiersEndpoint(
        const std::vector<uint64_t>& summonerIds, const std::vector<Api::LeagueQueueType>& queueTypes);

    // What the observed resources say.
    void OnLoginSession(const ResourceEvent<Api::LoginSession>& event);
    void OnLoginDataPacket(const ResourceEvent<Api::LoginDataPacket>& event);
    void OnSeasonRewardConfig(const ResourceEvent<Api::SeasonRewardConfig>& event);
    void OnLeagueServiceEnabled(const ResourceEvent<BindingProperty>& event);
    void OnJwtEnabled(const ResourceEvent<BindingProperty>& event);
    void OnGameflowSession(const ResourceEvent<Api::GameflowSession>& event);

    // Rebuilds the notifications from the player's league positions and publishes them.
    void RefreshLeaguesNotifications();
    MaybeType<Failure, LCDS::SummonerLeagueItemsDTO> LoadSummonerLeaguesData();

    // League lists (summoner_leagues_endpoints.cpp).
    void LoadApexLeagues(Api::LeagueQueueType queueType, Api::ApexLeagues& leagues);
    MaybeType<Failure, Api::League> GetLeague(const std::string& method, Api::LeagueQueueType queueType,
                                              uint64_t summonerId, const std::vector<std::string>& arguments);

    // Signed league positions (signed_leagues.cpp).
    MaybeType<Failure, LCDS::SignedSummonerLeagueItemsDTO> LoadSignedSummonerLeaguesData();
    // Schedules the revalidation of the cached tokens before the earliest expires.
    void UpdateSignedSummonerLeaguesData();
    // Hands the signed position of the queue to the draft service as champion select begins.
    void SendSignedLeagueToDraft(LCDS::LeaguesLcdsQueueType queueType);
    // The player signed out: the cached tokens are theirs and must go.
    void DropSignedLeagues();

    // A server message of the leagues dialog class (league_notification_sources.cpp).
    void HandleLeaguesMessage(const LCDS::LeaguesLcdsSimpleMessage& message);

    uint64_t GetSummonerId() const { return summonerId_; }
    uint64_t GetAccountId() const { return accountId_; }
    bool IsLoggedIn() const { return loggedIn_; }
    bool IsLeagueServiceEnabled() const { return leagueServiceEnabled_; }
    bool IsJwtEnabled() const { return JWTEnabled_; }
    bool IsSeasonRewardConfigReceived() const { return seasonRewardConfigReceived_; }
    Api::GameflowPhase GetGameflowPhase() const { return gameflowPhase_; }
    LeagueNotificationStore& GetNotifications() { return notifications_; }

private:
    void RegisterRoutes();
    void SubscribeResources();
    void PublishNotifications();
    // The signed-in player's data ends with their session: their notifications, held back ones
    // included, and their tokens go, and the empty list is published.
    void EndAccount();
    // True for a server message to the signed-in account; a message still waiting when its
    // player signed out is not.
    bool IsForSignedInAccount(const LCDS::LeaguesLcdsSimpleMessage& message) const;

    uint64_t summonerId_ = 0;
    uint64_t accountId_ = 0;
    LeagueNotificationStore notifications_;
    bool seasonRewardConfigReceived_ = false;
    bool leagueServiceEnabled_ = false;
    bool loggedIn_ = false;
    bool JWTEnabled_ = false;
    Api::GameflowPhase gameflowPhase_ = Api::GameflowPhase::None;
    // Raised at sign-out: a job, a load or a message handler begun before then finds it changed
    // and keeps nothing.
    uint64_t accountGeneration_ = 0;

    // Signed league positions (signed_leagues.cpp owns these).
    std::list<LCDS::SignedLeagueItemDTO> signedLeagues_;
    bool revalidationPending_ = false;
    // True while the load that the revalidation job started schedules the next job.
    bool reloadFromRevalidationJob_ = false;
    // True while the revalidation job's reload runs.
    bool revalidationRunning_ = false;
    // The revalidation job; does nothing when the player signed out after it was scheduled.
    void OnRevalidateJwtTimer(uint64_t generation);
};

// Creates and initializes the plugin object; null when it cannot be created.
LeaguesPlugin* CreateLeaguesPlugin(PluginInitRecord* record, const char* shortName);

}  // namespace Vorn::Client::Leagues

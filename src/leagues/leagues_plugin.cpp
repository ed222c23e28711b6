/*
 * Connects the league notifications to the rest of the client: it registers the routes, observes
 * the login, configuration and gameflow resources, and turns their events into member state,
 * rebuilt notifications and published updates. Notifications are refreshed only when a player is
 * signed in and the season reward configuration has arrived. Loads wait, and other callbacks may
 * run meanwhile, so each sign-out raises a generation counter that waiting code compares before it
 * keeps a result. The notification store is shared by the event handlers and the routes, and it is
 * published whole after a change.
 */
#include "leagues/leagues_plugin.h"

#include <cstring>
#include <new>

#include "api/api_dispatcher.h"
#include "api/http_response.h"
#include "api/route_registrar.h"
#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "leagues/league_constants.h"
#include "leagues/register_api_types.h"
#include "leagues/register_lcds_types.h"
#include "plugin/lcds_events.h"
#include "plugin/resource_observers.h"
#include "plugin/service_proxy.h"

namespace Vorn::Client::Leagues {

namespace {

constexpr char kNotificationsPath[] = "/yev-leagues/v2/notifications";
constexpr char kLeagueServiceUnavailable[] = "LoadSummonerLeaguesData called while League service is not available.";

// Any other event type, such as a deletion, counts as absent; handlers test this before they read
// the event's data.
bool IsPresent(PluginResourceEventType type)
{
    return type == PluginResourceEventType::Create || type == PluginResourceEventType::Update;
}

}  // namespace

void LeaguesPlugin::RegisterApi()
{
    RegisterLcdsTypes(*this);
    RegisterApiTypes(*this);
    RegisterRoutes();
}

// The handlers capture this, so the plugin must outlive its routes. Each argument name matches a
// placeholder in the path or a query key, and the names are added in the order of the lambda's
// parameters.
void LeaguesPlugin::RegisterRoutes()
{
    RouteRegistrar routes(*GetApiDispatcher(), GetTags());
    routes
        .AddGetRoute<std::vector<Api::League>>(
            "/yev-leagues/v1/summoner-leagues/{summonerId}",
            [this](uint64_t summonerId) { return GetSummonerLeaguesEndpoint(summonerId); })
        .AddPathArgument("summonerId");
    routes.AddGetRoute<Api::ApexLeagues>("/yev-leagues/v1/challenger-leagues",
                                         [this]() { return GetChallengerLeaguesEndpoint(); });
    routes
        .AddGetRoute<Api::LeagueTeam>("/yev-leagues/v1/teams/{id}",
                                      [this](const std::string& id) { return GetTeamEndpoint(id); })
        .AddPathArgument("id");
    routes
        .AddGetRoute<std::vector<Api::LeagueChampAndStat>>(
            "/yev-leagues/v1/summoner-top-champs/{summonerId}",
            [this](uint64_t summonerId) { return GetSummonerTopChampsEndpoint(summonerId); })
        .AddPathArgument("summonerId");
    routes.AddGetRoute<NotificationListView>(kNotificationsPath, [this]() { return GetNotificationsEndpoint(); });
    routes.AddGetRoute<LCDS::SignedSummonerLeagueItemsDTO>(
        "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues",
        [this]() { return GetSignedLeaguesEndpoint(); });
    routes
        .AddPostRoute<BindingProperty>("/yev-leagues/v2/notifications/{id}/acknowledge",
                                       [this](uint64_t id) { return AcknowledgeNotificationEndpoint(id); })
        .AddPathArgument("id");
    // Two query arguments: the first name added goes with summonerIds and the second with
    // queueTypes, so swapping the calls would swap the inputs.
    routes
        .AddGetRoute<std::vector<Api::ParticipantTiers>>(
            "/yev-leagues/v2/tiers",
            [this](const std::vector<uint64_t>& summonerIds, const std::vector<Api::LeagueQueueType>& queueTypes) {
                return GetTiersEndpoint(summonerIds, queueTypes);
            })
        .AddQueryArgument("summonerIds")
        .AddQueryArgument("queueTypes");
}

// The message handler is added after the resources that supply the account id and the service
// switch, both of which HandleLeaguesMessage consults.
bool LeaguesPlugin::OnStart()
{
    SubscribeResources();
    AddLcdsEventHandler<LCDS::LeaguesLcdsSimpleMessage>(
        "com.vornworks.platform.messaging.persistence.SimpleDialogMessage",
        [this](const LCDS::LeaguesLcdsSimpleMessage& message) { HandleLeaguesMessage(message); });
    return true;
}

void LeaguesPlugin::SubscribeResources()
{
    ObserveResource<Api::LoginSession>("/yev-login/v1/session",
                                       [this](const ResourceEvent<Api::LoginSession>& event) { OnLoginSession(event); });
    ObserveResource<Api::LoginDataPacket>(
        "/yev-login/v1/login-data-packet",
        [this](const ResourceEvent<Api::LoginDataPacket>& event) { OnLoginDataPacket(event); });
    ObserveResource<Api::SeasonRewardConfig>(
        "/yev-platform-config/v1/namespaces/SeasonReward",
        [this](const ResourceEvent<Api::SeasonRewardConfig>& event) { OnSeasonRewardConfig(event); });
    ObserveResource<BindingProperty>(
        "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled",
        [this](const ResourceEvent<BindingProperty>& event) { OnLeagueServiceEnabled(event); });
    ObserveResource<Api::GameflowSession>(
        "/yev-gameflow/v1/session",
        [this](const ResourceEvent<Api::GameflowSession>& event) { OnGameflowSession(event); });
    ObserveResource<BindingProperty>("/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled",
                                     [this](const ResourceEvent<BindingProperty>& event) { OnJwtEnabled(event); });
}

// Acts on transitions: ids are taken when the player becomes signed in, and the account is ended
// when that stops. Updates that leave the state as it was change nothing else.
void LeaguesPlugin::OnLoginSession(const ResourceEvent<Api::LoginSession>& event)
{
    const bool wasLoggedIn = loggedIn_;
    if (!IsPresent(event.eventType)) {
        // The members are reset before EndAccount publishes, so code that runs during the publish
        // already finds nobody signed in.
        loggedIn_ = false;
        summonerId_ = 0;
        accountId_ = 0;
        EndAccount();
        return;
    }
    // A succeeded state is not enough: with account 7 and summoner 0 the player does not count as
    // signed in yet, and a later update that brings the summoner id completes the sign-in.
    loggedIn_ = event.data.state == Api::LoginSessionStates::SUCCEEDED && event.data.accountId != 0 &&
                event.data.summonerId != 0;
    // The ids are the ones of the sign-in; later changes of the resource do not replace them.
    if (!wasLoggedIn && loggedIn_) {
        summonerId_ = event.data.summonerId;
        accountId_ = event.data.accountId;
    }
    // The ids keep their old values in this case, so loggedIn_ must be tested before they are
    // relied on. The next sign-in overwrites them.
    if (wasLoggedIn && !loggedIn_) {
        EndAccount();
    }
}

void LeaguesPlugin::EndAccount()
{
    // Raised first, so that a load or message handler still waiting drops its result when it
    // resumes. The list is emptied before the publish, which therefore sends the empty list.
    ++accountGeneration_;
    notifications_.Clear();
    PublishNotifications();
    DropSignedLeagues();
}

void LeaguesPlugin::OnLoginDataPacket(const ResourceEvent<Api::LoginDataPacket>& event)
{
    if (!IsPresent(event.eventType)) {
        return;
    }
    // The packet's messages go in first, so the refresh publishes them together with the decay and
    // shield notifications. If the refresh cannot run yet, they stay in the store until a later
    // publish.
    notifications_.AddLoginDataPacketNotifications(event.data, *this);
    RefreshLeaguesNotifications();
}

void LeaguesPlugin::OnSeasonRewardConfig(const ResourceEvent<Api::SeasonRewardConfig>&)
{
    // Only the first event counts, whatever it says.
    if (seasonRewardConfigReceived_) {
        return;
    }
    // Set before the refresh, whose loads wait: a second event arriving meanwhile then returns at
    // once instead of starting another refresh.
    seasonRewardConfigReceived_ = true;
    RefreshLeaguesNotifications();
}

void LeaguesPlugin::OnLeagueServiceEnabled(const ResourceEvent<BindingProperty>& event)
{
    // A removed setting switches the service off, and the event's data is read only when the
    // setting is present.
    leagueServiceEnabled_ = IsPresent(event.eventType) && event.data.ToBool();
}

void LeaguesPlugin::OnJwtEnabled(const ResourceEvent<BindingProperty>& event)
{
    JWTEnabled_ = IsPresent(event.eventType) && event.data.ToBool();
}

// Does two things with one event: it starts or ends the notification hold, and it sends the signed
// league to the draft when champion select begins.
void LeaguesPlugin::OnGameflowSession(const ResourceEvent<Api::GameflowSession>& event)
{
    // Kept before the phase is overwritten, because the draft step below needs the transition.
    // Going from another phase to ChampSelect sends once; further updates within ChampSelect do
    // not send again.
    const Api::GameflowPhase oldPhase = gameflowPhase_;
    bool allowed = false;
    auto queueType = LCDS::LeaguesLcdsQueueType{};
    if (IsPresent(event.eventType)) {
        gameflowPhase_ = event.data.phase;
        BindingResult status;
        auto converted = LCDS::LeaguesLcdsQueueType{};
        // Converts into a separate variable, so a queue type that cannot be converted leaves
        // queueType at its default and the draft step is skipped. The phase is still used.
        FromBindingProperty(status, converted, event.data.gameData.queue.type, kNativeValueName, GetTypeRegistry());
        if (status.IsOk()) {
            queueType = converted;
        }
        allowed = !IsHeldBackGameflowPhase(gameflowPhase_);
    } else {
        // No session means no game, so any hold ends here.
        gameflowPhase_ = Api::GameflowPhase::None;
        allowed = true;
    }

    // True only when a hold has just ended; starting a hold leaves the visible list as it was, and
    // there is nothing to publish.
    if (notifications_.SetNotificationsAllowed(allowed)) {
        PublishNotifications();
    }
    if (queueType != LCDS::LeaguesLcdsQueueType{} && oldPhase != Api::GameflowPhase::ChampSelect &&
        gameflowPhase_ == Api::GameflowPhase::ChampSelect) {
        SendSignedLeagueToDraft(queueType);
    }
}

// Loads the positions, signed or plain depending on JWTEnabled_, rebuilds the decay and shield
// notifications from them and publishes. Both kinds of load end up in the same vector, so the rest
// does not depend on which one ran.
void LeaguesPlugin::RefreshLeaguesNotifications()
{
    if (!loggedIn_ || !seasonRewardConfigReceived_) {
        return;
    }
    const uint64_t generation = accountGeneration_;
    std::vector<LCDS::LeaguesLcdsLeagueItemDTO> positions;
    // Tells a failed load from an empty one. A player with no positions gives loaded = true and an
    // empty vector, which clears the old warnings; a failure keeps them.
    bool loaded = false;
    if (JWTEnabled_) {
        MaybeType<Failure, LCDS::SignedSummonerLeagueItemsDTO> signedItems = LoadSignedSummonerLeaguesData();
        if (signedItems.HasValue()) {
            loaded = true;
            positions.reserve(signedItems.GetValue().summonerLeagues.size());
            for (LCDS::SignedLeagueItemDTO& item : signedItems.GetValue().summonerLeagues) {
                // The signed items belong to the local result and are not read again, so their
                // positions can be moved out.
                positions.push_back(std::move(item.item));
            }
        }
    } else {
        MaybeType<Failure, LCDS::SummonerLeagueItemsDTO> items = LoadSummonerLeaguesData();
        if (items.HasValue()) {
            loaded = true;
            positions = std::move(items.GetValue().summonerLeagues);
        }
    }
    // The positions of a player who signed out during the load are not shown to anyone; the
    // sign-out published the emptied list.
    if (generation != accountGeneration_) {
        return;
    }
    // A failed load has logged why; the lists stay as they were.
    if (loaded) {
        notifications_.UpdateDecayNotifications(positions);
    }
    // Runs after a failed load too, since the login packet's messages may have been added just
    // before this call.
    PublishNotifications();
}

// Fails without calling the server while the service is off. Failures are logged here, so a caller
// only needs to check for a value.
MaybeType<Failure, LCDS::SummonerLeagueItemsDTO> LeaguesPlugin::LoadSummonerLeaguesData()
{
    if (!leagueServiceEnabled_) {
        Log(WARN, DBG, "%s", kLeagueServiceUnavailable);
        return Failure::FromStatic(kLeagueServiceUnavailable);
    }
    MaybeType<Failure, LCDS::SummonerLeagueItemsDTO> result;
    CallServiceProxyAndWait<LCDS::SummonerLeagueItemsDTO, BindingProperty>(result, "leagues", "getMyLeaguePositions",
                                                                            BindingProperty());
    if (result.IsFailure()) {
        Log(ERROR, DBG, "%s", Format("Failed to get my leagues: %1", result.GetFailure()).c_str());
    }
    return result;
}

// Sends an Update with the whole visible list, even when it is empty, so an observer can replace
// what it had and needs no separate removal event.
void LeaguesPlugin::PublishNotifications()
{
    PublishJsonApiEvent(PluginResourceEventType::Update, kNotificationsPath, NotificationListView(notifications_));
}

EndpointResponse<NotificationListView> LeaguesPlugin::GetNotificationsEndpoint()
{
    return NotificationListView(notifications_);
}

RouteResult LeaguesPlugin::AcknowledgeNotificationEndpoint(uint64_t id)
{
    // The account id is passed by value, so a sign-out during the server call does not alter the
    // request under way.
    return AcknowledgeNotification(notifications_, id, accountId_, *this);
}

// Returns null when memory runs out or when the constructor or Initialize throws; no exception
// from those two steps reaches the caller.
LeaguesPlugin* CreateLeaguesPlugin(PluginInitRecord* record, const char* shortName)
{
    void* memory = MemAlloc(sizeof(LeaguesPlugin));
    if (memory == nullptr) {
        return nullptr;
    }
    std::memset(memory, 0, sizeof(LeaguesPlugin));
    LeaguesPlugin* plugin = nullptr;
    try {
        plugin = new (memory) LeaguesPlugin();
    } catch (...) {
        // No object exists after a constructor throws, so the raw memory is freed directly and no
        // destructor runs.
        MemFree(memory);
        return nullptr;
    }
    try {
        plugin->Initialize(record, shortName);
    } catch (...) {
        // A half-registered plugin is never handed to the host.
        delete plugin;
        return nullptr;
    }
    return plugin;
}

}  // namespace Vorn::Client::Leagues

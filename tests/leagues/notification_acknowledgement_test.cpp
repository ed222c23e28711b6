// Acknowledging league notifications through the simulated host: locally for the plugin's own
// notifications, on the game server for those that came from a server message, and safely when a
// callback during the server call rebuilds the store.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/http_method.h"
#include "api/route_registrar.h"
#include "api/route_result.h"
#include "binding/binding_property.h"
#include "binding/field_registration.h"
#include "core/log.h"
#include "host/game_server.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "leagues/lcds_records.h"
#include "leagues/league_notification_store.h"
#include "plugin/app_module.h"
#include "plugin/lcds_invocation.h"
#include "support/module_in_host.h"

namespace Vorn::Testing {
namespace {

using Client::Leagues::AcknowledgeNotification;
using Client::Leagues::LeagueNotificationStore;
using Client::Leagues::MakeSharedNotification;
using Client::Leagues::SharedNotification;
using Client::Leagues::LCDS::LeaguesSimpleMessageResponse;

// The destination and the method joined by a dot. The gateway records the two parts separately, as
// the checks on LcdsCalls show.
constexpr char kAcknowledgeKey[] = "clientFacadeService.callPersistenceMessaging";
constexpr char kResponseClass[] = "com.vornworks.platform.messaging.persistence.SimpleDialogMessageResponse";
constexpr char kRebuildPath[] = "/acks/v1/rebuild";
constexpr uint64_t kAccountId = 2100;

std::string AcknowledgePath(uint64_t id)
{
    return "/acks/v1/notifications/" + std::to_string(id) + "/acknowledge";
}

// One text serves every refusal: an id that was never issued, a notification that is still held
// back, and a server that said no. A caller cannot tell these apart from the reply; only the log
// tells of a server refusal.
std::string RefusalText(uint64_t id)
{
    return "Unable to delete notification with id " + std::to_string(id) +
           ". Either notification is acknowledged or it is not an acknowledgeable notification";
}

// A module with a notification store, the acknowledge endpoint over it, and an endpoint that
// rebuilds the store as another callback of the plugin would.
class AcknowledgingModule final : public AppModule {
public:
    static constexpr char kShortName[] = "acks";

    void RegisterApi() override
    {
        // The record sent to the server is described by member offsets, so a member that is
        // renamed or moved in the struct must be followed here. The class name given here comes
        // out as "__class" in the arguments the tests compare.
        RegisterLcdsType<LeaguesSimpleMessageResponse>(kResponseClass, "LeaguesSimpleMessageResponse")
            .Field<uint64_t>("accountId", offsetof(LeaguesSimpleMessageResponse, accountId))
            .Field<std::string>("msgId", offsetof(LeaguesSimpleMessageResponse, msgId))
            .Field<std::string>("command", offsetof(LeaguesSimpleMessageResponse, command));
        RouteRegistrar routes(*GetApiDispatcher(), GetTags());
        // The {id} part of the path is bound to the handler's parameter through the path argument
        // of the same name, and arrives as an unsigned 64-bit number. The module passes itself as
        // the last argument because the acknowledgement may have to call the server through it.
        routes
            .AddPostRoute<BindingProperty>(
                "/acks/v1/notifications/{id}/acknowledge",
                [this](uint64_t id) -> RouteResult { return AcknowledgeNotification(store, id, kAccountId, *this); })
            .AddPathArgument("id");
        routes.AddPostRoute<BindingProperty>(kRebuildPath, [this]() -> RouteResult {
            Rebuild();
            return DefaultRouteResult;
        });
    }

    // Replaces the rebuilt lists and grows the others well past their capacity, so that anything
    // pointing into them before is stale.
    void Rebuild()
    {
        // Counted so that a test can tell that a rebuild really ran during its server call, and
        // ran just once.
        ++rebuilds;
        std::vector<SharedNotification> decay;
        std::vector<SharedNotification> shields;
        for (int i = 0; i < 3; ++i) {
            decay.push_back(Make("rebuilt decay", ""));
            shields.push_back(Make("rebuilt shield", ""));
        }
        // The two Replace calls drop the store's references to the former entries, while the Add
        // calls below keep the old entries and only make the containers grow. So one rebuild
        // covers both dangers: an entry that disappears and an entry whose container moves.
        store.ReplaceSystemNotifications(std::move(decay));
        store.ReplacePositionNotifications(std::move(shields));
        for (int i = 0; i < 200; ++i) {
            store.AddMessageNotification(Make("rebuilt message", ""));
            store.AddMessageExtra(Make("rebuilt extra", ""));
        }
    }

    // Takes a fresh id from the store but does not add the notification to any list; the caller
    // picks the list. An empty msgId gives a notification that is acknowledged locally, and any
    // other msgId one that is acknowledged on the server.
    SharedNotification Make(const std::string& type, const std::string& msgId)
    {
        SharedNotification notification = MakeSharedNotification();
        notification->id = store.TakeNextId();
        notification->type = type;
        notification->msgId = msgId;
        return notification;
    }

    LeagueNotificationStore store;
    int rebuilds = 0;
};

// Gives tests direct access to the loaded module, so they can fill its store and look at shared
// notifications without going through an endpoint.
AcknowledgingModule* Module()
{
    return loadedModule<AcknowledgingModule>;
}

class NotificationAcknowledgementTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadAndStart(session_)); }

    // Replies still owed are counted before the shutdown, so that ending the session cannot hide
    // one. The host's errors are read after it, so that those raised while shutting down count as
    // well.
    void TearDown() override
    {
        EXPECT_EQ(host_.OutstandingReplies(), 0u);
        session_.Shutdown();
        EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
    }

    // Goes through the endpoint instead of calling the function, so that parsing the id, the route
    // and the reply are tested together.
    TavHost::HostResponse Acknowledge(uint64_t id)
    {
        return session_.CallEndpoint(kHttpMethodPost, AcknowledgePath(id));
    }

    // The ASSERT ends the helper when the call succeeded, because a successful response has no
    // error text to dereference. The id is added to the message since callers run this in loops.
    static void ExpectRefused(const TavHost::HostResponse& response, uint64_t id)
    {
        ASSERT_FALSE(response.Succeeded()) << id;
        EXPECT_EQ(response.status, 403u);
        EXPECT_EQ(*response.error, RefusalText(id));
    }

    // An accepted acknowledgement carries no content: the body is null and the status shown is
    // 200.
    static void ExpectAccepted(const TavHost::HostResponse& response)
    {
        ASSERT_TRUE(response.Succeeded()) << *response.error;
        EXPECT_EQ(response.ShownStatus(), 200u);
        EXPECT_EQ(TavHost::NativeToJson(response.value.Native()), "null");
    }

    // A script with no error set stands for an accepting server, so the default-built one is
    // enough.
    void ServerAccepts()
    {
        TavHost::LcdsScript script;
        server_.ScriptLcds(kAcknowledgeKey, {script});
    }

    // The status and text given here are the server's own. They reach the log, while the client of
    // the endpoint sees 403 and the refusal text.
    void ServerRefuses(const std::string& error, uint32_t status)
    {
        TavHost::LcdsScript script;
        script.error = error;
        script.status = status;
        server_.ScriptLcds(kAcknowledgeKey, {script});
    }

    // Log lines of the plugin from `from` on.
    std::vector<TavHost::LogLine> LogSince(size_t from) const
    {
        // `from` is a number of lines taken earlier, used as an offset into the present log, so it
        // must not exceed the log's size. The result is a copy, which lines logged later do not
        // change.
        return std::vector<TavHost::LogLine>(host_.LogLines().begin() + static_cast<std::ptrdiff_t>(from),
                                             host_.LogLines().end());
    }

    // The order matters: the gateway is built on the host and the server, and the session on the
    // host. Destruction runs backwards, so the session goes first and the host last.
    TavHost::PluginHost host_;
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
    TavHost::PluginSession session_{host_, &LoadModuleForTesting<AcknowledgingModule>, "tav-be-acks"};
};

// ---------------------------------------------------------------------------------------------
// Notifications the plugin made itself

TEST_F(NotificationAcknowledgementTest, APluginNotificationOfEveryListIsMarkedWithoutAServerCall)
{
    LeagueNotificationStore& store = Module()->store;
    const SharedNotification message = Module()->Make("message", "");
    const SharedNotification extra = Module()->Make("extra", "");
    const SharedNotification decay = Module()->Make("decay", "");
    const SharedNotification shield = Module()->Make("shield", "");
    // Each of the four containers gets one entry, so the loop below shows that an id is looked for
    // in all of them and the final list has four entries.
    store.AddMessageNotification(message);
    store.AddMessageExtra(extra);
    store.ReplaceSystemNotifications({decay});
    store.ReplacePositionNotifications({shield});
    // Taken after the setup, so that only lines written by the acknowledgements themselves are
    // counted.
    const size_t logBefore = host_.LogLines().size();

    for (const SharedNotification& notification : {message, extra, decay, shield}) {
        ExpectAccepted(Acknowledge(notification->id));
        EXPECT_TRUE(notification->acknowledgedByPlayer) << notification->type;
    }

    // With an empty msgId the whole path stays inside the plugin: no server call is made and,
    // unlike the server path, nothing is logged.
    EXPECT_TRUE(gateway_.LcdsCalls().empty());
    EXPECT_TRUE(LogSince(logBefore).empty());
    // Acknowledging removes nothing.
    EXPECT_EQ(store.GetNotificationList().size(), 4u);
}

TEST_F(NotificationAcknowledgementTest, AnAcknowledgedNotificationCanBeAcknowledgedAgain)
{
    const SharedNotification decay = Module()->Make("decay", "");
    Module()->store.ReplaceSystemNotifications({decay});

    // The mark does not take the notification out of reach. The second call finds the same entry
    // and is answered as a success, so a client that repeats its request gets no error.
    ExpectAccepted(Acknowledge(decay->id));
    ExpectAccepted(Acknowledge(decay->id));

    EXPECT_TRUE(decay->acknowledgedByPlayer);
    EXPECT_TRUE(gateway_.LcdsCalls().empty());
}

TEST_F(NotificationAcknowledgementTest, IdsOutsideTheVisibleNotificationsAreRefused)
{
    LeagueNotificationStore& store = Module()->store;
    // This one is stored while notifications are still allowed, so the refusals below happen with
    // a visible entry present and not merely because the visible list is empty.
    store.ReplaceSystemNotifications({Module()->Make("decay", "")});
    // From here on additions are held back. The order is essential: entries added before this call
    // would be visible and their ids accepted.
    store.SetNotificationsAllowed(false);
    const SharedNotification heldMessage = Module()->Make("held message", "");
    // The message id makes sure that visibility is decided first: if the server were asked before
    // the lookup, the check for no calls at the end would fail.
    const SharedNotification pendingExtra = Module()->Make("pending extra", "m-held");
    const SharedNotification pendingDecay = Module()->Make("pending decay", "");
    store.AddMessageNotification(heldMessage);
    store.AddMessageExtra(pendingExtra);
    store.ReplaceSystemNotifications({pendingDecay});

    // PeekNextId names the id to be given out next without using it up. Ten beyond that cannot
    // belong to any notification made so far, and the acknowledgements below make no new ones.
    const uint64_t neverIssued = store.PeekNextId() + 10;
    for (const uint64_t id : {heldMessage->id, pendingExtra->id, pendingDecay->id, neverIssued}) {
        ExpectRefused(Acknowledge(id), id);
    }

    EXPECT_FALSE(heldMessage->acknowledgedByPlayer);
    EXPECT_FALSE(pendingExtra->acknowledgedByPlayer);
    EXPECT_FALSE(pendingDecay->acknowledgedByPlayer);
    EXPECT_TRUE(gateway_.LcdsCalls().empty());
}

TEST_F(NotificationAcknowledgementTest, TheLargestIdIsNamedInFullInTheRefusal)
{
    // 18446744073709551615 must survive being parsed from the path and printed in the refusal. A
    // step through a signed 64-bit type would turn it into -1 or fail to parse.
    const uint64_t id = UINT64_MAX;
    ExpectRefused(Acknowledge(id), id);
}

// ---------------------------------------------------------------------------------------------
// Notifications from server messages

TEST_F(NotificationAcknowledgementTest, AServerMessageIsAcknowledgedOnTheServerWithTheAccount)
{
    ServerAccepts();
    const SharedNotification message = Module()->Make("message", "m-17");
    Module()->store.AddMessageNotification(message);
    const size_t logBefore = host_.LogLines().size();

    ExpectAccepted(Acknowledge(message->id));

    EXPECT_TRUE(message->acknowledgedByPlayer);
    ASSERT_EQ(gateway_.LcdsCalls().size(), 1u);
    EXPECT_EQ(gateway_.LcdsCalls()[0].destination, "clientFacadeService");
    EXPECT_EQ(gateway_.LcdsCalls()[0].method, "callPersistenceMessaging");
    // The arguments are an array holding one record. Its account is the 2100 given by the route
    // and its command is "ack". The members come out in alphabetical order, not in the order they
    // were registered, and the comparison relies on that.
    EXPECT_EQ(
        TavHost::NativeToJson(gateway_.LcdsCalls()[0].arguments.Native()),
        std::string(R"([{"__class":")") + kResponseClass + R"(","accountId":2100,"command":"ack","msgId":"m-17"}])");
    // A successful server acknowledgement leaves exactly one line, which names the message id and
    // not the notification's own id.
    const std::vector<TavHost::LogLine> log = LogSince(logBefore);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, static_cast<int32_t>(ALWAYS));
    EXPECT_EQ(log[0].text, "Acknowledged leagues notification 'm-17'");
}

TEST_F(NotificationAcknowledgementTest, AListedNotificationWithAMessageIdIsAcknowledgedOnTheServer)
{
    ServerAccepts();
    // Added as an extra instead of a message: it is the msgId that sends an acknowledgement to the
    // server, not the container the notification sits in.
    const SharedNotification extra = Module()->Make("decay demotion", "m-5");
    Module()->store.AddMessageExtra(extra);

    ExpectAccepted(Acknowledge(extra->id));
    ExpectAccepted(Acknowledge(extra->id));

    EXPECT_TRUE(extra->acknowledgedByPlayer);
    // Each acknowledgement asks the server again.
    ASSERT_EQ(gateway_.LcdsCalls().size(), 2u);
    EXPECT_EQ(
        TavHost::NativeToJson(gateway_.LcdsCalls()[1].arguments.Native()),
        std::string(R"([{"__class":")") + kResponseClass + R"(","accountId":2100,"command":"ack","msgId":"m-5"}])");
}

TEST_F(NotificationAcknowledgementTest, AServerRefusalIsLoggedAndAnsweredAsForbidden)
{
    // One scripted refusal is enough for both notifications of the loop, since the script keeps
    // answering once it is the last one left.
    ServerRefuses("no such message", 500);
    const SharedNotification message = Module()->Make("message", "m-9");
    const SharedNotification extra = Module()->Make("extra", "m-10");
    Module()->store.AddMessageNotification(message);
    Module()->store.AddMessageExtra(extra);

    for (const SharedNotification& notification : {message, extra}) {
        // Taken anew for each notification, so that each refusal is shown to write one line of its
        // own.
        const size_t logBefore = host_.LogLines().size();
        ExpectRefused(Acknowledge(notification->id), notification->id);
        EXPECT_FALSE(notification->acknowledgedByPlayer);
        const std::vector<TavHost::LogLine> log = LogSince(logBefore);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].level, static_cast<int32_t>(ERROR));
        // The log keeps what the 403 reply leaves out: the message id, the server's status 500 and
        // its text, wrapped in the error the invoke call produces.
        EXPECT_EQ(log[0].text, "Failed to acknowledge leagues notification '" + notification->msgId +
                                   "': 500 - Error response for POST /yev-login/v1/session/invoke: no such message");
    }
    EXPECT_EQ(gateway_.LcdsCalls().size(), 2u);
}

TEST_F(NotificationAcknowledgementTest, AnAcknowledgementTheServerRefusedSucceedsOnceTheServerAccepts)
{
    TavHost::LcdsScript refusal;
    refusal.error = "busy";
    refusal.status = 503;
    // The scripts are used up in order, so the first call gets 503 and the second is accepted. The
    // refusal must leave the notification visible and unmarked, or the second attempt would not
    // find it or would prove nothing.
    server_.ScriptLcds(kAcknowledgeKey, {refusal, TavHost::LcdsScript{}});
    const SharedNotification message = Module()->Make("message", "m-2");
    Module()->store.AddMessageNotification(message);

    ExpectRefused(Acknowledge(message->id), message->id);
    EXPECT_FALSE(message->acknowledgedByPlayer);
    ExpectAccepted(Acknowledge(message->id));
    EXPECT_TRUE(message->acknowledgedByPlayer);
}

TEST_F(NotificationAcknowledgementTest, TheLoginPacketSourceCanAcknowledgeAMessageDirectly)
{
    ServerAccepts();
    // This function works without the store: it takes the account and the message id directly and
    // tells the outcome by its return value. The account is 77 and not kAccountId, so the check
    // below shows that the argument is the one sent.
    EXPECT_TRUE(Client::Leagues::AcknowledgeLeaguesNotification(77, "m-auto", *Module()));
    // A new script takes the place of the accepting one, so the same call now fails.
    ServerRefuses("gone", 404);
    EXPECT_FALSE(Client::Leagues::AcknowledgeLeaguesNotification(77, "m-auto", *Module()));

    // The refused call was recorded too, as the gateway notes each request whatever the answer.
    ASSERT_EQ(gateway_.LcdsCalls().size(), 2u);
    EXPECT_EQ(
        TavHost::NativeToJson(gateway_.LcdsCalls()[0].arguments.Native()),
        std::string(R"([{"__class":")") + kResponseClass + R"(","accountId":77,"command":"ack","msgId":"m-auto"}])");
}

// ---------------------------------------------------------------------------------------------
// Callbacks during the server call

// No gateway: the invoke path is answered by a route of the test's own, which first lets the
// plugin rebuild its store through one of its endpoints, as a callback during the wait would.
class AcknowledgementDuringRebuildTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler stands in for the server and runs while the plugin's acknowledgement is
        // still waiting for its reply. It must rebuild before it answers, or the lists would
        // change only after the acknowledgement had finished.
        host_.AddRoute(kHttpMethodPost, TavHost::kLcdsInvokePath, TavHost::RouteMatch::Exact,
                       [this](const TavHost::HostCall&) {
                           ++invokes_;
                           // A nested call into the same plugin: the outer acknowledgement has
                           // already found its notification and is suspended while this endpoint
                           // changes the lists it was found in.
                           const TavHost::HostResponse rebuilt = session_.CallEndpoint(kHttpMethodPost, kRebuildPath);
                           EXPECT_TRUE(rebuilt.Succeeded()) << *rebuilt.error;
                           // Read at each call, so a test can switch between refusing and
                           // accepting without setting the route up again.
                           if (refuse_) return TavHost::HostAnswer::Error("refused", 500);
                           return TavHost::HostAnswer::Value(TavHost::HostValue::Structure({
                               {"typeName", TavHost::HostValue::String("")},
                               {"body", TavHost::HostValue()},
                           }));
                       });
        ASSERT_NO_FATAL_FAILURE(LoadAndStart(session_));
    }

    void TearDown() override
    {
        EXPECT_EQ(host_.OutstandingReplies(), 0u);
        session_.Shutdown();
        EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
    }

    TavHost::HostResponse Acknowledge(uint64_t id)
    {
        return session_.CallEndpoint(kHttpMethodPost, AcknowledgePath(id));
    }

    TavHost::PluginHost host_;
    TavHost::PluginSession session_{host_, &LoadModuleForTesting<AcknowledgingModule>, "tav-be-acks"};
    int invokes_ = 0;
    bool refuse_ = false;
};

TEST_F(AcknowledgementDuringRebuildTest, ANotificationDroppedByTheRebuildIsStillMarkedAndThenFreed)
{
    struct Case {
        const char* list;
        bool refused;
    };
    // The two lists that a rebuild replaces, each with an accepting and a refusing server.
    // Messages and extras are only appended to by a rebuild, so they cannot be dropped this way
    // and have their own test below.
    const Case cases[] = {{"system", false}, {"position", false}, {"system", true}, {"position", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.refused ? " refused" : " accepted"));
        refuse_ = c.refused;
        LeagueNotificationStore& store = Module()->store;
        std::weak_ptr<Client::Leagues::Api::LeagueNotificationResource> watched;
        uint64_t id = 0;
        {
            // Held by the list alone, as rebuilt lists hold theirs.
            const SharedNotification notification = Module()->Make("server-made", "m-dropped");
            // A weak pointer observes the notification without keeping it alive, so that the check
            // after the call can tell whether the last owner has let go.
            watched = notification;
            id = notification->id;
            // The notification sits at index 1, behind a neighbour. The rebuilt list has three
            // entries, so index 1 exists there too, and a mark written back by position would land
            // on a rebuilt entry and be caught below.
            std::vector<SharedNotification> list{Module()->Make("neighbour", ""), notification};
            if (std::string(c.list) == "system") {
                // The list is moved, so the local vector holds no further references. When the
                // block ends, the store is the only owner left.
                store.ReplaceSystemNotifications(std::move(list));
            } else {
                store.ReplacePositionNotifications(std::move(list));
            }
        }
        const int rebuildsBefore = Module()->rebuilds;

        const TavHost::HostResponse response = Acknowledge(id);

        // One more rebuild means that the server was asked exactly once and that the store really
        // changed during that call.
        EXPECT_EQ(Module()->rebuilds, rebuildsBefore + 1);
        EXPECT_EQ(response.Succeeded(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(response.status, 403u);
        }
        // The rebuild dropped it; the acknowledgement's own reference was the last one.
        EXPECT_TRUE(watched.expired());
        // The acknowledged id must be gone and none of the new entries may carry the mark: it
        // belongs to the dropped notification, not to whatever took its place.
        for (const Client::Leagues::Api::LeagueNotificationResource& listed : store.GetNotificationList()) {
            EXPECT_NE(listed.id, id);
            EXPECT_FALSE(listed.acknowledgedByPlayer) << listed.type;
        }
    }
}

TEST_F(AcknowledgementDuringRebuildTest, AMessageOrExtraStaysMarkedWhileItsContainerGrows)
{
    LeagueNotificationStore& store = Module()->store;
    const SharedNotification message = Module()->Make("message", "m-1");
    const SharedNotification extra = Module()->Make("extra", "m-2");
    store.AddMessageNotification(message);
    store.AddMessageExtra(extra);

    // Each pass causes a full rebuild, so the extra is acknowledged after its container has
    // already grown once and while it grows again.
    for (const SharedNotification& notification : {message, extra}) {
        const TavHost::HostResponse response = Acknowledge(notification->id);
        ASSERT_TRUE(response.Succeeded()) << *response.error;
        EXPECT_TRUE(notification->acknowledgedByPlayer) << notification->type;
    }

    EXPECT_EQ(invokes_, 2);
    // The store still holds both, marked, among everything the rebuilds added.
    EXPECT_EQ(store.FindMessageNotification(message->id), message);
    // Extras keep the order they were added in, so the first one is still at the front after two
    // rebuilds.
    EXPECT_EQ(store.GetMessageExtras().front(), extra);
    // The test's own entry plus 200 for each of two rebuilds: 1 + 2 * 200 = 401. The same holds
    // for the extras.
    EXPECT_EQ(store.GetMessageNotifications().size(), 401u);
    EXPECT_EQ(store.GetMessageExtras().size(), 401u);
    size_t marked = 0;
    for (const Client::Leagues::Api::LeagueNotificationResource& listed : store.GetNotificationList()) {
        marked += listed.acknowledgedByPlayer ? 1 : 0;
    }
    // Only the two acknowledged notifications are marked, so no mark ended up on an entry that a
    // rebuild added.
    EXPECT_EQ(marked, 2u);
}

}  // namespace
}  // namespace Vorn::Testing

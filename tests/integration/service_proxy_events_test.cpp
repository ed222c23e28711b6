// The real plugin's side of the server gateway's events, before any leagues call uses them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/login_gateway.h"
#include "plugin_fixture.h"

namespace {

using ServiceProxyEventsTest = PluginFixture;

// Looks at the subscriptions from both ends: what the host recorded at the start, and what is left
// once the session has shut down.
TEST_F(ServiceProxyEventsTest, StartSubscribesToTheThreeGatewayEventsAndShutdownWithdrawsThem)
{
    LoadAndStart();

    std::vector<std::string> gatewayEvents;
    for (const TavHost::SubscribeRecord& subscribe : host_.Subscribes()) {
        // Finding the prefix at position 0 keeps the gateway's events and skips the plugin's other
        // subscriptions.
        if (subscribe.eventName.rfind("OnServiceProxy", 0) == 0) {
            EXPECT_EQ(subscribe.flag, 1u);
            gatewayEvents.push_back(subscribe.eventName);
        }
    }
    // ElementsAre fixes the order and the number as well as the names.
    EXPECT_THAT(gatewayEvents,
                testing::ElementsAre("OnServiceProxyUuidEvent", "OnServiceProxyMethodEvent", "OnServiceProxyAsyncEvent"));

    ASSERT_TRUE(session_->Shutdown());
    EXPECT_TRUE(session_->LeftoverSubscriptions().empty());
}

// Posts two messages that nobody waits for and expects one log line between them.
TEST_F(ServiceProxyEventsTest, ServerMessagesWithoutAHandlerAreLoggedAsErrors)
{
    LoadAndStart();
    TavHost::GameServer server;
    TavHost::LoginGateway gateway(host_, server);
    // Counted after the start, so start-up lines do not matter.
    const size_t before = host_.LogLines().size();

    // The event names a service and a method for which no handler is registered; both must appear
    // in the log line.
    gateway.PostAsyncEvent(session_->Handle(), {"", "leagues", "onLeagueUpdated", "{}", "200", ""});
    // An answer nobody asked for is kept quietly for a request that may still come.
    gateway.PostUuidEvent(session_->Handle(), {"unrequested", "leagues", "getAllMyLeagues", "{}", "200", ""});
    host_.RunUntilIdle();

    // Exactly one line for two posts proves that the unrequested answer was not logged.
    ASSERT_EQ(host_.LogLines().size(), before + 1);
    // Level 2 is the level of errors.
    EXPECT_EQ(host_.LogLines().back().level, 2);
    EXPECT_EQ(host_.LogLines().back().text,
              session_->ShortName() +
                  ": Could not find registered handler for async service proxy event leagues.onLeagueUpdated");
    EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
}

}  // namespace

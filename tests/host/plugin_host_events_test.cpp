// Events through the simulated host: deferred delivery in rounds, deep copies of what the
// sender frees, subscriptions keyed by (name, handle), and the order of work across rounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_plugin.h"
#include "host/host_value.h"
#include "host/plugin_host.h"

namespace TavHost {
namespace {

using Testing::EventAction;
using Testing::EventLog;
using Testing::FakePlugin;
using Testing::RecordEvent;
using Testing::RunEventAction;

// Checks how the simulated host queues and delivers events, using two fake plugins attached to one
// host. A typical test subscribes a callback, sends an event, runs rounds, and then compares what
// the callbacks recorded with the host's own records of sends, subscribes and errors. Sending only
// queues work, so nothing arrives until a round runs. The callbacks append to one shared trace,
// which makes the order between plugins, tasks and nested yields visible. The free-standing tests
// at the end cover the limits on endless rounds and idle yields.
class HostEventsTest : public ::testing::Test {
protected:
    // Must stay above the plugins: they are constructed from it, and reverse destruction order
    // keeps it alive until both are gone.
    PluginHost host;
    FakePlugin sender{host, "sender"};
    FakePlugin receiver{host, "receiver"};
    std::vector<std::string> trace;
    // Holds a pointer to trace, where each delivery shows up as label and event name, for example
    // "receiver:A".
    EventLog log{"receiver", {}, &trace};
};

TEST_F(HostEventsTest, SendEventDeliversInTheNextRoundNotDuringTheCall)
{
    receiver.Subscribe("OnThing", &RecordEvent, &log);
    const HostValue value = HostValue::String("payload");

    sender.SendEvent("OnThing", value.Native(), 7);

    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(host.HasPendingWork());
    EXPECT_TRUE(host.RunRound());
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].name, "OnThing");
    EXPECT_EQ(log.events[0].valueJson, "\"payload\"");
    EXPECT_EQ(log.events[0].flags, 7u);
    EXPECT_FALSE(host.HasPendingWork());
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(HostEventsTest, DeliveryCarriesTheContextGivenAtSubscribe)
{
    const void* seen = nullptr;
    // The action is registered as its own context, so the pointer seen in the event has to be the
    // address of action.
    EventAction action{[&](const Vorn::HostEvent* event) { seen = event->context; }};
    receiver.Subscribe("OnThing", &RunEventAction, &action);
    sender.SendEvent("OnThing", HostValue().Native());
    host.RunUntilIdle();
    EXPECT_EQ(seen, &action);
}

TEST_F(HostEventsTest, KeepsDeepCopiesOfWhatTheSenderFreesRightAfter)
{
    receiver.Subscribe("OnResource", &RecordEvent, &log);
    {
        // The sender's own buffers, freed as soon as SendEvent returns.
        std::string name = "OnResource";
        HostValue value =
            HostValue::Structure({{"uri", HostValue::String("/a/b")},
                                  {"data", HostValue::Collection({HostValue::Unsigned(1), HostValue::Bool(true)})}});
        sender.SendEvent(name.c_str(), value.Native());
        // Overwriting the characters before the string dies makes a kept pointer show up as wrong
        // text; freed memory alone might still hold the old name. The value dies at the end of
        // this block, so the round below can only work from the host's copies.
        std::memset(name.data(), 'x', name.size());
    }
    host.RunUntilIdle();

    ASSERT_EQ(host.SentEvents().size(), 1u);
    EXPECT_EQ(host.SentEvents()[0].name, "OnResource");
    EXPECT_EQ(NativeToJson(host.SentEvents()[0].value.Native()), R"({"uri":"/a/b","data":[1,true]})");
    EXPECT_EQ(host.SentEvents()[0].pluginHandle, sender.Handle());
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].name, "OnResource");
    EXPECT_EQ(log.events[0].valueJson, R"({"uri":"/a/b","data":[1,true]})");
}

TEST_F(HostEventsTest, RepeatedSubscribeReplacesTheEarlierOne)
{
    EventLog first{"first", {}, &trace};
    EventLog second{"second", {}, &trace};
    receiver.Subscribe("OnThing", &RecordEvent, &first, 0);
    // Same name and same plugin, so this takes the place of the first entry even though the flag
    // differs. Subscribes() keeps both calls as history, while SubscriptionCount() counts only
    // what is still in force: 2 calls, 1 subscription.
    receiver.Subscribe("OnThing", &RecordEvent, &second, 1);

    sender.SendEvent("OnThing", HostValue().Native());
    host.RunUntilIdle();

    EXPECT_EQ(trace, (std::vector<std::string>{"second:OnThing"}));
    ASSERT_EQ(host.Subscribes().size(), 2u);
    EXPECT_FALSE(host.Subscribes()[0].replaced);
    EXPECT_TRUE(host.Subscribes()[1].replaced);
    EXPECT_EQ(host.Subscribes()[0].flag, 0u);
    EXPECT_EQ(host.Subscribes()[1].flag, 1u);
    EXPECT_EQ(host.SubscriptionCount(), 1u);
}

TEST_F(HostEventsTest, SameNameFromTwoPluginsIsTwoSubscriptions)
{
    EventLog other{"sender", {}, &trace};
    receiver.Subscribe("OnThing", &RecordEvent, &log);
    // The name matches the receiver's subscription but the handle does not, so neither replaces
    // the other. The sender also receives the event it sent itself.
    sender.Subscribe("OnThing", &RecordEvent, &other);
    sender.SendEvent("OnThing", HostValue().Native());
    host.RunUntilIdle();
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(other.events.size(), 1u);
}

TEST_F(HostEventsTest, UnsubscribeStopsDeliveryOfEventsAlreadyQueued)
{
    receiver.Subscribe("OnThing", &RecordEvent, &log);
    sender.SendEvent("OnThing", HostValue().Native());
    // The event is already queued here, so the test holds only if subscribers are looked up at
    // delivery and not when the event is sent.
    receiver.Unsubscribe("OnThing");
    // This name was never subscribed; the call is still recorded, with found set to false.
    receiver.Unsubscribe("OnOther");
    host.RunUntilIdle();

    EXPECT_TRUE(log.events.empty());
    ASSERT_EQ(host.Unsubscribes().size(), 2u);
    EXPECT_TRUE(host.Unsubscribes()[0].found);
    EXPECT_FALSE(host.Unsubscribes()[1].found);
}

TEST_F(HostEventsTest, CallbackThatUnsubscribesAnotherPreventsItsDelivery)
{
    // Both subscribe the same name; whichever runs first withdraws the other.
    EventAction withdraw{[&](const Vorn::HostEvent*) {
        trace.push_back("withdraw");
        // The running callback removes its own subscription as well as the other one. Delivery
        // therefore has to survive losing the entry it is working on, and must check that the next
        // subscriber still exists before calling it.
        sender.Unsubscribe("OnThing");
        receiver.Unsubscribe("OnThing");
    }};
    sender.Subscribe("OnThing", &RunEventAction, &withdraw);
    receiver.Subscribe("OnThing", &RunEventAction, &withdraw);
    sender.SendEvent("OnThing", HostValue().Native());
    host.RunUntilIdle();
    EXPECT_EQ(trace, (std::vector<std::string>{"withdraw"}));
}

TEST_F(HostEventsTest, MalformedValueIsReportedAndNotDelivered)
{
    receiver.Subscribe("OnThing", &RecordEvent, &log);
    Vorn::NativeValue broken{};
    // The host does not know this kind, so it cannot copy or deliver the value. It records one
    // error that names the kind, and the subscriber is never called.
    broken.kind.Set(11);
    sender.SendEvent("OnThing", broken);
    host.RunUntilIdle();
    EXPECT_TRUE(log.events.empty());
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("unknown kind 11"), std::string::npos);
}

TEST_F(HostEventsTest, WorkQueuedDuringARoundWaitsForTheNextRound)
{
    EventAction relay{[&](const Vorn::HostEvent* event) {
        trace.push_back(std::string("got ") + event->name);
        // Sent while a round is running, so it belongs to the next one. If a round kept going
        // until the queue was empty, both entries would already be in trace after the first
        // RunRound.
        if (std::string(event->name) == "First") receiver.SendEvent("Second", HostValue().Native());
    }};
    receiver.Subscribe("First", &RunEventAction, &relay);
    receiver.Subscribe("Second", &RunEventAction, &relay);
    sender.SendEvent("First", HostValue().Native());

    host.RunRound();
    EXPECT_EQ(trace, (std::vector<std::string>{"got First"}));
    host.RunRound();
    EXPECT_EQ(trace, (std::vector<std::string>{"got First", "got Second"}));
}

TEST_F(HostEventsTest, EventsAndTasksRunInTheOrderTheyWereQueued)
{
    receiver.Subscribe("A", &RecordEvent, &log);
    receiver.Subscribe("C", &RecordEvent, &log);
    sender.SendEvent("A", HostValue().Native());
    host.PostTask([&] { trace.push_back("task B"); });
    host.PostEvent("C", HostValue::Signed(-3));
    // One round handles all three, because plugin events, tasks and host events share one order.
    // The log sees only the two events, so index 1 below is "C", not the task.
    host.RunRound();
    EXPECT_EQ(trace, (std::vector<std::string>{"receiver:A", "task B", "receiver:C"}));
    EXPECT_EQ(log.events[1].valueJson, "-3");
}

TEST_F(HostEventsTest, YieldInsideACallbackRunsOlderWorkFirst)
{
    EventAction yielding{[&](const Vorn::HostEvent*) {
        trace.push_back("A begins");
        // Runs the work still waiting behind this callback before returning. B was queued after A
        // in the same round, so it completes between the two trace entries, and nothing is left
        // when RunRound returns.
        receiver.Yield();
        trace.push_back("A ends");
    }};
    EventLog later{"later", {}, &trace};
    receiver.Subscribe("A", &RunEventAction, &yielding);
    receiver.Subscribe("B", &RecordEvent, &later);
    sender.SendEvent("A", HostValue().Native());
    sender.SendEvent("B", HostValue().Native());

    host.RunRound();
    EXPECT_EQ(trace, (std::vector<std::string>{"A begins", "later:B", "A ends"}));
    EXPECT_EQ(host.YieldCount(), 1u);
    EXPECT_FALSE(host.HasPendingWork());
}

TEST_F(HostEventsTest, DeliverEventCallsSubscribersAtOnce)
{
    receiver.Subscribe("Now", &RecordEvent, &log);
    // No round is run here: unlike PostEvent, this calls the subscribers before it returns.
    host.DeliverEvent("Now", HostValue::Float(1.5));
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].valueJson, "1.5");
}

TEST(HostRoundsTest, RunUntilIdleGivesUpOnWorkThatNeverEnds)
{
    HostOptions options;
    options.maxRoundsUntilIdle = 50;
    PluginHost host(options);
    // Captures itself by reference and posts itself again on each run, so every round leaves one
    // task behind and the host never becomes idle. After 50 rounds RunUntilIdle returns false and
    // records an error with that number.
    std::function<void()> again = [&] { host.PostTask(again); };
    host.PostTask(again);
    EXPECT_FALSE(host.RunUntilIdle());
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("50 rounds"), std::string::npos);
}

TEST(HostRoundsDeathTest, YieldingForeverWithNothingToRunEndsTheProcess)
{
    HostOptions options;
    options.maxIdleYields = 20;
    PluginHost host(options);
    FakePlugin plugin(host);
    // The statement runs in a child process, and the loop has no exit of its own, so only the host
    // can end it. The expected text is a regular expression, hence the escaped parentheses; it
    // includes the label of the open wait.
    EXPECT_DEATH(
        {
            plugin.BeginWait("Wait: future<answer>");
            for (;;) plugin.Yield();
        },
        "yielded 20 times in a row with nothing left to run \\('Wait: future<answer>'\\)");
}

TEST(HostRoundsTest, AnIdleYieldHandlerThatQueuesWorkEndsTheIdleRun)
{
    HostOptions options;
    options.maxIdleYields = 3;
    PluginHost host(options);
    FakePlugin plugin(host);
    std::vector<size_t> seen;
    int ran = 0;
    // Work on every second idle yield: the count starts again after it, and the bound is never met.
    host.SetIdleYieldHandler([&](size_t idle) {
        seen.push_back(idle);
        if (idle < 2) return false;
        host.PostTask([&] { ++ran; });
        return true;
    });
    // Each cycle takes three yields: idle 1 is declined, idle 2 queues a task, and the third yield
    // runs that task without calling the handler. Nine yields make three cycles, so six handler
    // calls and three runs.
    for (int i = 0; i < 9; ++i) plugin.Yield();
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(ran, 3);
}

TEST(HostRoundsTest, YieldsThatFindWorkAreNotCountedAsIdle)
{
    HostOptions options;
    options.maxIdleYields = 3;
    PluginHost host(options);
    FakePlugin plugin(host);
    int ran = 0;
    // Ten of the twenty yields find nothing to do, well over the limit of 3. The loop finishes
    // only because a yield that runs a task resets the count.
    for (int i = 0; i < 10; ++i) {
        host.PostTask([&] { ++ran; });
        plugin.Yield();
        plugin.Yield();  // idle: one in a row each time
    }
    EXPECT_EQ(ran, 10);
}

}  // namespace
}  // namespace TavHost

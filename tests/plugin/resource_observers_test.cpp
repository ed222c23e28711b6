/*
 * Drives an AppModule against a fake host table to check how resource events are subscribed,
 * delivered, read for the first time and published. Observing a path subscribes to an event name
 * that several paths can share, and then reads the resource unless the path is a pattern. Events
 * delivered by the fake host pass through the module's handlers to the matching observers, which
 * append to one list that the tests compare. The module has to be initialised and then started
 * before the host is called; the last two tests cover the states before starting and at shutdown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "binding/native_value.h"
#include "binding/native_value_conversion.h"
#include "plugin/app_module.h"
#include "plugin/event_handlers.h"
#include "plugin/fake_host_table.h"
#include "plugin/host_types.h"
#include "plugin/json_api_event.h"
#include "plugin/resource_observers.h"

namespace Vorn {
namespace {

using testing::ElementsAre;

// The event name joins the first three path segments with underscores.
// "/yev-leagues/v1/summoner-leagues/1" and ".../2" lose their last segment and so share this name.
constexpr char kSessionName[] = "OnJsonApiEvent_yev-leagues_v1_summoner-leagues";

BindingProperty TextValue(const char* text)
{
    BindingProperty value;
    value.SetString(text);
    return value;
}

// A record the typed observers convert to: a structure with a "typeName" text.
BindingProperty RecordValue(const char* typeName)
{
    BindingProperty value;
    value.SetStructure();
    value["typeName"].SetString(typeName);
    return value;
}

// GetString gives null for a value that is not text. The marker makes such a value show up as a
// mismatch instead of a null dereference.
std::string TextOf(const BindingProperty& value)
{
    const std::string* text = value.GetString();
    return text != nullptr ? *text : "<not a text>";
}

class ResourceEventsTest : public testing::Test {
protected:
    // Initialises and starts the module with a record of major version 18, then sets up the fake
    // host's answer to reads. The answer looks at the members on each request, so a test can
    // change them between reads.
    void SetUp() override
    {
        PluginInitRecord record{};
        record.major = 18;
        module_.Initialize(&record, "yev-leagues");
        module_.Start(&host_.api);
        // What Start subscribes is checked through the simulated host; these tests watch the rest.
        host_.calls.clear();
        // Reads succeed with the value in `served_` unless `readError_` is set.
        host_.onRequest = [this](HostReply* reply, const HostRequest*) {
            // Runs before the reply is filled in, which lets a test deliver events while the read
            // is still under way.
            if (onRead_) {
                onRead_();
            }
            if (readError_ != nullptr) {
                reply->result.error.Set(const_cast<char*>(readError_));  // borrowed: no release frees it
                return;
            }
            NativeValue native{};
            ASSERT_TRUE(ValueToNative(nullptr, &native, served_, module_.GetTypeRegistry()));
            // The native value now belongs to the reply, and the release function set next frees
            // it. The unary plus there turns the captureless lambda into a plain function pointer.
            reply->result.value = native;
            reply->release.Set(+[](HostReply* r) { FreeNativeValue(&r->result.value); });
        };
    }

    // Delivers a resource event as the host sends it: a structure value with the type by name.
    bool DeliverResource(const std::string& name, const std::string& uri, PluginResourceEventType type,
                         const BindingProperty& data)
    {
        const PluginResourceEvent event{uri, type, data};
        BindingResult converted;
        ToBindingProperty(converted, event, module_.GetTypeRegistry());
        EXPECT_TRUE(converted.IsOk());
        return DeliverValue(name, converted.GetValue());
    }

    // The native value is freed as soon as Deliver returns, so whatever a handler wants to keep
    // must have been copied by then.
    bool DeliverValue(const std::string& name, const BindingProperty& value)
    {
        NativeValue native{};
        EXPECT_TRUE(ValueToNative(nullptr, &native, value, module_.GetTypeRegistry()));
        const bool delivered = host_.Deliver(name, native);
        FreeNativeValue(&native);
        return delivered;
    }

    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : host_.calls) {
            // True just for a match at position 0, so the prefix "Subscribe" does not pick up
            // "Unsubscribe" calls.
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    // Observes raw values, recording "<uri> <type> <text of data>".
    void ObserveRaw(const std::string& uri, const std::string& tag)
    {
        // The number recorded is the event type: 0 for Create, 1 for Update, 2 for Delete. For a
        // path without a pattern the first read happens inside this call, so a "0" line may be
        // recorded before it returns.
        module_.ObserveResource<BindingProperty>(uri, [this, tag](const ResourceEvent<BindingProperty>& event) {
            seen_.push_back(tag + " " + event.uri + " " + std::to_string(static_cast<int>(event.eventType)) + " " +
                            TextOf(event.data));
        });
    }

    // Declared before the module, which was started with a pointer to its table, so the table
    // outlives the module.
    FakeHost host_;
    AppModule module_;
    // What reads return. Changing it affects later reads and not values already delivered.
    BindingProperty served_ = TextValue("first");
    const char* readError_ = nullptr;
    std::function<void()> onRead_;
    std::vector<std::string> seen_;
};

// Subscriptions are counted per event name. The host hears of the step from 0 to 1 and of the step
// back from 1 to 0; the second path moves the count to 2 without a host call, though each path is
// still read.
TEST_F(ResourceEventsTest, PathsSharingAnEventNameSubscribeOnce)
{
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "one");
    ObserveRaw("/yev-leagues/v1/summoner-leagues/2", "two");

    EXPECT_THAT(CallsStartingWith("Subscribe"), ElementsAre(std::string("Subscribe ") + kSessionName + " 77 0"));
    EXPECT_EQ(module_.GetSubscriptionCount(kSessionName), 2u);
    EXPECT_THAT(CallsStartingWith("Request"), ElementsAre("Request /yev-leagues/v1/summoner-leagues/1",
                                                          "Request /yev-leagues/v1/summoner-leagues/2"));

    module_.Unsubscribe("/yev-leagues/v1/summoner-leagues/1");
    // One path is left, so the count is 1 and the handler must stay in place.
    EXPECT_TRUE(CallsStartingWith("Unsubscribe").empty());
    EXPECT_NE(module_.FindEventHandler(kSessionName), nullptr);

    module_.Unsubscribe("/yev-leagues/v1/summoner-leagues/2");
    EXPECT_THAT(CallsStartingWith("Unsubscribe"), ElementsAre(std::string("Unsubscribe ") + kSessionName + " 77"));
    EXPECT_EQ(module_.FindEventHandler(kSessionName), nullptr);
    EXPECT_EQ(module_.GetSubscriptionCount(kSessionName), 0u);

    // A further Unsubscribe at 0 changes nothing.
    module_.Unsubscribe("/yev-leagues/v1/summoner-leagues/2");
    EXPECT_EQ(CallsStartingWith("Unsubscribe").size(), 1u);
}

// The count must not fall below 0. If the stray Unsubscribe had left it at -1, the Subscribe that
// follows would not give the expected count of 1.
TEST_F(ResourceEventsTest, UnsubscribeOfAnUnknownPathMakesNoHostCall)
{
    module_.Unsubscribe("/yev-gameflow/v1/session");
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(module_.GetSubscriptionCount("OnJsonApiEvent_yev-gameflow_v1_session"), 0u);

    module_.Subscribe("/yev-gameflow/v1/session");
    EXPECT_THAT(CallsStartingWith("Subscribe"), ElementsAre("Subscribe OnJsonApiEvent_yev-gameflow_v1_session 77 0"));
    EXPECT_EQ(module_.GetSubscriptionCount("OnJsonApiEvent_yev-gameflow_v1_session"), 1u);
}

TEST_F(ResourceEventsTest, FirstReadArrivesAsCreateAfterEventsDuringTheRead)
{
    // The event is delivered from within the first read and still reaches the observer, so the
    // subscription has to be in place before the read. Reading first would lose changes made in
    // between.
    onRead_ = [this] {
        onRead_ = nullptr;
        DeliverResource(kSessionName, "/yev-leagues/v1/summoner-leagues/1", PluginResourceEventType::Update,
                        TextValue("during"));
    };
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "one");
    // The read's own value comes last, as a Create, even though it follows an Update.
    EXPECT_THAT(seen_, ElementsAre("one /yev-leagues/v1/summoner-leagues/1 1 during",
                                   "one /yev-leagues/v1/summoner-leagues/1 0 first"));
}

// A failed read is not reported to the observer in any form. The subscription made before it
// stays, so the next event arrives as usual.
TEST_F(ResourceEventsTest, FailedFirstReadIsDroppedAndTheObservationStays)
{
    readError_ = "not found";
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "one");
    EXPECT_TRUE(seen_.empty());

    EXPECT_TRUE(DeliverResource(kSessionName, "/yev-leagues/v1/summoner-leagues/1", PluginResourceEventType::Update,
                                TextValue("later")));
    EXPECT_THAT(seen_, ElementsAre("one /yev-leagues/v1/summoner-leagues/1 1 later"));
}

TEST_F(ResourceEventsTest, EventReachesOnlyTheObserverOfItsPathWithTheUriAsItCame)
{
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "one");
    ObserveRaw("/yev-leagues/v1/summoner-leagues/2", "two");
    seen_.clear();

    // The URI comes without its leading slash and still finds the observer registered with one.
    // The observer is given the URI unchanged, not the form used for the lookup.
    DeliverResource(kSessionName, "yev-leagues/v1/summoner-leagues/2", PluginResourceEventType::Update,
                    TextValue("changed"));
    EXPECT_THAT(seen_, ElementsAre("two yev-leagues/v1/summoner-leagues/2 1 changed"));
}

// The lookup uses the form with a leading slash, which a path registered without one does not
// equal. The first read works because it does not depend on that lookup, but later events pass
// this observer by.
TEST_F(ResourceEventsTest, ObserverWithoutLeadingSlashOnlyGetsItsFirstRead)
{
    ObserveRaw("yev-leagues/v1/summoner-leagues/1", "bare");
    EXPECT_THAT(seen_, ElementsAre("bare yev-leagues/v1/summoner-leagues/1 0 first"));

    DeliverResource(kSessionName, "yev-leagues/v1/summoner-leagues/1", PluginResourceEventType::Update,
                    TextValue("changed"));
    EXPECT_EQ(seen_.size(), 1u);
}

// The exact observer is called before the patterns. The order among the patterns is not fixed, so
// the last two entries are compared in any order. The pattern ending in "/2" checks that the part
// after a star has to match too.
TEST_F(ResourceEventsTest, ExactObserverComesFirstThenMatchingPatterns)
{
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "exact");
    ObserveRaw("/yev-leagues/v1/summoner-leagues/*", "star");
    ObserveRaw("/yev-leagues/v1/*/1", "middle");
    ObserveRaw("/yev-leagues/v1/*/2", "other");
    // Patterns are not read at once.
    EXPECT_THAT(seen_, ElementsAre("exact /yev-leagues/v1/summoner-leagues/1 0 first"));
    seen_.clear();

    DeliverResource(kSessionName, "/yev-leagues/v1/summoner-leagues/1", PluginResourceEventType::Update,
                    TextValue("changed"));
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0], "exact /yev-leagues/v1/summoner-leagues/1 1 changed");
    EXPECT_THAT(std::vector<std::string>(seen_.begin() + 1, seen_.end()),
                testing::UnorderedElementsAre("star /yev-leagues/v1/summoner-leagues/1 1 changed",
                                              "middle /yev-leagues/v1/summoner-leagues/1 1 changed"));
}

TEST_F(ResourceEventsTest, ObservingAPathTwiceReplacesTheObserverAndReadsAgain)
{
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "old");
    served_ = TextValue("second");
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "new");
    EXPECT_THAT(seen_, ElementsAre("old /yev-leagues/v1/summoner-leagues/1 0 first",
                                   "new /yev-leagues/v1/summoner-leagues/1 0 second"));
    // The count rises with each observation, not with each distinct path: two observations of one
    // path give 2 although one observer is left. The host subscription is not repeated.
    EXPECT_EQ(module_.GetSubscriptionCount(kSessionName), 2u);
    EXPECT_EQ(CallsStartingWith("Subscribe").size(), 1u);

    seen_.clear();
    DeliverResource(kSessionName, "/yev-leagues/v1/summoner-leagues/1", PluginResourceEventType::Update,
                    TextValue("x"));
    EXPECT_THAT(seen_, ElementsAre("new /yev-leagues/v1/summoner-leagues/1 1 x"));
}

class TypedObserverTest : public ResourceEventsTest {
protected:
    void ObserveTyped(const std::string& uri)
    {
        // Records the event type and the typeName of the converted record, so a default record
        // shows up as "[]".
        module_.ObserveResource<PluginLcdsResponse>(uri, [this](const ResourceEvent<PluginLcdsResponse>& event) {
            seen_.push_back(std::to_string(static_cast<int>(event.eventType)) + " [" + event.data.typeName + "]");
        });
    }
};

TEST_F(TypedObserverTest, DataThatDoesNotConvertIsDroppedAndTheNextEventArrives)
{
    served_ = RecordValue("read");
    ObserveTyped("/yev-leagues/v1/summoner-leagues/1");
    const std::string uri = "/yev-leagues/v1/summoner-leagues/1";

    // Text can't become a record, so this event is dropped without calling the observer. The
    // record after it arrives, which shows that the drop affects that one event.
    DeliverResource(kSessionName, uri, PluginResourceEventType::Update, TextValue("not a record"));
    DeliverResource(kSessionName, uri, PluginResourceEventType::Update, RecordValue("good"));
    // A Delete carries no data to convert: the observer gets a default record.
    DeliverResource(kSessionName, uri, PluginResourceEventType::Delete, TextValue("not a record"));
    EXPECT_THAT(seen_, ElementsAre("0 [read]", "1 [good]", "2 []"));
}

TEST_F(TypedObserverTest, PayloadThatIsNotAResourceEventIsDropped)
{
    ObserveTyped("/yev-leagues/v1/summoner-leagues/1");
    seen_.clear();
    // Delivery counts as successful although the payload is useless: the handler was reached, and
    // it is the handler that drops the event.
    EXPECT_TRUE(DeliverValue(kSessionName, TextValue("not an event")));
    BindingProperty badType;
    badType.SetStructure();
    badType["uri"].SetString("/yev-leagues/v1/summoner-leagues/1");
    // The URI would find the observer, but no event type has this name, so the whole event is
    // dropped rather than passed on with a default type.
    badType["eventType"].SetString("Sideways");
    EXPECT_TRUE(DeliverValue(kSessionName, badType));
    EXPECT_TRUE(seen_.empty());
}

TEST_F(ResourceEventsTest, MalformedHostEventsAreDropped)
{
    ObserveRaw("/yev-leagues/v1/summoner-leagues/1", "one");
    seen_.clear();
    // Taken from the fake host so that the callback can be called directly with events that
    // Deliver would not build.
    const FakeHostSubscription subscription = host_.subscriptions.at(kSessionName);

    const PluginResourceEvent event{"/yev-leagues/v1/summoner-leagues/1", PluginResourceEventType::Update,
                                    TextValue("x")};
    BindingResult converted;
    ToBindingProperty(converted, event, module_.GetTypeRegistry());
    NativeValue native{};
    ASSERT_TRUE(ValueToNative(nullptr, &native, converted.GetValue(), module_.GetTypeRegistry()));

    // Each of these events has one thing wrong or unusual and shares the same native value, which
    // therefore has to live until the last callback returns.
    const HostEvent noName{nullptr, native, 0, subscription.context};
    const HostEvent noContext{kSessionName, native, 0, nullptr};
    const HostEvent unknownName{"OnJsonApiEvent_elsewhere", native, 0, subscription.context};
    const HostEvent flagged{kSessionName, native, 0xFFFFFFFFu, subscription.context};
    // A null event, a null name, a null context and a name without a handler must each return
    // quietly.
    subscription.callback(nullptr);
    subscription.callback(&noName);
    subscription.callback(&noContext);
    subscription.callback(&unknownName);
    EXPECT_TRUE(seen_.empty());
    // Flags don't change how an event is handled.
    subscription.callback(&flagged);
    EXPECT_THAT(seen_, ElementsAre("one /yev-leagues/v1/summoner-leagues/1 1 x"));
    FreeNativeValue(&native);
}

TEST_F(ResourceEventsTest, AThrowingObserverDoesNotStopTheOthers)
{
    // The observer throws on the first read as well. ObserveResource still returns normally, so an
    // exception is contained there and not just during event delivery.
    module_.ObserveResource<BindingProperty>("/yev-leagues/v1/summoner-leagues/1",
                                             [](const ResourceEvent<BindingProperty>&) {
                                                 throw std::runtime_error("observer failed");
                                             });
    ObserveRaw("/yev-leagues/v1/summoner-leagues/*", "star");
    DeliverResource(kSessionName, "/yev-leagues/v1/summoner-leagues/1", PluginResourceEventType::Update,
                    TextValue("x"));
    EXPECT_THAT(seen_, ElementsAre("star /yev-leagues/v1/summoner-leagues/1 1 x"));
}

TEST_F(ResourceEventsTest, ObserversMayReplaceThemselvesAndAddPatternsWhileCalled)
{
    const std::string uri = "/yev-leagues/v1/summoner-leagues/1";
    const std::string label(64, 'k');  // long enough to live on the heap inside the observer
    bool replaced = false;
    module_.ObserveResource<BindingProperty>(uri, [&, label](const ResourceEvent<BindingProperty>& event) {
        // Ignores the Create from its own first read, and any Update after the replacement, so the
        // changes below happen once.
        if (event.eventType != PluginResourceEventType::Update || replaced) {
            return;
        }
        replaced = true;
        // Replaces this very observer and grows the pattern table while the walk is under way.
        ObserveRaw(uri, "new");
        for (int i = 0; i < 64; ++i) {
            ObserveRaw("/yev-leagues/v1/summoner-leagues/*" + std::to_string(i), "late");
        }
        // Reads a capture after the observer was replaced. This works because the function being
        // called is kept alive until it returns, even though the table no longer holds it.
        seen_.push_back("old still holds " + std::to_string(label.size()));
    });
    ObserveRaw("/yev-leagues/v1/*/1", "pattern");
    seen_.clear();

    DeliverResource(kSessionName, uri, PluginResourceEventType::Update, TextValue("x"));
    // The new observer gets its first read at once but not the Update being delivered, which had
    // already gone to the old one. The pattern registered earlier is still reached, and none of
    // the late ones are.
    EXPECT_THAT(seen_, ElementsAre("new /yev-leagues/v1/summoner-leagues/1 0 first", "old still holds 64",
                                   "pattern /yev-leagues/v1/summoner-leagues/1 1 x"));
}

TEST_F(ResourceEventsTest, HandlerReplacedDuringItsOwnCallStaysAliveForTheCall)
{
    const std::string label(64, 'h');
    std::vector<std::string> calls;
    module_.AddEventHandler<PluginResourceEvent>(
        "OnJsonApiEvent_custom", [&, label](const PluginResourceEvent& event) {
            // Replaces the handler that is running. The event and the label are used after this,
            // so both the closure and its argument must survive until the call ends.
            module_.AddEventHandler<PluginResourceEvent>(
                "OnJsonApiEvent_custom", [&](const PluginResourceEvent&) { calls.push_back("replacement"); }, 0);
            calls.push_back(event.uri + " " + label.substr(0, 1));
        },
        0);
    // The first delivery runs the old handler to its end, and the second one finds the
    // replacement.
    DeliverResource("OnJsonApiEvent_custom", "/custom", PluginResourceEventType::Update, TextValue("x"));
    DeliverResource("OnJsonApiEvent_custom", "/custom", PluginResourceEventType::Update, TextValue("x"));
    EXPECT_THAT(calls, ElementsAre("/custom h", "replacement"));
    // The host is asked again on every call, replacing its entry.
    EXPECT_EQ(CallsStartingWith("Subscribe OnJsonApiEvent_custom").size(), 2u);
}

// An event goes out first under the name derived from its path and then under the general name, so
// listeners to either receive it. Both copies carry the same value, with the record nested under
// "data".
TEST_F(ResourceEventsTest, PublishedEventReachesTheHostUnderBothNames)
{
    const PluginLcdsResponse value{"record", TextValue("body")};
    module_.PublishJsonApiEvent(PluginResourceEventType::Update, "/yev-leagues/v1/summoner-leagues/7", value);

    ASSERT_EQ(host_.sentEvents.size(), 2u);
    EXPECT_EQ(host_.sentEvents[0].name, kSessionName);
    EXPECT_EQ(host_.sentEvents[1].name, "OnJsonApiEvent");
    for (const FakeHostSentEvent& sent : host_.sentEvents) {
        EXPECT_EQ(sent.flags, 0u);
        EXPECT_TRUE(sent.nullContext);
        EXPECT_EQ(TextOf(sent.value.Find("uri")), "/yev-leagues/v1/summoner-leagues/7");
        EXPECT_EQ(TextOf(sent.value.Find("eventType")), "Update");
        EXPECT_EQ(TextOf(sent.value.Find("data").Find("typeName")), "record");
        EXPECT_EQ(TextOf(sent.value.Find("data").Find("body")), "body");
    }
    EXPECT_EQ(host_.sentEvents[0].value, host_.sentEvents[1].value);
}

// A deletion takes the same two-name route as any other published event.
TEST_F(ResourceEventsTest, DeletedResourceIsSentAsDeleteTwice)
{
    module_.PublishResourceDeleted("/yev-leagues/v1/summoner-leagues/7");
    ASSERT_EQ(host_.sentEvents.size(), 2u);
    EXPECT_EQ(TextOf(host_.sentEvents[1].value.Find("eventType")), "Delete");
    EXPECT_EQ(TextOf(host_.sentEvents[1].value.Find("uri")), "/yev-leagues/v1/summoner-leagues/7");
}

TEST_F(ResourceEventsTest, EventWhoseOwnNameIsTheGivenNameIsSentOnce)
{
    // The path "/" has no segments to add, so its derived name is the bare "OnJsonApiEvent". That
    // equals the name given, and the second send is left out.
    const PluginResourceEvent event{"/", PluginResourceEventType::Create, TextValue("x")};
    const auto sent = module_.SendEvent("OnJsonApiEvent", event, 5);
    EXPECT_FALSE(sent.IsFailure());
    ASSERT_EQ(host_.sentEvents.size(), 1u);
    EXPECT_EQ(host_.sentEvents[0].name, "OnJsonApiEvent");
    // The flags are handed to the host as given.
    EXPECT_EQ(host_.sentEvents[0].flags, 5u);
}

// The module is initialised but not started, so it has no host table to call yet. The failure is
// returned with code 0 instead of being thrown.
TEST(ResourceEventsBeforeStart, SendEventFailsWithoutTouchingTheHost)
{
    AppModule module;
    PluginInitRecord record{};
    record.major = 18;
    module.Initialize(&record, "yev-leagues");
    const PluginResourceEvent event{"/yev-leagues/v1/summoner-leagues/7", PluginResourceEventType::Update,
                                    TextValue("x")};
    const auto sent = module.SendEvent("OnJsonApiEvent", event, 0);
    ASSERT_TRUE(sent.IsFailure());
    EXPECT_EQ(sent.GetFailure().GetCode(), 0);
    EXPECT_STREQ(sent.GetFailure().GetMessage(), "Event not sent: the plugin is not started");
    // Publishing ignores the failure.
    module.PublishResourceDeleted("/yev-leagues/v1/summoner-leagues/7");
}

TEST(ResourceEventsShutdown, UnsubscribesEveryNameWithAHandlerOnce)
{
    FakeHost host;
    // Created with new and not deleted here, because the module is handed to
    // PluginShutdownCallback.
    auto* module = new AppModule;
    PluginInitRecord record{};
    record.major = 18;
    module->Initialize(&record, "yev-leagues");
    module->Start(&host.api);
    // The first two paths share one event name and must give a single host call at shutdown. The
    // login path is given up again, so its name must not appear there at all.
    module->Subscribe("/yev-leagues/v1/summoner-leagues/1");
    module->Subscribe("/yev-leagues/v1/summoner-leagues/2");
    module->Subscribe("/yev-gameflow/v1/session");
    module->Subscribe("/yev-login/v1/session");
    module->Unsubscribe("/yev-login/v1/session");
    host.calls.clear();

    PluginShutdownCallback(module);
    std::vector<std::string> unsubscribed = host.calls;
    // The order in which names are given up is not part of the check, so the calls are sorted
    // first. The three OnServiceProxy names were not subscribed by this test; they come from
    // Start.
    std::sort(unsubscribed.begin(), unsubscribed.end());
    EXPECT_THAT(unsubscribed, ElementsAre("Unsubscribe OnJsonApiEvent_yev-gameflow_v1_session 77",
                                          std::string("Unsubscribe ") + kSessionName + " 77",
                                          "Unsubscribe OnServiceProxyAsyncEvent 77",
                                          "Unsubscribe OnServiceProxyMethodEvent 77",
                                          "Unsubscribe OnServiceProxyUuidEvent 77"));
    EXPECT_TRUE(host.subscriptions.empty());
}

}  // namespace
}  // namespace Vorn

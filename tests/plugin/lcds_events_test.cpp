/*
 * Follows an LCDS message from the simulated host to a typed handler. Registering a handler makes
 * the module subscribe to an event name derived from the message class; delivering a native value
 * under that name queues a job, and running the job calls the handler. Delivery and execution are
 * separate steps, so a test can replace or clear the handler in between. Handlers append to seen_,
 * which shows the calls and their order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "binding/native_value.h"
#include "binding/native_value_conversion.h"
#include "plugin/app_module.h"
#include "plugin/fake_host_table.h"
#include "plugin/host_types.h"
#include "plugin/lcds_events.h"
#include "plugin/steady_clock.h"

namespace Vorn {
namespace {

using testing::ElementsAre;

constexpr char kClass[] = "com.vornworks.platform.messaging.persistence.SimpleDialogMessage";
constexpr char kEventName[] = "OnLcdsEvent_com_vornworks_platform_messaging_persistence_SimpleDialogMessage";
constexpr char kJobName[] = "Event: OnLcdsEvent (com.vornworks.platform.messaging.persistence.SimpleDialogMessage)";

// Time stands still during a test, so a job that is due at once has a delay of exactly 0.
int64_t FixedNow()
{
    return 5'000'000'000;
}

BindingProperty Body(const char* typeName)
{
    BindingProperty body;
    body.SetStructure();
    body["typeName"].SetString(typeName);
    return body;
}

class LcdsEventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetSteadyClockForTesting(&FixedNow);
        PluginInitRecord record{};
        record.major = 18;
        module_.Initialize(&record, "yev-leagues");
        module_.Start(&host_.api);
        // What Start subscribes is checked through the simulated host; these tests watch the rest.
        host_.calls.clear();
    }

    void TearDown() override { SetSteadyClockForTesting(nullptr); }

    void Register(const std::string& tag)
    {
        // The typed record here is any registered structure with a text member.
        module_.AddLcdsEventHandler<PluginLcdsResponse>(
            kClass, [this, tag](const PluginLcdsResponse& message) { seen_.push_back(tag + " " + message.typeName); });
    }

    // The event name and the type name are separate, so a test can send a message of one class
    // under the name subscribed for another. The result tells only whether the host delivered the
    // event, not whether a job was made.
    bool Push(const std::string& eventName, const std::string& typeName, const BindingProperty& body)
    {
        const PluginLcdsEvent event{"client", "subtopic", typeName, body};
        BindingResult converted;
        ToBindingProperty(converted, event, module_.GetTypeRegistry());
        EXPECT_TRUE(converted.IsOk());
        return PushValue(eventName, converted.GetValue());
    }

    bool PushValue(const std::string& eventName, const BindingProperty& value)
    {
        // ValueToNative fills a record that this function must free. Since that happens right
        // after delivery, a job that kept a pointer into the record would read freed memory.
        NativeValue native{};
        EXPECT_TRUE(ValueToNative(nullptr, &native, value, module_.GetTypeRegistry()));
        const bool delivered = host_.Deliver(eventName, native);
        // The host's record is gone before any job runs.
        FreeNativeValue(&native);
        return delivered;
    }

    void RunAllJobs()
    {
        // The size is read again on each pass, so a job added while another runs is run too.
        for (size_t i = 0; i < host_.jobs.size(); ++i) {
            host_.RunJob(i);
        }
    }

    // Members are destroyed in reverse order, so host_ outlives module_, which was given the
    // address of its api.
    FakeHost host_;
    AppModule module_;
    std::vector<std::string> seen_;
};

TEST_F(LcdsEventsTest, RegisteringSubscribesWithFlagOne)
{
    Register("a");
    EXPECT_THAT(host_.calls, ElementsAre(std::string("Subscribe ") + kEventName + " 77 1"));
}

TEST_F(LcdsEventsTest, EachMessageBecomesADueJobWithItsOwnCopy)
{
    Register("a");
    ASSERT_TRUE(Push(kEventName, kClass, Body("first")));
    ASSERT_TRUE(Push(kEventName, kClass, Body("second")));
    // Nothing runs inside the event callback.
    EXPECT_TRUE(seen_.empty());
    ASSERT_EQ(host_.jobs.size(), 2u);
    for (const FakeHostJob& job : host_.jobs) {
        EXPECT_EQ(job.name, kJobName);
        EXPECT_DOUBLE_EQ(job.delay, 0.0);
        EXPECT_EQ(job.flag, 0u);
    }
    EXPECT_EQ(module_.GetScheduledJobCount(), 2u);

    RunAllJobs();
    EXPECT_THAT(seen_, ElementsAre("a first", "a second"));
    EXPECT_EQ(module_.GetScheduledJobCount(), 0u);
}

TEST_F(LcdsEventsTest, MessageOfAnotherClassMakesNoJob)
{
    Register("a");
    ASSERT_TRUE(Push(kEventName, "com.vornworks.Other", Body("x")));
    EXPECT_TRUE(host_.jobs.empty());
}

TEST_F(LcdsEventsTest, MessagesThatDoNotConvertAreDropped)
{
    Register("a");
    // A plain text is not an event at all, so no job is made. In the next push the event converts
    // but its body cannot become the handler's record; only the absence of a call is checked
    // there. The good message then shows that neither failure stops later ones.
    BindingProperty notAnEvent;
    notAnEvent.SetString("text");
    ASSERT_TRUE(PushValue(kEventName, notAnEvent));
    EXPECT_TRUE(host_.jobs.empty());

    BindingProperty textBody;
    textBody.SetString("not a record");
    ASSERT_TRUE(Push(kEventName, kClass, textBody));
    ASSERT_TRUE(Push(kEventName, kClass, Body("good")));
    RunAllJobs();
    EXPECT_THAT(seen_, ElementsAre("a good"));
}

TEST_F(LcdsEventsTest, JobCallsTheHandlerRegisteredWhenItRuns)
{
    Register("old");
    ASSERT_TRUE(Push(kEventName, kClass, Body("x")));
    // The job was queued under the old handler, yet only the new one is called: the handler is
    // looked up when the job runs, not stored in the job.
    Register("new");
    EXPECT_EQ(host_.calls.size(), 2u);
    RunAllJobs();
    EXPECT_THAT(seen_, ElementsAre("new x"));
}

TEST_F(LcdsEventsTest, JobAfterTheHandlersWereClearedDoesNothing)
{
    Register("a");
    ASSERT_TRUE(Push(kEventName, kClass, Body("x")));
    // The job is already queued at this point, so it outlives its handler and must cope with
    // finding none.
    module_.ClearSubscriptions();
    EXPECT_THAT(host_.calls, testing::Contains(std::string("Unsubscribe ") + kEventName + " 77"));
    RunAllJobs();
    EXPECT_TRUE(seen_.empty());
}

TEST_F(LcdsEventsTest, ThrowingHandlerLeavesNothingBehind)
{
    module_.AddLcdsEventHandler<PluginLcdsResponse>(kClass,
                                                    [](const PluginLcdsResponse&) { throw std::bad_alloc(); });
    // The exception must not escape the job, and the job must leave the scheduled count even
    // though its handler throws.
    ASSERT_TRUE(Push(kEventName, kClass, Body("x")));
    RunAllJobs();
    EXPECT_EQ(module_.GetScheduledJobCount(), 0u);
    EXPECT_TRUE(host_.logLines.empty());
}

}  // namespace
}  // namespace Vorn

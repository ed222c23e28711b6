// The host calls of a plugin that has not started: there is no host table yet, so each call is
// refused with one log line instead of reaching through a null host.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "core/log_interface.h"
#include "core/log_test_support.h"
#include "plugin/app_module.h"
#include "plugin/event_handlers.h"
#include "plugin/host_types.h"
#include "plugin/wait_result_types.h"

namespace Vorn {
namespace {

struct BeforeStartCase {
    const char* what;
    // The call named in the log line.
    const char* call;
    std::function<void(AppModule&)> run;
};

class HostCallsBeforeStartTest : public Testing::QuietLogManager {
protected:
    void SetUp() override
    {
        Testing::QuietLogManager::SetUp();
        // Held for the whole test: each module's end would otherwise take the manager and the
        // target with it.
        LogStart();
        target_.Configure(Testing::AcceptEverything());
    }

    // Exactly one line from the mark on, naming the call.
    void ExpectOneRefusal(const char* call, size_t mark = 0) const
    {
        const std::vector<Testing::CapturedLine> lines = target_.Lines();
        ASSERT_EQ(lines.size(), mark + 1);
        EXPECT_EQ(lines[mark].level, WARN);
        EXPECT_EQ(lines[mark].message, std::string("Host ") + call + " not called: the plugin has not started");
    }

    Testing::CapturingLogTarget target_;
};

TEST_F(HostCallsBeforeStartTest, EveryHostCallIsRefusedWithOneLine)
{
    const BeforeStartCase cases[] = {
        {"Subscribe", "Subscribe",
         [](AppModule& module) { module.HostSubscribe("OnJsonApiEvent", 0, nullptr, nullptr, 0); }},
        {"Unsubscribe", "Unsubscribe", [](AppModule& module) { module.HostUnsubscribe("OnJsonApiEvent", 0); }},
        {"ScheduleJob", "ScheduleJob",
         [](AppModule& module) { module.HostScheduleJob("job", nullptr, nullptr, 1.0, 0); }},
        {"Yield", "Yield", [](AppModule& module) { module.HostYield(); }},
        {"BeginWait", "BeginWait", [](AppModule& module) { module.HostBeginWait("Wait: test", 0); }},
        {"EndWait", "EndWait", [](AppModule& module) { module.HostEndWait(); }},
        {"one yield inside a wait", "Yield", [](AppModule& module) { module.YieldOnce(); }},
        {"a handler subscribing", "Subscribe",
         [](AppModule& module) {
             module.AddEventHandler<PluginResourceEvent>(
                 "OnJsonApiEvent", [](const PluginResourceEvent&) {}, 0);
         }},
    };
    for (const BeforeStartCase& test : cases) {
        SCOPED_TRACE(test.what);
        AppModule module;
        const size_t mark = target_.Lines().size();
        test.run(module);
        ExpectOneRefusal(test.call, mark);
    }
}

TEST_F(HostCallsBeforeStartTest, AJobIsNeitherKeptNorRun)
{
    AppModule module;
    bool ran = false;
    module.ScheduleJob(
        "job", [&ran]() { ran = true; }, 0);
    EXPECT_EQ(module.GetScheduledJobCount(), 0u);
    EXPECT_FALSE(ran);
    ExpectOneRefusal("ScheduleJob");
}

TEST_F(HostCallsBeforeStartTest, AWaitFailsInsteadOfYieldingForever)
{
    AppModule module;
    std::promise<MaybeType<Failure, BindingProperty>> never;
    const MaybeType<Failure, BindingProperty> result = module.Await(never.get_future());
    ASSERT_TRUE(result.IsFailure());
    EXPECT_STREQ(result.GetFailure().GetMessage(), kWaitWithoutHost);
    ExpectOneRefusal("BeginWait");

    // A future that is ready needs no host.
    std::promise<MaybeType<Failure, BindingProperty>> ready;
    BindingProperty seven;
    seven.SetUnsigned(7);
    ready.set_value(std::move(seven));
    const MaybeType<Failure, BindingProperty> answered = module.Await(ready.get_future());
    ASSERT_TRUE(answered.HasValue());
    EXPECT_EQ(answered.GetValue().GetUnsigned(), 7u);
    EXPECT_EQ(target_.Lines().size(), 1u) << "no further line";
}

}  // namespace
}  // namespace Vorn

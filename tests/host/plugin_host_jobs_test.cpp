// Jobs on the host's virtual clock, wait nesting and the log, as a plugin sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_plugin.h"
#include "host/plugin_host.h"

namespace TavHost {
namespace {

using Testing::FakePlugin;
using Testing::JobAction;
using Testing::RunJobAction;

// Checks scheduled jobs, nested waits and log lines as one plugin uses them. Time is virtual: the
// clock moves only through Advance, so delays cost no real time and results are exact. Schedule
// gives each job an action that notes its name and the clock when it runs, and the tests compare
// those notes with the host's records. The wait and log tests build their own host, and check that
// misuse ends up in Errors().
class HostJobsTest : public ::testing::Test {
protected:
    // Schedules a job that records its name and the clock when it runs.
    void Schedule(const std::string& name, double delay)
    {
        // Each action lives on the heap because its address is handed to the host as the job's
        // context. It has to stay put when the vector grows, as it does when a running job
        // schedules another.
        actions.push_back(std::make_unique<JobAction>());
        // The name is captured by value, since the job runs after this call has returned. The
        // clock is cut to whole seconds, so a job that runs at 10.0 is noted as "later@10".
        actions.back()->action = [this, name] { runs.push_back(name + "@" + std::to_string(int(host.Now()))); };
        plugin.ScheduleJob(name.c_str(), &RunJobAction, actions.back().get(), delay);
    }

    PluginHost host;
    FakePlugin plugin{host};
    std::vector<std::unique_ptr<JobAction>> actions;
    std::vector<std::string> runs;
};

TEST_F(HostJobsTest, ZeroDelayJobRunsInTheNextRoundOnlyOnce)
{
    Schedule("now", 0);
    EXPECT_TRUE(runs.empty());
    host.RunUntilIdle();
    // A second run shows that the finished job is not kept and repeated.
    host.RunUntilIdle();
    EXPECT_EQ(runs, (std::vector<std::string>{"now@0"}));
    EXPECT_EQ(host.JobRuns(), (std::vector<std::string>{"now"}));
    EXPECT_EQ(host.PendingJobCount(), 0u);
}

TEST_F(HostJobsTest, DelayedJobWaitsForTheVirtualClock)
{
    Schedule("later", 10);
    // Becoming idle does not wait for jobs that are due later, so the clock stays at 0 and the job
    // stays pending.
    host.RunUntilIdle();
    EXPECT_TRUE(runs.empty());
    // 9.5 and 0.5 are exact in binary, so their sum is exactly 10 and the job comes due without
    // any rounding slack.
    EXPECT_TRUE(host.Advance(9.5));
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(host.Advance(0.5));
    EXPECT_EQ(runs, (std::vector<std::string>{"later@10"}));
    ASSERT_EQ(host.ScheduledJobs().size(), 1u);
    EXPECT_EQ(host.ScheduledJobs()[0].delaySeconds, 10.0);
    EXPECT_EQ(host.ScheduledJobs()[0].due, 10.0);
}

TEST_F(HostJobsTest, AdvanceRunsEachJobAtItsOwnTimeInDueOrder)
{
    Schedule("second", 7);
    Schedule("first", 5);
    Schedule("also-first", 5);
    // A job that schedules another runs it when that one comes due inside the same advance.
    JobAction chain{[&] {
        runs.push_back("chain@" + std::to_string(int(host.Now())));
        Schedule("chained", 3);
    }};
    plugin.ScheduleJob("chain", &RunJobAction, &chain, 6);

    // Jobs run by due time, and those due together in the order they were scheduled. The clock
    // reads each job's own time while it runs: chain runs at 6, so its new job is due at 6 + 3 =
    // 9, still inside this advance. The clock then goes on to 20, although the last job ran at 9.
    EXPECT_TRUE(host.Advance(20));
    EXPECT_EQ(runs, (std::vector<std::string>{"first@5", "also-first@5", "chain@6", "second@7", "chained@9"}));
    EXPECT_EQ(host.Now(), 20.0);
}

TEST_F(HostJobsTest, JobScheduledByAJobWaitsForTheNextRound)
{
    JobAction outer{[&] {
        runs.push_back("outer");
        // Due at once, yet the round in progress does not pick it up; otherwise a job that
        // reschedules itself with no delay could keep one round going forever.
        Schedule("inner", 0);
    }};
    plugin.ScheduleJob("outer", &RunJobAction, &outer, 0);
    host.RunRound();
    EXPECT_EQ(runs, (std::vector<std::string>{"outer"}));
    host.RunRound();
    EXPECT_EQ(runs, (std::vector<std::string>{"outer", "inner@0"}));
}

TEST_F(HostJobsTest, CopiesTheJobNameTheCallerFrees)
{
    JobAction action{[] {}};
    {
        std::string name = "Event: OnLcdsEvent (x)";
        plugin.ScheduleJob(name.c_str(), &RunJobAction, &action, 0);
        // Spoils the text before it is freed, so a host that kept only the pointer would report
        // question marks or worse.
        std::memset(name.data(), '?', name.size());
    }
    host.RunUntilIdle();
    EXPECT_EQ(host.JobRuns(), (std::vector<std::string>{"Event: OnLcdsEvent (x)"}));
}

TEST_F(HostJobsTest, NegativeDelayIsReportedAndRunsAtOnce)
{
    // The delay is treated as zero: the job runs at time 0, and the bad value is recorded as an
    // error instead of the job being dropped.
    Schedule("past", -1);
    host.RunUntilIdle();
    EXPECT_EQ(runs, (std::vector<std::string>{"past@0"}));
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("delay"), std::string::npos);
}

TEST_F(HostJobsTest, ClockNeverMovesBackwards)
{
    // Refused as a whole: the result is false, the clock stays at 0 and one error is recorded.
    EXPECT_FALSE(host.Advance(-5));
    EXPECT_EQ(host.Now(), 0.0);
    EXPECT_EQ(host.Errors().size(), 1u);
}

TEST(HostWaitsTest, WaitsNestAndKeepCopiesOfTheirLabels)
{
    PluginHost host;
    FakePlugin plugin(host);
    {
        std::string outer = "Wait: future<outer>";
        std::string inner = "Wait: yield";
        plugin.BeginWait(outer.c_str());
        plugin.BeginWait(inner.c_str());
        // Same length, so the text is overwritten in place and a stored pointer would show only
        // '#'.
        outer.assign(outer.size(), '#');
        inner.assign(inner.size(), '#');
    }
    EXPECT_EQ(host.WaitStack(), (std::vector<std::string>{"Wait: future<outer>", "Wait: yield"}));
    plugin.EndWait();
    plugin.EndWait();
    EXPECT_TRUE(host.WaitStack().empty());
    // Two begins and two ends. EndWait takes no label, so the host fills it in from the innermost
    // open wait, which is why "Wait: yield" closes first.
    ASSERT_EQ(host.Waits().size(), 4u);
    EXPECT_EQ(host.Waits()[2].label, "Wait: yield");
    EXPECT_FALSE(host.Waits()[2].begin);
    EXPECT_EQ(host.Waits()[3].label, "Wait: future<outer>");
    EXPECT_TRUE(host.Errors().empty());
}

TEST(HostWaitsTest, EndWaitWithoutBeginWaitIsAnError)
{
    PluginHost host;
    FakePlugin plugin(host);
    plugin.EndWait();
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "EndWait without a BeginWait");
}

TEST(HostWaitsTest, CallbackReturningWithAWaitOpenIsAnError)
{
    PluginHost host;
    FakePlugin plugin(host);
    // The wait is opened inside a job and left open. The host compares on return from the
    // callback, and the error states how many waits remain.
    JobAction leaky{[&] { plugin.BeginWait("never ended"); }};
    plugin.ScheduleJob("leaky", &RunJobAction, &leaky, 0);
    host.RunUntilIdle();
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("returned with 1 waits open"), std::string::npos);
}

TEST(HostLogTest, RecordsLevelAndTextAsData)
{
    PluginHost host;
    FakePlugin plugin(host);
    // Used as a format string, this would read arguments that were never passed, so the text has
    // to be stored as plain data.
    plugin.Log(3, "progress %s %n 100%");
    plugin.Log(2, "");
    ASSERT_EQ(host.LogLines().size(), 2u);
    EXPECT_EQ(host.LogLines()[0].level, 3);
    EXPECT_EQ(host.LogLines()[0].text, "progress %s %n 100%");
    EXPECT_EQ(host.LogLines()[1].level, 2);
    EXPECT_EQ(host.LogLines()[0].pluginHandle, plugin.Handle());
}

TEST(HostLogTest, EchoWritesTheTextUnchangedToStderr)
{
    HostOptions options;
    options.echoLog = true;
    PluginHost host(options);
    FakePlugin plugin(host);
    ::testing::internal::CaptureStderr();
    // Level 1 is printed with the "  WARN| " prefix, and a newline is added; the percent signs
    // come through untouched.
    plugin.Log(1, "50% done %d");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed, "  WARN| 50% done %d\n");
}

}  // namespace
}  // namespace TavHost

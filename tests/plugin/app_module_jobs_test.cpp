#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/app_module.h"
#include "plugin/fake_host_table.h"
#include "plugin/scheduled_job.h"
#include "plugin/steady_clock.h"
#include "plugin/wait_result_types.h"

namespace Vorn {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

using Answer = MaybeType<Failure, BindingProperty>;

// Well above zero, so due times in the past stay positive.
int64_t FixedNow()
{
    return 1'000 * kSecond;
}

class JobsAndWaitsTest : public testing::Test {
protected:
    // The clock is replaced before the module starts, and Initialize comes before Start, which
    // hands over the host's function table.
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

    // Declared before the module, so it is destroyed after it and the table the module was given
    // stays valid throughout.
    FakeHost host_;
    AppModule module_;
};

TEST_F(JobsAndWaitsTest, DelayIsTheTimeUntilDueAndNeverNegative)
{
    // Due times are in nanoseconds and delays in seconds: half of kSecond ahead gives 0.5, while 5
    // seconds ago gives 0 instead of -5.
    const struct {
        int64_t due;
        double delay;
    } cases[] = {
        {FixedNow() + 90 * kSecond, 90.0},
        {FixedNow() + kSecond / 2, 0.5},
        {FixedNow(), 0.0},
        {FixedNow() - 5 * kSecond, 0.0},
    };
    for (const auto& c : cases) {
        module_.ScheduleJob("job", [] {}, c.due);
        EXPECT_DOUBLE_EQ(host_.jobs.back().delay, c.delay);
        EXPECT_EQ(host_.jobs.back().flag, 0u);
        EXPECT_EQ(host_.jobs.back().name, "job");
    }
}

TEST_F(JobsAndWaitsTest, JobsRunOnceAndLeaveTheTable)
{
    std::vector<std::string> ran;
    module_.ScheduleJob("first", [&] { ran.push_back("first"); }, FixedNow());
    module_.ScheduleJob("second", [&] { ran.push_back("second"); }, FixedNow());
    EXPECT_EQ(module_.GetScheduledJobCount(), 2u);

    // Runs the later job first, which shows that each host job finds its own entry and not simply
    // the oldest.
    host_.RunJob(1);
    host_.RunJob(0);

    EXPECT_THAT(ran, testing::ElementsAre("second", "first"));
    EXPECT_EQ(module_.GetScheduledJobCount(), 0u);
}

// The host holds each job's table entry as its context; the ids count from 1 across every job
// the module schedules, and one that has run leaves its id unused.
TEST_F(JobsAndWaitsTest, JobIdsStartAtOneAndAreNeverReused)
{
    const auto idOf = [&](size_t index) { return static_cast<const ScheduledJob*>(host_.jobs.at(index).context)->id; };
    module_.ScheduleJob("first", [] {}, FixedNow());
    module_.ScheduleJob("second", [] {}, FixedNow());
    module_.ScheduleJob("third", [] {}, FixedNow());
    EXPECT_EQ(idOf(0), 1u);
    EXPECT_EQ(idOf(1), 2u);
    EXPECT_EQ(idOf(2), 3u);

    host_.RunJob(2);
    host_.RunJob(0);
    module_.ScheduleJob("fourth", [] {}, FixedNow());
    module_.ScheduleJob("fifth", [] {}, FixedNow());
    EXPECT_EQ(idOf(3), 4u);
    EXPECT_EQ(idOf(4), 5u);
    EXPECT_EQ(idOf(1), 2u);
    EXPECT_EQ(module_.GetScheduledJobCount(), 3u);

    // Each job still runs its own callable after the others came and went.
    std::vector<std::string> ran;
    module_.ScheduleJob("sixth", [&] { ran.push_back("sixth"); }, FixedNow());
    host_.RunJob(1);
    host_.RunJob(3);
    host_.RunJob(4);
    host_.RunJob(5);
    EXPECT_THAT(ran, testing::ElementsAre("sixth"));
    EXPECT_EQ(module_.GetScheduledJobCount(), 0u);
}

TEST_F(JobsAndWaitsTest, AJobMayScheduleAnotherAndRunInsideScheduleJob)
{
    // The host now runs a job before ScheduleJob returns, so the outer job adds an entry to the
    // table while it is itself being run.
    host_.runJobsAtOnce = true;
    int inner = 0;
    module_.ScheduleJob("outer", [&] { module_.ScheduleJob("inner", [&] { ++inner; }, FixedNow()); }, FixedNow());

    EXPECT_EQ(inner, 1);
    ASSERT_EQ(host_.jobs.size(), 2u);
    EXPECT_EQ(host_.jobs[1].name, "inner");
    EXPECT_EQ(module_.GetScheduledJobCount(), 0u);
}

TEST_F(JobsAndWaitsTest, AThrowingJobIsDroppedAndLeavesTheTable)
{
    module_.ScheduleJob("throws", [] { throw std::runtime_error("bad job"); }, FixedNow());
    // The exception must not escape into the host; if it did, it would end this test here.
    host_.RunJob(0);
    EXPECT_EQ(module_.GetScheduledJobCount(), 0u);
    // A call without job data must simply return.
    HostJobCallback(nullptr);
}

TEST_F(JobsAndWaitsTest, ReadyFutureNeedsNoHostWait)
{
    std::promise<Answer> promise;
    BindingProperty value;
    value.SetUnsigned(7);
    promise.set_value(Answer(std::move(value)));

    Answer result = module_.Await(promise.get_future());

    ASSERT_TRUE(result.HasValue());
    EXPECT_EQ(result.GetValue().GetUnsigned(), 7u);
    // The answer was already there, so not even an empty wait was opened.
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(JobsAndWaitsTest, WaitYieldsUntilTheAnswerArrivesInsideOneHostWait)
{
    std::promise<Answer> promise;
    int yields = 0;
    host_.onYield = [&] {
        // The answer is set during the third yield, so the wait ends after that round: three
        // yields between one begin and one end.
        if (++yields == 3) {
            promise.set_value(Answer(Failure("gone")));
        }
    };

    Answer result = module_.Await(promise.get_future());

    ASSERT_TRUE(result.IsFailure());
    EXPECT_STREQ(GetFailureMessage(result.GetFailure()), "gone");
    EXPECT_THAT(host_.calls,
                testing::ElementsAre("BeginWait Wait: future<Vorn::MaybeType<Vorn::Failure, Vorn::BindingProperty>> 0",
                                     "Yield", "Yield", "Yield", "EndWait"));
}

TEST_F(JobsAndWaitsTest, YieldOnceIsOneLabelledRound)
{
    module_.YieldOnce();
    EXPECT_THAT(host_.calls, testing::ElementsAre("BeginWait Wait: yield 0", "Yield", "EndWait"));
}

using JobsAndWaitsDeathTest = JobsAndWaitsTest;

// After Start reports go only to the host's log; echo them where a death test can see them.
void EchoLogToStderr(const HostFunctionTable*, int32_t, const char* message)
{
    fputs(message, stderr);
}

TEST_F(JobsAndWaitsDeathTest, BrokenPromiseEndsTheProcessWithItsCode)
{
    // The promise dies without a value, so the future becomes ready holding a broken promise
    // error. The statement runs in a child process, and the changed log function does not reach
    // other tests.
    EXPECT_EXIT(
        {
            host_.table.Log = &EchoLogToStderr;
            std::future<Answer> future;
            {
                std::promise<Answer> promise;
                future = promise.get_future();
            }
            module_.Await(std::move(future));
        },
        testing::ExitedWithCode(3), "ALE-6D828C10");
}

TEST_F(JobsAndWaitsDeathTest, FutureWithoutStateEndsTheProcessWithItsCode)
{
    EXPECT_EXIT(
        {
            host_.table.Log = &EchoLogToStderr;
            module_.Await(std::future<Answer>());
        },
        testing::ExitedWithCode(3), "ALE-6D828C10");
}

}  // namespace
}  // namespace Vorn

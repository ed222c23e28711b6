/*
 * Checks the manager that passes each log record to a list of targets, and its lifetime under
 * LogStart and LogStop. Targets are listed in the order they were added and are reached through
 * tables of function pointers, so both LogTarget objects and bare tables can be listed. The last
 * matching stop destroys the manager, and a later write builds a new one with default settings.
 * The tests therefore look at what survives a teardown, at duplicate listings, and at the lock
 * order between writers and threads that change a target.
 */
#include "core/log_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/log_interface.h"
#include "core/log_test_support.h"
#include "platform/debugger.h"

namespace Vorn {
namespace {

class LogManagerTest : public Testing::QuietLogManager {};

using Testing::AcceptEverything;
using Testing::CapturingLogTarget;

// A target of another class name, to tell listings apart.
class NamedLogTarget final : public LogTarget {
public:
    // Without the forwarding call the table's Write would stay the base's and never reach the
    // override below.
    explicit NamedLogTarget(const char* name) : name_(name) { ForwardWritesToVirtual(); }
    // Closing here unlists the target while its overrides still exist. In the base destructor it
    // would be too late, as a write could then arrive at a partly destroyed object.
    ~NamedLogTarget() override { Close(); }
    const char* GetClassName() const override { return name_; }
    bool Write(const LogRecord&) override { return true; }

private:
    // Only the pointer is kept, so the text must outlive the target; the tests pass string
    // literals.
    const char* name_;
};

TEST_F(LogManagerTest, FindTargetGivesTheFirstListedTargetOfTheClass)
{
    EXPECT_EQ(LogFindTarget("PluginLogTarget"), nullptr);
    NamedLogTarget first("PluginLogTarget");
    NamedLogTarget second("PluginLogTarget");
    // Registered in the opposite order to their declaration, so the result shows that list order
    // decides.
    second.Register();
    first.Register();
    EXPECT_EQ(LogFindTarget("PluginLogTarget"), second.GetInterface());
    second.Unregister();
    EXPECT_EQ(LogFindTarget("PluginLogTarget"), first.GetInterface());
    first.Close();
    EXPECT_EQ(LogFindTarget("PluginLogTarget"), nullptr);
}

TEST_F(LogManagerTest, FindTargetComparesWholeNames)
{
    NamedLogTarget target("PluginLogTarget");
    target.Register();
    EXPECT_EQ(LogFindTarget("PluginLog"), nullptr);
    EXPECT_EQ(LogFindTarget("PluginLogTargetX"), nullptr);
    EXPECT_EQ(LogFindTarget("pluginlogtarget"), nullptr);
    EXPECT_EQ(LogFindTarget(nullptr), nullptr);
}

TEST_F(LogManagerTest, AddingATargetTwiceListsItTwiceAndRemovingTakesOutBoth)
{
    LogSetLevel(OKAY);
    CapturingLogTarget target;
    target.SetLevel(OKAY);
    // LogAddTarget doesn't look for duplicates, so one write arrives once for each listing.
    // LogRemoveTarget takes out every listing of the target in a single call.
    LogAddTarget(target.GetInterface());
    LogAddTarget(target.GetInterface());
    Log(WARN, DBG, "twice");
    EXPECT_EQ(target.Messages(), (std::vector<std::string>{"twice", "twice"}));

    LogRemoveTarget(target.GetInterface());
    Log(WARN, DBG, "gone");
    EXPECT_EQ(target.Lines().size(), 2u);
}

TEST_F(LogManagerTest, RegisterListsATargetOnlyOnce)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    target.Register();
    // Configure registers the target as well, so this is the third attempt to list it. Unlike
    // LogAddTarget, these calls leave a registered target listed once.
    target.Configure(AcceptEverything());
    Log(WARN, DBG, "once");
    EXPECT_EQ(target.Lines().size(), 1u);
    EXPECT_TRUE(target.IsRegistered());
}

// A target that is only a table, as another module could hand in; it counts the calls it gets.
struct CountingTable {
    // Must stay the first member, because CountsOf turns a pointer to the table into a pointer to
    // the whole struct.
    LogTargetInterface table;
    int unregisterCalls;
    int writes;
};

CountingTable* CountsOf(LogTargetInterface* self)
{
    return reinterpret_cast<CountingTable*>(self);
}

CountingTable MakeCountingTable()
{
    // The entries are matched to the table's fields by position, so their order must follow the
    // declaration. The lambdas capture nothing, which lets them become plain function pointers;
    // state is reached through self instead.
    LogTargetInterface table = {
        [](LogTargetInterface*) -> int32_t { return 1; },
        [](LogTargetInterface*, int32_t) {},
        [](LogTargetInterface*) -> int32_t { return OKAY; },
        [](LogTargetInterface*, LogGroup, LogGroup) {},
        [](LogTargetInterface*) -> LogGroup { return 0; },
        [](LogTargetInterface*) -> LogGroup { return 0; },
        [](LogTargetInterface*) -> const char* { return "CountingTable"; },
        [](LogTargetInterface*) -> const char* { return "#M"; },
        [](LogTargetInterface*) {},
        [](LogTargetInterface* self) { ++CountsOf(self)->unregisterCalls; },
        [](LogTargetInterface*) -> uint8_t { return 0; },
        [](LogTargetInterface* self, const LogRecord*) {
            ++CountsOf(self)->writes;
            return true;
        },
    };
    return CountingTable{table, 0, 0};
}

TEST_F(LogManagerTest, ForeignTableIsWrittenLikeAnyTarget)
{
    CountingTable counting = MakeCountingTable();
    LogAddTarget(&counting.table);
    Log(WARN, DBG, "one");
    // The table itself accepts OKAY, so it is the manager's own minimum of WARN that stops this
    // record before any target sees it.
    Log(OKAY, DBG, "below the manager's minimum");
    EXPECT_EQ(counting.writes, 1);
    EXPECT_EQ(LogFindTarget("CountingTable"), &counting.table);
    // The list holds a pointer to a local variable, so it has to be taken out before the function
    // returns.
    LogRemoveTarget(&counting.table);
}

TEST_F(LogManagerTest, TeardownWithATargetListedTwiceUnregistersEachListingOnce)
{
    LogStart();
    CapturingLogTarget target;
    CountingTable counting = MakeCountingTable();
    // Configure lists the target first, which makes the final order target, table, target.
    // Unregistering the first entry during teardown thus removes the third too, and the table
    // between them must be neither skipped nor called twice.
    target.Configure(AcceptEverything());
    LogAddTarget(&counting.table);
    // Listed again after the table: unregistering it takes out both listings at once.
    LogAddTarget(target.GetInterface());

    LogStop();

    EXPECT_FALSE(target.IsRegistered());
    EXPECT_EQ(counting.unregisterCalls, 1);
    // The next line builds a fresh manager, which lists only its own two targets.
    Log(WARN, DBG, "after teardown");
    EXPECT_TRUE(target.Lines().empty());
    EXPECT_EQ(counting.writes, 0);
    EXPECT_EQ(LogFindTarget("CapturingLogTarget"), nullptr);
    EXPECT_NE(LogFindTarget("DebuggerConsoleLogTarget"), nullptr);
}

TEST_F(LogManagerTest, TargetDestroyedAfterTheManagerIsSafe)
{
    LogStart();
    auto target = std::make_unique<CapturingLogTarget>();
    target->Configure(AcceptEverything());
    LogStop();
    // The destructor closes the target when no manager exists any more, so closing must cope with
    // that.
    target.reset();
    Log(WARN, DBG, "still fine");
    EXPECT_NE(Platform::DebuggerSinkText().find("still fine"), std::string::npos);
}

TEST_F(LogManagerTest, ManagerLivesUntilTheLastStop)
{
    LogStart();
    LogStart();
    LogSetLevel(OKAY);
    LogStop();
    // Two starts need two stops. The level set above is still there, so the first stop kept the
    // manager.
    EXPECT_EQ(LogGetLevel(), OKAY);
    LogStop();
    // Destroyed: the next write builds a manager with the defaults again.
    Log(WARN, DBG, "%s", "rebuilt");
    EXPECT_EQ(LogGetLevel(), WARN);
    EXPECT_EQ(LogGetExcludedGroups(), XTR);
    EXPECT_NE(Platform::DebuggerSinkText().find("  WARN| rebuilt\n"), std::string::npos);
}

TEST_F(LogManagerTest, StopWithoutStartDoesNothing)
{
    LogSetLevel(ERROR);
    LogStop();
    LogStop();
    EXPECT_EQ(LogGetLevel(), ERROR);
    // Stops without a start must not be counted. If they were, this pair could end below zero
    // without destroying the manager, and the level would stay at ERROR.
    LogStart();
    LogStop();
    EXPECT_EQ(LogGetLevel(), WARN);
}

TEST_F(LogManagerTest, BuiltInTargetsAreNullWithoutAManager)
{
    // A start and stop leave no manager behind. The lookups below must not build one, or the later
    // ones would find its targets.
    LogStart();
    LogStop();
    EXPECT_EQ(LogGetStdOutTarget(), nullptr);
    EXPECT_EQ(LogGetStdErrTarget(), nullptr);
    EXPECT_EQ(LogGetDebuggerTarget(), nullptr);
    EXPECT_EQ(LogFindTarget("StdErrLogTarget"), nullptr);
    EXPECT_STREQ(LogExecutableName(), "<unknown>");
    LogRemoveTarget(nullptr);
}

TEST_F(LogManagerTest, InterfaceTableReachesTheSameManager)
{
    const LogInterface* table = GetLogInterface();
    EXPECT_EQ(table->Version(), 1);
    table->LogSetLevel(ERROR);
    EXPECT_EQ(LogGetLevel(), ERROR);
    table->LogSetExcludedGroups(DBG);
    EXPECT_EQ(table->LogGetExcludedGroups(), DBG);
    CapturingLogTarget target;
    target.Register();
    EXPECT_EQ(table->LogFindTarget("CapturingLogTarget"), target.GetInterface());
    EXPECT_EQ(table->LogGetStdErrTarget(), LogGetStdErrTarget());
    EXPECT_STREQ(table->LogLevelWord(ALWAYS), "ALWAYS");
    LogGroup bit = 0;
    table->LogGroupBit(&bit, "GEN");
    EXPECT_EQ(bit, GEN);
    char names[32];
    table->LogGroupNames(names, sizeof names, DBG | GEN);
    EXPECT_STREQ(names, "DBG;GEN");
    int32_t words[7] = {};
    table->LogLocalTime(words);
    // The year is the full number and months count from 1, unlike the fields of the C library's
    // tm.
    EXPECT_GE(words[0], 2000);
    EXPECT_GE(words[1], 1);
    EXPECT_LE(words[1], 12);
}

// Writes take the manager's lock and then the target's; reconfiguring and closing must take them
// in that same order, or these two threads lock each other out.
TEST_F(LogManagerTest, ReconfiguringWhileAnotherThreadWritesDoesNotDeadlock)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    // Bounded on both sides: a deadlock shows as a hang, while an unfair lock under a loaded
    // machine only makes the test slower.
    constexpr int kLines = 20000;
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; i < kLines; ++i) {
            Log(ERROR, DBG, "line");
            ++written;
        }
    });
    // Waits for the first finished write, so the changes below overlap with a writer that is
    // already running.
    while (written == 0) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 2000; ++i) {
        target.Configure(AcceptEverything());
        target.Close();
        target.Register();
    }
    writer.join();

    // How many lines arrived during the race is unknown, since the target was unlisted part of the
    // time. The loop ends with Register, so one more write must add exactly one line.
    const size_t before = target.Lines().size();
    Log(ERROR, DBG, "after");
    EXPECT_EQ(target.Lines().size(), before + 1);
}

}  // namespace
}  // namespace Vorn

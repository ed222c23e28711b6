#include "plugin/plugin_log_target.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/log_interface.h"
#include "core/log_test_support.h"
#include "platform/debugger.h"

namespace Vorn {
namespace {

struct HostLine {
    const HostFunctionTable* table;
    int32_t level;
    std::string message;
};

// Global because the host table holds a plain function pointer, which can't capture a fixture.
std::vector<HostLine> hostLines;

void RecordHostLog(const HostFunctionTable* table, int32_t level, const char* message)
{
    // The text is copied into a std::string, so the line does not depend on the caller's buffer
    // after the call.
    hostLines.push_back(HostLine{table, level, message});
}

HostFunctionTable MakeHost()
{
    // Value-initialised, so the table's other function pointers are null and Log is the one
    // function this host offers.
    HostFunctionTable host{};
    host.Log = RecordHostLog;
    return host;
}

class PluginLogTargetTest : public Testing::FreshLogManager {
protected:
    void SetUp() override
    {
        Testing::FreshLogManager::SetUp();
        hostLines.clear();
    }

    HostFunctionTable host_ = MakeHost();
};

TEST_F(PluginLogTargetTest, HostReceivesTheLevelAndTheBareMessage)
{
    PluginLogTarget target(&host_);
    // The format asks for further columns, yet the host is expected to get the message alone.
    target.Configure(LogTargetSettings{OKAY, 0, 0, "#D| #L| #G| #M"});
    Log(ERROR, DBG | GEN, "failed %d times", 3);
    // The percent sign arrives as an argument and must not be read as a format again; the trailing
    // newline is kept as well.
    Log(ALWAYS, DBG, "%s", "100% done\n");
    ASSERT_EQ(hostLines.size(), 2u);
    EXPECT_EQ(hostLines[0].table, &host_);
    EXPECT_EQ(hostLines[0].level, ERROR);
    EXPECT_EQ(hostLines[0].message, "failed 3 times");
    EXPECT_EQ(hostLines[1].level, ALWAYS);
    EXPECT_EQ(hostLines[1].message, "100% done\n");
}

TEST_F(PluginLogTargetTest, ClassNameIsPluginLogTarget)
{
    PluginLogTarget target(&host_);
    EXPECT_STREQ(target.GetClassName(), "PluginLogTarget");
    LogTargetInterface* table = target.GetInterface();
    EXPECT_STREQ(table->GetClassName(table), "PluginLogTarget");
}

TEST_F(PluginLogTargetTest, DestructorUnregistersTheTarget)
{
    // Held by a pointer so that the target can be destroyed in the middle of the test and logging
    // tried afterwards.
    auto target = std::make_unique<PluginLogTarget>(&host_);
    target->Configure(LogTargetSettings{OKAY, 0, 0, "#M"});
    ASSERT_NE(LogFindTarget("PluginLogTarget"), nullptr);
    target.reset();
    EXPECT_EQ(LogFindTarget("PluginLogTarget"), nullptr);
    Log(ERROR, DBG, "after");
    EXPECT_TRUE(hostLines.empty());
}

TEST_F(PluginLogTargetTest, HostWithoutLogFunctionIsNotCalledAndTheWriteSucceeds)
{
    HostFunctionTable silent{};
    PluginLogTarget target(&silent);
    target.Configure(LogTargetSettings{OKAY, 0, 0, "#M"});
    Log(ERROR, DBG, "nowhere");
    LogRecord record{};
    EXPECT_TRUE(target.Write(record));
    LogTargetInterface* table = target.GetInterface();
    EXPECT_TRUE(table->Write(table, &record)) << "the interface entry answers as the target does";
    PluginLogTarget detached(nullptr);
    EXPECT_TRUE(detached.Write(record));
}

TEST_F(PluginLogTargetTest, InstallHandsLoggingToTheHost)
{
    std::unique_ptr<PluginLogTarget> slot;
    InstallPluginLogTarget(slot, &host_);

    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(LogFindTarget("PluginLogTarget"), slot->GetInterface());
    EXPECT_EQ(slot->GetLevel(), OKAY);
    EXPECT_EQ(slot->GetIncludedGroups(), 0u);
    EXPECT_EQ(slot->GetExcludedGroups(), 0u);
    EXPECT_STREQ(slot->GetFormat(), "#D| #L| #G| #M");
    EXPECT_EQ(LogGetLevel(), OKAY);
    EXPECT_EQ(LogGetExcludedGroups(), XTR);
    // With the built-in targets unregistered, a message does not also show up on the process's own
    // outputs.
    for (LogTargetInterface* builtIn : {LogGetStdOutTarget(), LogGetStdErrTarget(), LogGetDebuggerTarget()}) {
        EXPECT_EQ(builtIn->IsRegistered(builtIn), 0) << builtIn->GetClassName(builtIn);
    }

    ::testing::internal::CaptureStderr();
    Log(OKAY, GEN, "%s", "signed in");
    // The excluded group wins over the level: even an ALWAYS message is dropped when its group is
    // XTR, so one line reaches the host.
    Log(ALWAYS, XTR, "%s", "extra");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Platform::DebuggerSinkText(), "");
    ASSERT_EQ(hostLines.size(), 1u);
    EXPECT_EQ(hostLines[0].level, OKAY);
    EXPECT_EQ(hostLines[0].message, "signed in");
}

TEST_F(PluginLogTargetTest, InstallReplacesAnUnregisteredTargetInTheSlot)
{
    HostFunctionTable oldHost = MakeHost();
    // This target was created but not configured, so it is not registered and does not count as an
    // existing one.
    auto slot = std::make_unique<PluginLogTarget>(&oldHost);
    InstallPluginLogTarget(slot, &host_);
    ASSERT_NE(slot, nullptr);
    Log(WARN, DBG, "to the new host");
    ASSERT_EQ(hostLines.size(), 1u);
    EXPECT_EQ(hostLines[0].table, &host_);
}

TEST_F(PluginLogTargetTest, InstallLeavesLoggingAloneWhenAPluginTargetIsRegistered)
{
    HostFunctionTable otherHost = MakeHost();
    PluginLogTarget existing(&otherHost);
    existing.Configure(LogTargetSettings{ERROR, 0, 0, "#M"});

    std::unique_ptr<PluginLogTarget> slot;
    InstallPluginLogTarget(slot, &host_);

    // A plugin target registered outside the slot blocks the install completely: the slot stays
    // empty, the level stays at WARN and stderr keeps its registration.
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(LogGetLevel(), WARN);
    LogTargetInterface* stdErr = LogGetStdErrTarget();
    EXPECT_EQ(stdErr->IsRegistered(stdErr), 1);
    EXPECT_EQ(LogFindTarget("PluginLogTarget"), existing.GetInterface());
}

TEST_F(PluginLogTargetTest, SecondInstallKeepsTheFirstTarget)
{
    std::unique_ptr<PluginLogTarget> slot;
    InstallPluginLogTarget(slot, &host_);
    PluginLogTarget* first = slot.get();
    HostFunctionTable otherHost = MakeHost();
    // The target from the first install is registered by now, so the second host is ignored and
    // lines keep going to the first.
    InstallPluginLogTarget(slot, &otherHost);
    EXPECT_EQ(slot.get(), first);
    Log(WARN, DBG, "once");
    ASSERT_EQ(hostLines.size(), 1u);
    EXPECT_EQ(hostLines[0].table, &host_);
}

}  // namespace
}  // namespace Vorn

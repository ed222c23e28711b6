/*
 * Checks the three built-in console log targets: their default settings, which messages they let
 * through and what they write. A message is sent through Log, and its trace is then collected from
 * captured stderr or stdout and from the debugger sink. A target writes a message when it is
 * registered, the level is high enough and the groups pass its included and excluded sets.
 * Expected lines are rebuilt from the running process, since they contain its name and thread id.
 */
#include "core/console_log_targets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "core/log_interface.h"
#include "core/log_line_format.h"
#include "core/log_test_support.h"
#include "platform/debugger.h"
#include "platform/module.h"
#include "platform/thread.h"

namespace Vorn {
namespace {

class ConsoleLogTargetsTest : public Testing::FreshLogManager {};

// Builds what the "#E(#T): " part of the default format expands to: the executable's file name,
// then the thread id as eight uppercase hexadecimal digits in parentheses. It must run on the
// thread that logs, or the id won't match.
std::string ConsolePrefix()
{
    char path[1024];
    Platform::GetModuleFileName(path, sizeof path);
    const std::string full = path;
    // Without a slash, rfind returns npos, and adding 1 wraps to 0, so the full text is kept.
    const std::string name = full.substr(full.rfind('/') + 1);
    char threadId[16];
    std::snprintf(threadId, sizeof threadId, "%08X", static_cast<unsigned>(Platform::GetCurrentThreadId()));
    return name + "(" + threadId + "): ";
}

// What one message leaves on stderr and in the debugger output.
struct Outputs {
    std::string stderrText;
    std::string debuggerText;
};

Outputs LogAndCapture(LogLevel level, LogGroup groups, const char* message)
{
    // The debugger sink keeps its text between calls, so it is emptied first; otherwise an earlier
    // message would be counted as part of this one.
    Platform::ClearDebuggerSink();
    ::testing::internal::CaptureStderr();
    Log(level, groups, "%s", message);
    Outputs outputs;
    outputs.stderrText = ::testing::internal::GetCapturedStderr();
    outputs.debuggerText = Platform::DebuggerSinkText();
    return outputs;
}

struct RoutingCase {
    const char* name;
    LogLevel level;
    LogGroup groups;
    bool toStderr;
    bool toDebugger;
};

void PrintTo(const RoutingCase& c, std::ostream* out)
{
    *out << c.name;
}

// The base fixture is not a parameterized one, so the parameter interface is added next to it.
// TEST_P needs both.
class BuiltInRoutingTest : public Testing::FreshLogManager, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(BuiltInRoutingTest, DefaultTargetsReceiveWhatTheirGroupsAllow)
{
    const RoutingCase& c = GetParam();
    const Outputs outputs = LogAndCapture(c.level, c.groups, "disk is full");
    // The level word comes from LogLevelWord because it is padded: WARN appears as "  WARN" in the
    // line.
    const std::string line = ConsolePrefix() + std::string(LogLevelWord(c.level)) + "| disk is full\n";
    EXPECT_EQ(outputs.stderrText, c.toStderr ? line : "");
    EXPECT_EQ(outputs.debuggerText, c.toDebugger ? line : "");
}

// An excluded group outweighs an included one. DBG | GEN has the DBG that stderr wants, but also
// the GEN it excludes, so it reaches just the debugger, which excludes nothing. A message with no
// group at all passes both targets, and OKAY is dropped by level although its group would match.
INSTANTIATE_TEST_SUITE_P(BeforeStart, BuiltInRoutingTest,
                         ::testing::Values(RoutingCase{"WarnInDbgReachesBoth", WARN, DBG, true, true},
                                           RoutingCase{"ErrorInDbgReachesBoth", ERROR, DBG, true, true},
                                           RoutingCase{"NoGroupReachesBoth", WARN, 0, true, true},
                                           RoutingCase{"GenReachesNeither", WARN, GEN, false, false},
                                           RoutingCase{"DbgAndGenSkipsStderr", ALWAYS, DBG | GEN, false, true},
                                           RoutingCase{"NetReachesNeither", ALWAYS, NET, false, false},
                                           RoutingCase{"OkayIsDropped", OKAY, DBG, false, false},
                                           RoutingCase{"XtrIsDropped", ALWAYS, XTR, false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConsoleLogTargetsTest, BuiltInTargetsHaveTheirDefaultSettings)
{
    struct Expected {
        LogTargetInterface* target;
        const char* className;
        LogGroup included;
        LogGroup excluded;
        const char* format;
        bool registered;
    };
    const Expected expected[] = {
        {LogGetStdErrTarget(), "StdErrLogTarget", DBG, GEN, "#E(#T): #L| #M", true},
        {LogGetStdOutTarget(), "StdOutLogTarget", GEN, DBG, "#M", false},
        {LogGetDebuggerTarget(), "DebuggerConsoleLogTarget", DBG, 0, "#E(#T): #L| #M", true},
    };
    for (const Expected& e : expected) {
        ASSERT_NE(e.target, nullptr) << e.className;
        EXPECT_STREQ(e.target->GetClassName(e.target), e.className);
        EXPECT_EQ(e.target->GetLevel(e.target), WARN) << e.className;
        EXPECT_EQ(e.target->GetIncludedGroups(e.target), e.included) << e.className;
        EXPECT_EQ(e.target->GetExcludedGroups(e.target), e.excluded) << e.className;
        EXPECT_STREQ(e.target->GetFormat(e.target), e.format) << e.className;
        // IsRegistered returns an integer, so the flag is compared as 1 or 0.
        EXPECT_EQ(e.target->IsRegistered(e.target), e.registered ? 1 : 0) << e.className;
    }
    // Registered in this order at creation.
    EXPECT_EQ(LogFindTarget("StdErrLogTarget"), LogGetStdErrTarget());
    EXPECT_EQ(LogFindTarget("DebuggerConsoleLogTarget"), LogGetDebuggerTarget());
    // The target exists, as the table above shows, but lookup by name finds it only once it is
    // registered.
    EXPECT_EQ(LogFindTarget("StdOutLogTarget"), nullptr);
}

TEST_F(ConsoleLogTargetsTest, StdOutTargetWritesTheBareMessageOnceRegistered)
{
    LogTargetInterface* stdOut = LogGetStdOutTarget();
    // This target is not registered by default, so nothing would reach stdout without this call.
    stdOut->Register(stdOut);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Log(WARN, GEN, "%s", "general news");
    // The two messages are mirror images: stdout includes GEN and excludes DBG, while stderr does
    // the opposite. Each must therefore turn up in exactly one of the two captures.
    Log(WARN, DBG, "%s", "debug detail");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "general news\n");
    EXPECT_EQ(errors, ConsolePrefix() + "  WARN| debug detail\n");
}

TEST_F(ConsoleLogTargetsTest, UnregisteredBuiltInTargetsStaySilent)
{
    for (LogTargetInterface* target : {LogGetStdErrTarget(), LogGetDebuggerTarget()}) {
        target->Unregister(target);
    }
    // ERROR in DBG reaches both targets by default, so empty output here can only come from
    // unregistering them.
    const Outputs outputs = LogAndCapture(ERROR, DBG, "quiet");
    EXPECT_EQ(outputs.stderrText, "");
    EXPECT_EQ(outputs.debuggerText, "");
}

}  // namespace
}  // namespace Vorn

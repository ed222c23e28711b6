/*
 * Offers control of the logging system both as free functions and as one constant table of
 * function pointers. Calls that touch the manager take its lock first. Setters go through a helper
 * that creates a missing manager, whereas getters and target removal work only on an existing one
 * and otherwise return a fixed fallback or do nothing. Starts are counted, so the manager is
 * destroyed by the stop that brings the count back to zero.
 */
#include "core/log_interface.h"

#include <atomic>

#include "core/clock.h"
#include "core/log_groups.h"
#include "core/log_line_format.h"
#include "core/log_manager.h"

namespace Vorn {

namespace {

// Changed only while the manager's lock is held, so the count and the creation or destruction that
// depends on it happen as one step.
constinit std::atomic<int32_t> startCount{0};

int32_t LogInterfaceVersion()
{
    return 1;
}

// Setters build the manager when there is none, so a setting is never silently lost.
template <typename Change>
void ChangeManager(Change change)
{
    auto lock = LogManager::Lock();
    if (LogManager* manager = LogManager::GetOrCreate()) {
        change(*manager);
    }
}

// Entries are matched to the fields by position alone. Several share a signature, such as
// LogStart, LogStop, LogDisable and LogEnable, so swapping two of them would still compile and
// call the wrong function.
constexpr LogInterface kLogInterface = {
    LogInterfaceVersion,
    LogStart,
    LogStop,
    LogSetLevel,
    LogGetLevel,
    LogSetExcludedGroups,
    LogGetExcludedGroups,
    LogDisable,
    LogEnable,
    LogSetFlag,
    LogClearFlag,
    LogAddTarget,
    LogRemoveTarget,
    LogFindTarget,
    LogGetStdOutTarget,
    LogGetStdErrTarget,
    LogGetDebuggerTarget,
    LogGroupBit,
    LogGroupNames,
    LogFormatLine,
    LogLevelWord,
    LogExecutableName,
    LogLocalTime,
    LogTimestamp,
    LogFileTimestamp,
    LogWriteV,
};

}  // namespace

void LogStart()
{
    auto lock = LogManager::Lock();
    if (startCount.fetch_add(1) + 1 == 1) {
        LogManager::GetOrCreate();
    }
}

void LogStop()
{
    auto lock = LogManager::Lock();
    const int32_t count = startCount.load();
    // A stop without a matching start changes nothing: the count never drops below zero, and a
    // manager created by a setter alone stays alive.
    if (count <= 0) {
        return;
    }
    startCount.store(count - 1);
    // Tests the count from before the decrement: after two starts the first stop sees 2 and keeps
    // the manager, the second sees 1 and destroys it.
    if (count == 1) {
        LogManager::Destroy();
    }
}

void LogSetLevel(int32_t level)
{
    ChangeManager([level](LogManager& manager) { manager.SetLevel(level); });
}

int32_t LogGetLevel()
{
    auto lock = LogManager::Lock();
    const LogManager* manager = LogManager::Current();
    // Asking for the level does not create a manager; without one the answer is WARN.
    return manager != nullptr ? manager->GetLevel() : WARN;
}

void LogSetExcludedGroups(LogGroup groups)
{
    ChangeManager([groups](LogManager& manager) { manager.SetExcludedGroups(groups); });
}

LogGroup LogGetExcludedGroups()
{
    auto lock = LogManager::Lock();
    const LogManager* manager = LogManager::Current();
    return manager != nullptr ? manager->GetExcludedGroups() : XTR;
}

void LogDisable()
{
    ChangeManager([](LogManager& manager) { manager.SetDisabled(true); });
}

void LogEnable()
{
    ChangeManager([](LogManager& manager) { manager.SetDisabled(false); });
}

void LogSetFlag()
{
    ChangeManager([](LogManager& manager) { manager.SetFlag(true); });
}

void LogClearFlag()
{
    ChangeManager([](LogManager& manager) { manager.SetFlag(false); });
}

void LogAddTarget(LogTargetInterface* interface)
{
    ChangeManager([interface](LogManager& manager) { manager.AddTarget(interface); });
}

void LogRemoveTarget(LogTargetInterface* interface)
{
    auto lock = LogManager::Lock();
    // With no manager there is no target to remove, so none is created here.
    if (LogManager* manager = LogManager::Current()) {
        manager->RemoveTarget(interface);
    }
}

LogTargetInterface* LogFindTarget(const char* className)
{
    auto lock = LogManager::Lock();
    const LogManager* manager = LogManager::Current();
    return manager != nullptr ? manager->FindTarget(className) : nullptr;
}

LogTargetInterface* LogGetStdOutTarget()
{
    auto lock = LogManager::Lock();
    LogManager* manager = LogManager::Current();
    return manager != nullptr ? manager->StdOut().GetInterface() : nullptr;
}

LogTargetInterface* LogGetStdErrTarget()
{
    auto lock = LogManager::Lock();
    LogManager* manager = LogManager::Current();
    return manager != nullptr ? manager->StdErr().GetInterface() : nullptr;
}

LogTargetInterface* LogGetDebuggerTarget()
{
    auto lock = LogManager::Lock();
    LogManager* manager = LogManager::Current();
    return manager != nullptr ? manager->Debugger().GetInterface() : nullptr;
}

void LogGroupBit(LogGroup* out, const char* name)
{
    // An unknown name is registered by this call, not just looked up. With a null out the name is
    // not registered either.
    if (out != nullptr) {
        *out = RegisterLogGroup(name);
    }
}

size_t LogFormatLine(char* buffer, size_t size, const char* format, const LogRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    // Held while formatting: the executable name lives in the manager.
    auto lock = LogManager::Lock();
    const LogManager* manager = LogManager::Current();
    return FormatLogLine(buffer, size, format, *record, manager != nullptr ? manager->ExecutableName() : "<unknown>");
}

const char* LogExecutableName()
{
    auto lock = LogManager::Lock();
    const LogManager* manager = LogManager::Current();
    return manager != nullptr ? manager->ExecutableName() : "<unknown>";
}

void LogLocalTime(int32_t out[7])
{
    if (out != nullptr) {
        GetLocalTimeWords(out);
    }
}

const LogInterface* GetLogInterface()
{
    return &kLogInterface;
}

void ResetLogManagerForTesting()
{
    auto lock = LogManager::Lock();
    LogManager::Destroy();
    // Clearing the count makes earlier starts void: a LogStop right after the reset leaves the
    // fresh manager in place.
    startCount.store(0);
    LogManager::GetOrCreate();
}

}  // namespace Vorn

// The process-wide log manager: the filter settings, the list of registered targets and the
// three built-in targets. Everything in it is read and changed under the manager's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/console_log_targets.h"
#include "core/log.h"
#include "core/log_record.h"
#include "core/log_target.h"

namespace Vorn {

class LogManager {
public:
    static constexpr size_t kExecutablePathSize = 1024;

    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // The manager's lock. It outlives every manager, so creation, destruction, writes and target
    // changes from any thread serialise on it; it is re-entrant. Take it before a target's lock.
    static std::unique_lock<Platform::CriticalSection> Lock();
    // The manager, or null when there is none; call under the lock.
    static LogManager* Current();
    // The manager, built with the defaults when there is none; null when it cannot be built.
    static LogManager* GetOrCreate();
    // Unregisters every listed target, destroys the built-in targets and frees the manager.
    static void Destroy();

    // Appends without looking for duplicates; false when out of memory or interface is null.
    bool AddTarget(LogTargetInterface* interface);
    // Removes every occurrence.
    void RemoveTarget(LogTargetInterface* interface);
    // The first listed interface whose class name equals the text, else null.
    LogTargetInterface* FindTarget(const char* className) const;
    size_t TargetCount() const { return targets_.size(); }

    // Whether the manager's own filter (disabled flag, minimum level, excluded groups) lets a
    // message through.
    bool Accepts(int32_t level, LogGroup groups) const;
    // Hands the record to every listed target whose level and groups accept it, in list order.
    void Deliver(const LogRecord& record);

    void SetLevel(int32_t level) { minimumLevel_ = level; }
    int32_t GetLevel() const { return minimumLevel_; }
    void SetExcludedGroups(LogGroup groups) { excludedGroups_ = groups; }
    LogGroup GetExcludedGroups() const { return excludedGroups_; }
    void SetDisabled(bool disabled) { disabled_ = disabled; }
    bool IsDisabled() const { return disabled_; }
    // A flag kept for the control table; nothing in logging reads it.
    void SetFlag(bool flag) { flag_ = flag; }
    bool GetFlag() const { return flag_; }

    // The executable's file name; "<unknown>" when its path could not be read.
    const char* ExecutableName() const { return executableName_; }

    StdErrLogTarget& StdErr() { return stdErr_; }
    StdOutLogTarget& StdOut() { return stdOut_; }
    DebuggerConsoleLogTarget& Debugger() { return debugger_; }

private:
    LogManager() = default;
    ~LogManager() = default;

    void ReadExecutableName();

    std::vector<LogTargetInterface*> targets_;
    bool flag_ = false;
    bool disabled_ = false;
    int32_t minimumLevel_ = WARN;
    LogGroup excludedGroups_ = XTR;
    char executablePath_[kExecutablePathSize] = {};
    const char* executableName_ = "<unknown>";
    // Destroyed in reverse order: debugger, stdout, stderr.
    StdErrLogTarget stdErr_;
    StdOutLogTarget stdOut_;
    DebuggerConsoleLogTarget debugger_;
};

// The manager, built with the defaults when there is none.
LogManager* CreateLogManager();

}  // namespace Vorn

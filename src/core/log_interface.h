// The control surface of the process-wide log manager: its functions and the 26-entry table of
// them that the plugin runtime is handed (callers may use entries by position).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/log.h"
#include "core/log_record.h"
#include "core/log_target.h"

namespace Vorn {

// Start count: the first LogStart builds the manager, the LogStop that brings the count from 1 to
// 0 destroys it. A LogStop without a matching LogStart does nothing.
void LogStart();
void LogStop();
void LogSetLevel(int32_t level);
int32_t LogGetLevel();
void LogSetExcludedGroups(LogGroup groups);
LogGroup LogGetExcludedGroups();
void LogDisable();
void LogEnable();
void LogSetFlag();
void LogClearFlag();
// The list may hold an interface twice; removing takes out every occurrence.
void LogAddTarget(LogTargetInterface* interface);
void LogRemoveTarget(LogTargetInterface* interface);
// The first listed target whose class name equals the text, else null.
LogTargetInterface* LogFindTarget(const char* className);
// The built-in targets; null when there is no manager.
LogTargetInterface* LogGetStdOutTarget();
LogTargetInterface* LogGetStdErrTarget();
LogTargetInterface* LogGetDebuggerTarget();
void LogGroupBit(LogGroup* out, const char* name);
// LogGroupNames is declared in core/log_groups.h.
size_t LogFormatLine(char* buffer, size_t size, const char* format, const LogRecord* record);
const char* LogExecutableName();
void LogLocalTime(int32_t out[7]);
// LogLevelWord, LogTimestamp and LogFileTimestamp are declared in core/log_line_format.h;
// LogWriteV in core/log.h.

struct LogInterface {
    int32_t (*Version)();
    void (*LogStart)();
    void (*LogStop)();
    void (*LogSetLevel)(int32_t level);
    int32_t (*LogGetLevel)();
    void (*LogSetExcludedGroups)(LogGroup groups);
    LogGroup (*LogGetExcludedGroups)();
    void (*LogDisable)();
    void (*LogEnable)();
    void (*LogSetFlag)();
    void (*LogClearFlag)();
    void (*LogAddTarget)(LogTargetInterface* interface);
    void (*LogRemoveTarget)(LogTargetInterface* interface);
    LogTargetInterface* (*LogFindTarget)(const char* className);
    LogTargetInterface* (*LogGetStdOutTarget)();
    LogTargetInterface* (*LogGetStdErrTarget)();
    LogTargetInterface* (*LogGetDebuggerTarget)();
    void (*LogGroupBit)(LogGroup* out, const char* name);
    size_t (*LogGroupNames)(char* buffer, size_t size, LogGroup mask);
    size_t (*LogFormatLine)(char* buffer, size_t size, const char* format, const LogRecord* record);
    const char* (*LogLevelWord)(int32_t level);
    const char* (*LogExecutableName)();
    void (*LogLocalTime)(int32_t out[7]);
    size_t (*LogTimestamp)(char* buffer, size_t size, const int32_t words[7]);
    size_t (*LogFileTimestamp)(char* buffer, size_t size, const int32_t words[7]);
    void (*LogWriteV)(int32_t level, LogGroup groups, const char* format, va_list arguments);
};

const LogInterface* GetLogInterface();

// For tests: destroys the manager whatever the start count, sets the count to 0 and builds a
// fresh manager with the defaults.
void ResetLogManagerForTesting();

}  // namespace Vorn

/*
 * Three log targets that expand a record into a stack buffer and write the line to stderr, stdout
 * or the debugger output. The base class holds the shared expansion, and ConsoleSettings gives
 * each target its groups and line format with the same WARN level. Formatting is done before
 * OutputMutex is taken, so the lock covers just the output.
 */
#include "core/console_log_targets.h"

#include <cstdio>

#include "core/log_interface.h"
#include "platform/debugger.h"

namespace Vorn {

namespace {

constexpr const char* kConsoleLineFormat = "#E(#T): #L| #M";

LogTargetSettings ConsoleSettings(LogGroup included, LogGroup excluded, const char* format)
{
    LogTargetSettings settings;
    settings.level = WARN;
    settings.includedGroups = included;
    settings.excludedGroups = excluded;
    settings.format = format;
    return settings;
}

}  // namespace

BaseConsoleLogTarget::BaseConsoleLogTarget(const LogTargetSettings& settings) : LogTarget(settings)
{
    ForwardWritesToVirtual();
}

BaseConsoleLogTarget::~BaseConsoleLogTarget()
{
    Close();
}

const char* BaseConsoleLogTarget::GetClassName() const
{
    return "BaseConsoleLogTarget";
}

void BaseConsoleLogTarget::ExpandLine(const LogRecord& record, char* line) const
{
    LogFormatLine(line, kLineBufferSize, GetFormat(), &record);
}

StdErrLogTarget::StdErrLogTarget() : BaseConsoleLogTarget(ConsoleSettings(DBG, GEN, kConsoleLineFormat)) {}

// Closes here although the base destructor does too: by then this class's part is gone and a
// virtual call would no longer reach its Write. Close therefore runs more than once per object.
StdErrLogTarget::~StdErrLogTarget()
{
    Close();
}

const char* StdErrLogTarget::GetClassName() const
{
    return "StdErrLogTarget";
}

bool StdErrLogTarget::Write(const LogRecord& record)
{
    char line[kLineBufferSize];
    ExpandLine(record, line);
    std::lock_guard lock(OutputMutex());
    // fputs adds no line end, so any line end has to come from the expanded text.
    std::fputs(line, stderr);
    return true;
}

void StdErrLogTarget::Flush()
{
    std::fflush(stderr);
}

StdOutLogTarget::StdOutLogTarget() : BaseConsoleLogTarget(ConsoleSettings(GEN, DBG, "#M")) {}

StdOutLogTarget::~StdOutLogTarget()
{
    Close();
}

const char* StdOutLogTarget::GetClassName() const
{
    return "StdOutLogTarget";
}

bool StdOutLogTarget::Write(const LogRecord& record)
{
    char line[kLineBufferSize];
    ExpandLine(record, line);
    std::lock_guard lock(OutputMutex());
    std::fputs(line, stdout);
    // Relaxed is enough: the flag guards no other data, and its setter does not take the mutex.
    if (flushAfterWrite_.load(std::memory_order_relaxed)) {
        std::fflush(stdout);
    }
    return true;
}

void StdOutLogTarget::Flush()
{
    std::fflush(stdout);
}

DebuggerConsoleLogTarget::DebuggerConsoleLogTarget() : BaseConsoleLogTarget(ConsoleSettings(DBG, 0, kConsoleLineFormat))
{
}

DebuggerConsoleLogTarget::~DebuggerConsoleLogTarget()
{
    Close();
}

const char* DebuggerConsoleLogTarget::GetClassName() const
{
    return "DebuggerConsoleLogTarget";
}

bool DebuggerConsoleLogTarget::Write(const LogRecord& record)
{
    char line[kLineBufferSize];
    ExpandLine(record, line);
    std::lock_guard lock(OutputMutex());
    Platform::OutputDebugString(line);
    return true;
}

void DebuggerConsoleLogTarget::Flush() {}

}  // namespace Vorn

#include "core/log.h"

#include <cstdio>

#include "core/clock.h"
#include "core/log_manager.h"
#include "core/log_record.h"

namespace Vorn {

namespace {

void LogWriteCore(int32_t level, LogGroup groups, const char* format, va_list arguments)
{
    if (format == nullptr) {
        return;
    }
    {
        auto lock = LogManager::Lock();
        const LogManager* manager = LogManager::GetOrCreate();
        if (manager == nullptr || !manager->Accepts(level, groups)) {
            return;
        }
    }

    // Formatting and the clock stay outside the lock.
    LogRecord record;
    // The format is the caller's, checked where the caller's variadic entry is declared.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::vsnprintf(record.message, sizeof record.message, format, arguments);
#pragma GCC diagnostic pop
    if (length < 0) {
        record.message[0] = '\0';
    }
    GetLocalTimeWords(record.localTime);
    record.level = level;
    record.groups = groups;

    auto lock = LogManager::Lock();
    if (LogManager* manager = LogManager::GetOrCreate()) {
        manager->Deliver(record);
    }
}

}  // namespace

void LogWriteV(int32_t level, LogGroup groups, const char* format, va_list arguments)
{
    try {
        LogWriteCore(level, groups, format, arguments);
    } catch (...) {
        // A line that cannot be written is dropped; logging never fails its caller.
    }
}

void Log(LogLevel level, LogGroup groups, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogWriteV(level, groups, format, arguments);
    va_end(arguments);
}

}  // namespace Vorn

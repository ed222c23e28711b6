// The logging call of the whole plugin: a level, a group mask and a printf-style message, handed
// to the process-wide log manager, which filters it and passes it to its targets.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace Vorn {

// Unscoped so that both `LogLevel::WARN` and `WARN` read naturally at call sites.
enum LogLevel : int32_t {
    OKAY = 0,
    WARN = 1,
    ERROR = 2,
    ALWAYS = 3,
};

// One bit per three-letter group name; 0 means "no group" and passes every group filter.
using LogGroup = uint64_t;

// The built-in groups, bits 0 to 7 of the group table.
inline constexpr LogGroup DBG = LogGroup{1} << 0;
inline constexpr LogGroup GEN = LogGroup{1} << 1;
inline constexpr LogGroup XTR = LogGroup{1} << 2;
inline constexpr LogGroup PRF = LogGroup{1} << 3;
inline constexpr LogGroup MEM = LogGroup{1} << 4;
inline constexpr LogGroup DSK = LogGroup{1} << 5;
inline constexpr LogGroup NET = LogGroup{1} << 6;
inline constexpr LogGroup TST = LogGroup{1} << 7;

// Longest message a record carries; longer ones are cut.
inline constexpr int kMaxLogMessageLength = 4095;

// Formats the message with printf rules and hands it to the log manager (creating it when there
// is none). Pass outside data as an argument of "%s", never as the format. Never throws.
void Log(LogLevel level, LogGroup groups, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The same with the arguments already packed.
void LogWriteV(int32_t level, LogGroup groups, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

}  // namespace Vorn

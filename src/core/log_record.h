// What a log target receives for one accepted message: when, how severe, which groups, and the
// formatted text.
#pragma once

#include <cstdint>

#include "core/log.h"

namespace Vorn {

struct LogRecord {
    // Local time: year, month, day, hour, minute, second, millisecond.
    int32_t localTime[7];
    int32_t level;
    LogGroup groups;
    // The formatted message, NUL-terminated, at most kMaxLogMessageLength characters.
    char message[kMaxLogMessageLength + 1];
};

}  // namespace Vorn

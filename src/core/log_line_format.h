// Expansion of a log target's line format ("#D| #L| #G| #M") over a record, and the small texts
// it is made of: level words and timestamps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/log_record.h"

namespace Vorn {

// Marker for CopyStringBounded: copy as much as fits.
inline constexpr size_t kTruncate = static_cast<size_t>(-1);

// Copies at most count characters of text (as many as fit when count is kTruncate) into a
// buffer of the given size and always NUL-terminates it. Returns the length copied.
size_t CopyStringBounded(char* destination, size_t size, const char* text, size_t count);

// "  OKAY", "  WARN", " ERROR", "ALWAYS"; a level outside 0 to 3 gives "   ???".
const char* LogLevelWord(int32_t level);

// "%04d-%02d-%02dT%02d:%02d:%02d.%03d" of the seven local-time words.
size_t LogTimestamp(char* buffer, size_t size, const int32_t words[7]);

// "%04d-%02d-%02dT%02d-%02d-%02d" (no milliseconds; fit for file names).
size_t LogFileTimestamp(char* buffer, size_t size, const int32_t words[7]);

// Expands format over the record into buffer: "#D" time, "#E" executable name, "#G" group names,
// "#H" seconds since the first clock use, "#L" level word, "#M" message, "#T" thread id; "#"
// before any other character writes that character, a final "#" writes nothing. A line cut for
// room loses its last two characters. The line ends in exactly one "\n". Returns its length.
size_t FormatLogLine(char* buffer, size_t size, const char* format, const LogRecord& record,
                     const char* executableName);

}  // namespace Vorn

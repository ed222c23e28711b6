/*
 * Expands a line format over a log record into a caller's buffer and supplies the small texts that
 * go into it. FormatLogLine walks the format once: plain characters go straight into a LineWriter,
 * while a # token is first resolved to a text and then appended. The writer counts the free room
 * and remembers whether something was cut, and Finish uses both facts to close the line.
 */
#include "core/log_line_format.h"

#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/log_groups.h"
#include "platform/thread.h"

namespace Vorn {

namespace {

// Padded to six characters, like the word for unknown levels, so that what follows the level lines
// up.
constexpr const char* kLevelWords[4] = {"  OKAY", "  WARN", " ERROR", "ALWAYS"};
constexpr const char* kUnknownLevelWord = "   ???";

// snprintf that reports the length actually written, never the length it wanted.
template <typename... Args>
size_t PrintBounded(char* buffer, size_t size, const char* format, Args... args)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // Every caller passes a literal; a variadic template cannot carry the format attribute.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int wanted = std::snprintf(buffer, size, format, args...);
#pragma GCC diagnostic pop
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf returns the full length even when it cut the text: with size 8 and a wanted length
    // of 10, seven characters and the NUL are stored and 7 is returned.
    return static_cast<size_t>(wanted) < size ? static_cast<size_t>(wanted) : size - 1;
}

// The buffer being filled: room is counted from size - 2 so that the newline and the NUL always
// fit, and output goes on while at least two characters of room remain.
class LineWriter {
public:
    // size must be at least 2, or the subtraction wraps round to a huge room; FormatLogLine deals
    // with sizes 0 and 1 before it gets here.
    LineWriter(char* buffer, size_t size) : buffer_(buffer), room_(size - 2) {}

    bool HasRoom() const { return room_ >= 2; }

    // Only called while HasRoom().
    void Put(char c)
    {
        buffer_[length_++] = c;
        --room_;
    }

    void Append(const char* text) { Append(text, std::strlen(text)); }

    void Append(const char* text, size_t length)
    {
        const size_t taken = length < room_ ? length : room_;
        std::memcpy(buffer_ + length_, text, taken);
        length_ += taken;
        room_ -= taken;
        if (taken < length) {
            truncated_ = true;
        }
    }

    void MarkTruncated() { truncated_ = true; }

    size_t Finish()
    {
        // A cut line gives up two characters before the newline goes on. With size 10 the room is
        // 8, so the format abcdefghij stops after abcdefg with 1 left, shrinks to abcde and ends
        // as abcde plus newline, length 6.
        if (truncated_) {
            length_ -= length_ < 2 ? length_ : 2;
        }
        if (length_ == 0 || buffer_[length_ - 1] != '\n') {
            buffer_[length_++] = '\n';
        }
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char* buffer_;
    size_t room_;
    size_t length_ = 0;
    bool truncated_ = false;
};

void AppendElapsedSeconds(LineWriter& line)
{
    const float seconds = static_cast<float>(GetClockSeconds());
    const float millis = seconds * 1000.0f;
    // The clock starts at zero and only grows; the bounds keep the conversions defined.
    const long long whole = seconds > 0.0f && seconds < 1e15f ? static_cast<long long>(seconds) : 0;
    // The fraction comes from the total milliseconds: 12.5 seconds gives 12500, whose remainder by
    // 1000 is 500, so the text is 000012.500.
    const long long totalMillis = millis > 0.0f && millis < 1e18f ? static_cast<long long>(millis) : 0;
    char text[48];
    PrintBounded(text, sizeof text, "%06lld.%03lld", whole, totalMillis % 1000);
    line.Append(text);
}

}  // namespace

size_t CopyStringBounded(char* destination, size_t size, const char* text, size_t count)
{
    if (destination == nullptr || size == 0) {
        return 0;
    }
    size_t length = 0;
    if (text != nullptr) {
        // One place is kept for the NUL: size 4 with count 9 copies at most 3 characters.
        const size_t limit = count == kTruncate || count > size - 1 ? size - 1 : count;
        while (length < limit && text[length] != '\0') {
            destination[length] = text[length];
            ++length;
        }
    }
    destination[length] = '\0';
    return length;
}

const char* LogLevelWord(int32_t level)
{
    return level >= 0 && level < 4 ? kLevelWords[level] : kUnknownLevelWord;
}

size_t LogTimestamp(char* buffer, size_t size, const int32_t words[7])
{
    if (words == nullptr) {
        return CopyStringBounded(buffer, size, "", 0);
    }
    return PrintBounded(buffer, size, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", words[0], words[1], words[2], words[3],
                        words[4], words[5], words[6]);
}

size_t LogFileTimestamp(char* buffer, size_t size, const int32_t words[7])
{
    if (words == nullptr) {
        return CopyStringBounded(buffer, size, "", 0);
    }
    return PrintBounded(buffer, size, "%04d-%02d-%02dT%02d-%02d-%02d", words[0], words[1], words[2], words[3], words[4],
                        words[5]);
}

size_t FormatLogLine(char* buffer, size_t size, const char* format, const LogRecord& record, const char* executableName)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    LineWriter line(buffer, size);
    const char* cursor = format != nullptr ? format : "";
    char text[64];
    while (*cursor != '\0' && line.HasRoom()) {
        const char c = *cursor++;
        if (c != '#') {
            line.Put(c);
            continue;
        }
        const char token = *cursor;
        // A # at the very end leaves the cursor on the NUL, so the test after the loop does not
        // take the line for cut.
        if (token == '\0') {
            break;
        }
        ++cursor;
        switch (token) {
            case 'D':
                LogTimestamp(text, sizeof text, record.localTime);
                line.Append(text);
                break;
            case 'E':
                line.Append(executableName != nullptr ? executableName : "");
                break;
            case 'G': {
                char names[LogGroupTable::kSlotCount * 4 + 1];
                LogGroupNames(names, sizeof names, record.groups);
                line.Append(names);
                break;
            }
            case 'H':
                AppendElapsedSeconds(line);
                break;
            case 'L':
                line.Append(LogLevelWord(record.level));
                break;
            case 'M':
                // Bounded by the record's array even if a writer forgot the NUL.
                line.Append(record.message, strnlen(record.message, sizeof record.message));
                break;
            case 'T':
                PrintBounded(text, sizeof text, "%08X", static_cast<unsigned>(Platform::GetCurrentThreadId()));
                line.Append(text);
                break;
            default:
                // Nothing has been written since HasRoom was checked, so Put is allowed here; ##
                // comes this way and gives a single #.
                line.Put(token);
                break;
        }
    }
    // Format text left over means the loop stopped for lack of room. A lone final # does not
    // count, since it would have written nothing.
    if (*cursor != '\0' && !(cursor[0] == '#' && cursor[1] == '\0')) {
        line.MarkTruncated();
    }
    return line.Finish();
}

}  // namespace Vorn

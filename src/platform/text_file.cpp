/*
 * Reads files with plain descriptors into fixed buffers, either whole or line by line.
 * TextFileLines keeps its unread bytes between start_ and end_, and Next refills behind them when
 * they hold no complete line.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Vorn::Platform {

namespace {

// Windows descriptors are not inherited by default and have no close-on-exec flag.
#ifdef O_CLOEXEC
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
#else
// Binary mode keeps the C runtime from translating line endings, so the bytes arrive as stored.
constexpr int kReadFlags = O_RDONLY | O_BINARY;
#endif

// A signal can interrupt read before any data arrives; that is not an error, so the call is
// repeated.
ssize_t ReadRetrying(int fd, char* buffer, size_t size)
{
    for (;;) {
        const ssize_t count = read(fd, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

}  // namespace

ptrdiff_t ReadTextFile(const char* path, char* buffer, size_t capacity)
{
    if (path == nullptr || buffer == nullptr || capacity == 0) {
        return -1;
    }
    buffer[0] = '\0';
    const int fd = open(path, kReadFlags);
    if (fd < 0) {
        return -1;
    }
    size_t length = 0;
    // Loops because one read may return fewer bytes than asked; ends at end of file or with one
    // byte left for the terminator.
    while (length + 1 < capacity) {
        const ssize_t count = ReadRetrying(fd, buffer + length, capacity - 1 - length);
        if (count < 0) {
            close(fd);
            buffer[0] = '\0';
            return -1;
        }
        if (count == 0) {
            break;
        }
        length += static_cast<size_t>(count);
    }
    close(fd);
    buffer[length] = '\0';
    return static_cast<ptrdiff_t>(length);
}

TextFileLines::TextFileLines(const char* path) : fd_(path != nullptr ? open(path, kReadFlags) : -1) {}

TextFileLines::~TextFileLines()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

// With "ab\ncd" in the file, the calls give "ab", then "cd" although no newline ends it, then
// false.
bool TextFileLines::Next(std::string_view& line)
{
    if (fd_ < 0) {
        return false;
    }
    for (;;) {
        const char* begin = buffer_ + start_;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
        if (newline != nullptr) {
            const size_t length = static_cast<size_t>(newline - begin);
            start_ += length + 1;
            // This newline ends a line whose beginning was already handed out, so the tail before
            // it is dropped.
            if (skipping_) {
                skipping_ = false;
                continue;
            }
            line = std::string_view(begin, length);
            return true;
        }
        if (atEnd_) {
            // Leftover bytes count as a last line unless they are the tail of a cut one.
            const bool last = start_ < end_ && !skipping_;
            line = std::string_view(begin, end_ - start_);
            start_ = end_;
            skipping_ = false;
            return last;
        }
        // Moves the unfinished line to the front to make room for more; this overwrites the bytes
        // behind the previous view.
        if (start_ > 0) {
            std::memmove(buffer_, buffer_ + start_, end_ - start_);
            end_ -= start_;
            start_ = 0;
        }
        // A full buffer without a newline is handed out once as the cut line; further full buffers
        // of the same line are discarded.
        if (end_ == kBufferSize) {
            if (skipping_) {
                end_ = 0;
            } else {
                line = std::string_view(buffer_, end_);
                start_ = end_;
                skipping_ = true;
                return true;
            }
        }
        const ssize_t count = ReadRetrying(fd_, buffer_ + end_, kBufferSize - end_);
        // A read error is treated like the end of the file, so callers cannot tell the two apart.
        if (count <= 0) {
            atEnd_ = true;
        } else {
            end_ += static_cast<size_t>(count);
        }
    }
}

}  // namespace Vorn::Platform

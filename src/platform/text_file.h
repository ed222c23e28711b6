// Reading small kernel text files (sysfs, procfs) without allocating: the processor probe runs
// before main and must not depend on the allocator being ready.
#pragma once

#include <cstddef>
#include <string_view>

namespace Vorn::Platform {

// Reads at most capacity - 1 bytes of the file into buffer and NUL-terminates them. Returns the
// number of bytes read, or -1 when the file cannot be opened or read.
ptrdiff_t ReadTextFile(const char* path, char* buffer, size_t capacity);

// The lines of a file, read through a fixed buffer. A line longer than the buffer is handed out
// cut to the buffer's size and the rest of it is skipped.
class TextFileLines {
public:
    explicit TextFileLines(const char* path);
    ~TextFileLines();
    TextFileLines(const TextFileLines&) = delete;
    TextFileLines& operator=(const TextFileLines&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // The next line without its '\n'; the view stays valid until the next call. False at the end.
    bool Next(std::string_view& line);

private:
    static constexpr size_t kBufferSize = 4096;

    int fd_;
    size_t start_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    bool skipping_ = false;
    char buffer_[kBufferSize];
};

}  // namespace Vorn::Platform

#include "platform/memory_status.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace Vorn::Platform {

namespace {

// Both files are well under this size; a longer file is cut, which only loses later keys.
constexpr size_t kProcBufferSize = 8192;

// Size of the x86-64 user address space (47 bits less the guard page).
constexpr uint64_t kUserAddressSpace = (uint64_t{1} << 47) - 4096;

// Reads a whole /proc file into buffer, NUL-terminated; returns false when it cannot be read.
bool ReadProcFile(const char* path, char (&buffer)[kProcBufferSize])
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    size_t filled = 0;
    while (filled + 1 < kProcBufferSize) {
        const ssize_t got = read(fd, buffer + filled, kProcBufferSize - 1 - filled);
        if (got < 0) {
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    close(fd);
    buffer[filled] = '\0';
    return filled > 0;
}

// The number after "key:" at the start of a line, times 1024 when the line says "kB"; 0 when the
// key is absent.
uint64_t FindProcValue(const char* text, const char* key)
{
    const size_t keyLength = std::strlen(key);
    const char* line = text;
    while (*line != '\0') {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            const char* cursor = line + keyLength + 1;
            while (*cursor == ' ' || *cursor == '\t') {
                ++cursor;
            }
            uint64_t value = 0;
            while (*cursor >= '0' && *cursor <= '9') {
                value = value * 10 + static_cast<uint64_t>(*cursor - '0');
                ++cursor;
            }
            while (*cursor == ' ') {
                ++cursor;
            }
            return (cursor[0] == 'k' && cursor[1] == 'B') ? value * 1024 : value;
        }
        const char* next = std::strchr(line, '\n');
        if (next == nullptr) {
            break;
        }
        line = next + 1;
    }
    return 0;
}

}  // namespace

bool GlobalMemoryStatusEx(GlobalMemoryStatus* status)
{
    if (status == nullptr) {
        return false;
    }
    *status = GlobalMemoryStatus{};
    char meminfo[kProcBufferSize];
    if (!ReadProcFile("/proc/meminfo", meminfo)) {
        return false;
    }
    const uint64_t total = FindProcValue(meminfo, "MemTotal");
    uint64_t available = FindProcValue(meminfo, "MemAvailable");
    if (available == 0) {
        available = FindProcValue(meminfo, "MemFree");
    }
    if (total == 0) {
        return false;
    }
    if (available > total) {
        available = total;
    }
    // Windows' page-file figures are the commit limit: physical memory plus swap.
    const uint64_t swapTotal = FindProcValue(meminfo, "SwapTotal");
    const uint64_t swapFree = FindProcValue(meminfo, "SwapFree");

    uint64_t totalVirtual = kUserAddressSpace;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < totalVirtual) {
        totalVirtual = limit.rlim_cur;
    }
    uint64_t usedVirtual = 0;
    char processStatus[kProcBufferSize];
    if (ReadProcFile("/proc/self/status", processStatus)) {
        usedVirtual = FindProcValue(processStatus, "VmSize");
    }

    status->memoryLoad = (total - available) * 100 / total;
    status->totalPhysical = total;
    status->availablePhysical = available;
    status->totalPageFile = total + swapTotal;
    status->availablePageFile = available + swapFree;
    status->totalVirtual = totalVirtual;
    status->availableVirtual = usedVirtual < totalVirtual ? totalVirtual - usedVirtual : 0;
    status->availableExtendedVirtual = 0;
    return true;
}

bool GetProcessMemoryInfo(ProcessMemoryCounters* counters)
{
    if (counters == nullptr) {
        return false;
    }
    *counters = ProcessMemoryCounters{};
    char processStatus[kProcBufferSize];
    if (!ReadProcFile("/proc/self/status", processStatus)) {
        return false;
    }
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        counters->pageFaultCount = static_cast<uint64_t>(usage.ru_minflt) + static_cast<uint64_t>(usage.ru_majflt);
    }
    counters->peakWorkingSetSize = FindProcValue(processStatus, "VmHWM");
    counters->workingSetSize = FindProcValue(processStatus, "VmRSS");
    // The process's private writable memory is the nearest Linux figure to its commit charge.
    const uint64_t privateBytes = FindProcValue(processStatus, "VmData") + FindProcValue(processStatus, "VmStk");
    counters->pagefileUsage = privateBytes;
    counters->peakPagefileUsage = FindProcValue(processStatus, "VmPeak");
    counters->privateUsage = privateBytes;
    return true;
}

}  // namespace Vorn::Platform

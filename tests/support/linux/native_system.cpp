#include "support/native_system.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace Vorn::Testing {

namespace {

constexpr int kProcessors = 8192;
constexpr size_t kWords = CPU_ALLOC_SIZE(kProcessors) / sizeof(uint64_t);

NativeAffinity AffinityOf(pid_t who)
{
    NativeAffinity words(kWords);
    if (sched_getaffinity(who, words.size() * sizeof(uint64_t), reinterpret_cast<cpu_set_t*>(words.data())) != 0) {
        words.clear();
    }
    return words;
}

}  // namespace

uint32_t NativeThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

bool UseTimeZone(const char* name)
{
    setenv("TZ", name, 1);
    tzset();
    return true;
}

std::tm NativeLocalTime(std::time_t time)
{
    std::tm parts{};
    localtime_r(&time, &parts);
    return parts;
}

std::FILE* TemporaryFile()
{
    return std::tmpfile();
}

void SetEnvironment(const char* name, const char* value)
{
    setenv(name, value, 1);
}

void UnsetEnvironment(const char* name)
{
    unsetenv(name);
}

const char* ForeignLibraryName()
{
    // The C math library is always there.
    return "libm.so.6";
}

NativeAffinity ProcessAffinity()
{
    return AffinityOf(getpid());
}

NativeAffinity ThreadAffinity()
{
    return AffinityOf(0);
}

bool PinThreadToFirstProcessor()
{
    NativeAffinity current = ThreadAffinity();
    const size_t size = current.size() * sizeof(uint64_t);
    const auto* set = reinterpret_cast<const cpu_set_t*>(current.data());
    for (int processor = 0; processor < kProcessors; ++processor) {
        if (CPU_ISSET_S(processor, size, set)) {
            NativeAffinity single(current.size(), 0);
            CPU_SET_S(processor, size, reinterpret_cast<cpu_set_t*>(single.data()));
            return sched_setaffinity(0, size, reinterpret_cast<cpu_set_t*>(single.data())) == 0;
        }
    }
    return false;
}

}  // namespace Vorn::Testing

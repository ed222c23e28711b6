#include "support/native_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace Vorn::Testing {

uint32_t NativeThreadId()
{
    return ::GetCurrentThreadId();
}

bool UseTimeZone(const char* name)
{
    const char* started = std::getenv("TZ");
    return started != nullptr && std::strcmp(started, name) == 0;
}

std::tm NativeLocalTime(std::time_t time)
{
    std::tm parts{};
    localtime_s(&parts, &time);
    return parts;
}

std::FILE* TemporaryFile()
{
    char directory[MAX_PATH + 1] = {};
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(sizeof directory, directory);
    if (length == 0 || length > MAX_PATH || ::GetTempFileNameA(directory, "yev", 0, path) == 0) {
        return nullptr;
    }
    // "D": the runtime deletes the file when it is closed.
    return std::fopen(path, "w+bD");
}

void SetEnvironment(const char* name, const char* value)
{
    _putenv_s(name, value);
}

void UnsetEnvironment(const char* name)
{
    _putenv_s(name, "");
}

const char* ForeignLibraryName()
{
    return "kernel32.dll";
}

NativeAffinity ProcessAffinity()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        return {};
    }
    return {process};
}

NativeAffinity ThreadAffinity()
{
    // Windows only tells a thread's affinity when it is set: set it to itself through the process
    // mask and back.
    const DWORD_PTR process = ProcessAffinity().empty() ? 0 : static_cast<DWORD_PTR>(ProcessAffinity()[0]);
    const HANDLE thread = ::GetCurrentThread();
    const DWORD_PTR current = ::SetThreadAffinityMask(thread, process);
    ::SetThreadAffinityMask(thread, current);
    return {current};
}

bool PinThreadToFirstProcessor()
{
    const DWORD_PTR current = static_cast<DWORD_PTR>(ThreadAffinity()[0]);
    if (current == 0) {
        return false;
    }
    return ::SetThreadAffinityMask(::GetCurrentThread(), current & (~current + 1)) != 0;
}

}  // namespace Vorn::Testing

#include "platform/debugger.h"

#include <mutex>

#include "platform/debugger_sink.h"
#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

namespace {

// OutputDebugStringA raises this notification; with no debugger attached, the process's own
// exception handlers see it first, so a handler can read the text as a debugger would.
LONG CALLBACK WatchDebugOutput(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != DBG_PRINTEXCEPTION_C || record.NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    AppendToDebuggerSink(reinterpret_cast<const char*>(record.ExceptionInformation[1]));
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The watcher is installed by the first reader only: a process nobody reads the sink of keeps the
// system's own handling of debug output.
void StartWatching()
{
    static std::once_flag once;
    std::call_once(once, [] { ::AddVectoredExceptionHandler(1, &WatchDebugOutput); });
}

}  // namespace

void OutputDebugString(const char* text)
{
    if (text != nullptr) {
        ::OutputDebugStringA(text);
    }
}

std::string DebuggerSinkText()
{
    StartWatching();
    return DebuggerSinkContents();
}

void ClearDebuggerSink()
{
    StartWatching();
    EmptyDebuggerSink();
}

}  // namespace Vorn::Platform

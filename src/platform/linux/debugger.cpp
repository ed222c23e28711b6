/*
 * Passes each call straight to the shared in-process sink, which ignores a null text.
 */
#include "platform/debugger.h"

#include "platform/debugger_sink.h"

namespace Vorn::Platform {

void OutputDebugString(const char* text)
{
    AppendToDebuggerSink(text);
}

std::string DebuggerSinkText()
{
    return DebuggerSinkContents();
}

void ClearDebuggerSink()
{
    EmptyDebuggerSink();
}

}  // namespace Vorn::Platform

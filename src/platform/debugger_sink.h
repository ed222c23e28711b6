// The in-process copy of the debugger output that tests read: fed by the Linux layer directly and
// on Windows by a watcher of the system's debug-output notifications.
#pragma once

#include <string>

namespace Vorn::Platform {

void AppendToDebuggerSink(const char* text);
std::string DebuggerSinkContents();
void EmptyDebuggerSink();

}  // namespace Vorn::Platform

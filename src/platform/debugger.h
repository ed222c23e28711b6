// OutputDebugStringA, and a sink of what it wrote that tests read: on Windows the sink watches
// the system's debug-output notifications once read; on Linux there is no debugger and the text
// goes to the sink alone.
#pragma once

#include <string>

namespace Vorn::Platform {

void OutputDebugString(const char* text);

// Everything written since the last clear.
std::string DebuggerSinkText();
void ClearDebuggerSink();

}  // namespace Vorn::Platform

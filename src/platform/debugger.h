// Linux stand-in for OutputDebugStringA: there is no debugger to receive the text, so it is kept
// in an in-process sink that tests read.
#pragma once

#include <string>

namespace Vorn::Platform {

void OutputDebugString(const char* text);

// Everything written since the last clear.
std::string DebuggerSinkText();
void ClearDebuggerSink();

}  // namespace Vorn::Platform

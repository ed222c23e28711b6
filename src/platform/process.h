// Ending the process at once, as the fatal conditions of the plugin require.
#pragma once

namespace Vorn::Platform {

// Flushes the standard streams and ends the process with the given code, running no exit
// handlers or static destructors.
[[noreturn]] void TerminateProcess(int exitCode);

}  // namespace Vorn::Platform

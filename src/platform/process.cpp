/*
 * Flushes stdout and stderr by hand, because _Exit leaves buffered output unwritten.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

namespace Vorn::Platform {

void TerminateProcess(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

}  // namespace Vorn::Platform

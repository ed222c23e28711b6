/*
 * Asks the kernel directly through the raw system call.
 */
#include "platform/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Vorn::Platform {

uint32_t GetCurrentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

}  // namespace Vorn::Platform

/*
 * Resolves the running executable's path through its /proc link.
 */
#include "platform/module.h"

#include <unistd.h>

namespace Vorn::Platform {

size_t GetModuleFileName(char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // readlink adds no terminator, so one byte is kept back.
    const ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
    if (length <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    buffer[length] = '\0';
    return static_cast<size_t>(length);
}

}  // namespace Vorn::Platform

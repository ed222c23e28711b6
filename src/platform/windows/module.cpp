#include "platform/module.h"

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

size_t GetModuleFileName(char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const DWORD capacity = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    DWORD length = ::GetModuleFileNameA(nullptr, buffer, capacity);
    // A cut path fills the whole buffer and, on older systems, is not NUL-terminated.
    if (length >= capacity) {
        length = capacity - 1;
    }
    buffer[length] = '\0';
    return length;
}

}  // namespace Vorn::Platform

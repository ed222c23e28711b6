#include "platform/thread.h"

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

uint32_t GetCurrentThreadId()
{
    return ::GetCurrentThreadId();
}

}  // namespace Vorn::Platform

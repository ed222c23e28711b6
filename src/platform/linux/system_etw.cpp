/*
 * Reports success without doing anything, so callers need no separate path where the system has no
 * tracing.
 */
#include "platform/system_etw.h"

namespace Vorn::Platform {

uint32_t SystemEventRegister(const Guid& /*provider*/, RegHandle /*recorderHandle*/, RegHandle& systemHandle)
{
    // Set on success too, so the caller's handle is never left uninitialized.
    systemHandle = 0;
    return kErrorSuccess;
}

uint32_t SystemEventWrite(RegHandle /*systemHandle*/, const EventDescriptor* /*descriptor*/, uint32_t /*userDataCount*/,
                          const EventDataDescriptor* /*userData*/)
{
    return kErrorSuccess;
}

void SystemEventUnregister(RegHandle /*systemHandle*/) {}

}  // namespace Vorn::Platform

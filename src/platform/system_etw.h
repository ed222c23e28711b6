// The target's own event tracing behind the recorder of etw.h. On Windows these are the system's
// EventRegister, EventWrite and EventUnregister, looked up in "Advapi32.dll" at run time; the
// Linux layer has no system tracing and only the recorder's sessions exist there.
#pragma once

#include <cstdint>

#include "platform/etw.h"

namespace Vorn::Platform {

// Registers the provider with the system; its enable notifications come back through
// DeliverSystemEnable with the recorder's handle. systemHandle is 0 when there is no system
// tracing.
uint32_t SystemEventRegister(const Guid& provider, RegHandle recorderHandle, RegHandle& systemHandle);
uint32_t SystemEventWrite(RegHandle systemHandle, const EventDescriptor* descriptor, uint32_t userDataCount,
                          const EventDataDescriptor* userData);
// Returns once no system notification for the handle runs any more.
void SystemEventUnregister(RegHandle systemHandle);

// Called by the system layer when a system session enables or disables a provider.
void DeliverSystemEnable(RegHandle recorderHandle, uint32_t isEnabled, uint8_t level, uint64_t matchAnyKeyword,
                         uint64_t matchAllKeyword, const EventFilterDescriptor* filterData);

}  // namespace Vorn::Platform

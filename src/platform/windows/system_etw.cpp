#include "platform/system_etw.h"

#include <cstdint>

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

namespace {

// The system's records have the same layout as this layer's (GUID, EVENT_DESCRIPTOR,
// EVENT_DATA_DESCRIPTOR, EVENT_FILTER_DESCRIPTOR); only the calling convention differs.
using SystemEnableCallback = void(WINAPI*)(const Guid*, ULONG, UCHAR, ULONGLONG, ULONGLONG,
                                           const EventFilterDescriptor*, void*);
using RegisterFunction = ULONG(WINAPI*)(const Guid*, SystemEnableCallback, void*, RegHandle*);
using WriteFunction = ULONG(WINAPI*)(RegHandle, const EventDescriptor*, ULONG, const EventDataDescriptor*);
using UnregisterFunction = ULONG(WINAPI*)(RegHandle);

struct SystemTracing {
    RegisterFunction eventRegister = nullptr;
    WriteFunction eventWrite = nullptr;
    UnregisterFunction eventUnregister = nullptr;
};

const SystemTracing& Tracing()
{
    static const SystemTracing tracing = [] {
        SystemTracing found;
        // Kept loaded for the life of the process: providers unregister during static destruction.
        const HMODULE advapi = ::LoadLibraryA("Advapi32.dll");
        found.eventRegister = LookUpFunction<RegisterFunction>(advapi, "EventRegister");
        found.eventWrite = LookUpFunction<WriteFunction>(advapi, "EventWrite");
        found.eventUnregister = LookUpFunction<UnregisterFunction>(advapi, "EventUnregister");
        return found;
    }();
    return tracing;
}

void WINAPI OnSystemEnable(const Guid* /*sourceId*/, ULONG isEnabled, UCHAR level, ULONGLONG matchAnyKeyword,
                           ULONGLONG matchAllKeyword, const EventFilterDescriptor* filterData, void* context)
{
    DeliverSystemEnable(static_cast<RegHandle>(reinterpret_cast<uintptr_t>(context)), isEnabled, level, matchAnyKeyword,
                        matchAllKeyword, filterData);
}

}  // namespace

uint32_t SystemEventRegister(const Guid& provider, RegHandle recorderHandle, RegHandle& systemHandle)
{
    systemHandle = 0;
    const SystemTracing& tracing = Tracing();
    if (tracing.eventRegister == nullptr) {
        return kErrorSuccess;
    }
    void* context = reinterpret_cast<void*>(static_cast<uintptr_t>(recorderHandle));
    return tracing.eventRegister(&provider, &OnSystemEnable, context, &systemHandle);
}

uint32_t SystemEventWrite(RegHandle systemHandle, const EventDescriptor* descriptor, uint32_t userDataCount,
                          const EventDataDescriptor* userData)
{
    const SystemTracing& tracing = Tracing();
    if (systemHandle == 0 || tracing.eventWrite == nullptr) {
        return kErrorSuccess;
    }
    return tracing.eventWrite(systemHandle, descriptor, userDataCount, userData);
}

void SystemEventUnregister(RegHandle systemHandle)
{
    const SystemTracing& tracing = Tracing();
    if (systemHandle != 0 && tracing.eventUnregister != nullptr) {
        tracing.eventUnregister(systemHandle);
    }
}

}  // namespace Vorn::Platform

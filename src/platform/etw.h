// Event Tracing for Windows: EventRegister, EventWrite and EventUnregister through an in-process
// recorder to the system's tracing (Advapi32.dll on Windows, none on Linux), with trace sessions
// that tests enable and a record of what the providers registered and wrote.
#pragma once

#include <cstdint>
#include <vector>

namespace Vorn::Platform {

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

bool operator==(const Guid& left, const Guid& right);

using RegHandle = uint64_t;

struct EventDescriptor {
    uint16_t id;
    uint8_t version;
    uint8_t channel;
    uint8_t level;
    uint8_t opcode;
    uint16_t task;
    uint64_t keyword;
};

// One field of an event: its bytes as an address and a size.
struct EventDataDescriptor {
    uint64_t ptr;
    uint32_t size;
    uint32_t reserved;
};

struct EventFilterDescriptor {
    uint64_t ptr;
    uint32_t size;
    uint32_t type;
};

// isEnabled values of the enable callback.
inline constexpr uint32_t kEventControlDisableProvider = 0;
inline constexpr uint32_t kEventControlEnableProvider = 1;
inline constexpr uint32_t kEventControlCaptureState = 2;

using EnableCallback = void (*)(const Guid* sourceId, uint32_t isEnabled, uint8_t level, uint64_t matchAnyKeyword,
                                uint64_t matchAllKeyword, const EventFilterDescriptor* filterData,
                                void* callbackContext);

// The Windows error codes these calls return.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorArithmeticOverflow = 534;

// Registers a provider; when a session already has it enabled, the callback runs before this
// returns, as ETW does. The callback is never called after EventUnregister of its handle returns.
uint32_t EventRegister(const Guid* providerId, EnableCallback callback, void* callbackContext, RegHandle* handle);
// Records the event of a registered handle (fields copied, 64 KB in all at most).
uint32_t EventWrite(RegHandle handle, const EventDescriptor* descriptor, uint32_t userDataCount,
                    const EventDataDescriptor* userData);
uint32_t EventUnregister(RegHandle handle);

// The recorder, for tests.

struct EtwRegistration {
    Guid provider;
    RegHandle handle;
    bool registered;  // false once unregistered
};

struct EtwWrittenEvent {
    Guid provider;
    RegHandle handle;
    EventDescriptor descriptor;
    std::vector<std::vector<uint8_t>> fields;
};

// Every registration in call order (those still registered are never forgotten), the handles
// unregistered in call order, and the events written.
std::vector<EtwRegistration> EtwRegistrations();
std::vector<RegHandle> EtwUnregistrations();
std::vector<EtwWrittenEvent> EtwWrittenEvents();

// Forgets finished registrations, unregistrations and events; live registrations and sessions stay.
void ClearEtwRecording();

// A trace session enabling (or disabling) one provider: the registered providers of that GUID
// get their enable callback now, and providers registered later get it inside EventRegister.
void EnableEtwSession(const Guid& provider, uint8_t level, uint64_t matchAnyKeyword, uint64_t matchAllKeyword);
void DisableEtwSession(const Guid& provider);
void DisableAllEtwSessions();

}  // namespace Vorn::Platform

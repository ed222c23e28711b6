// The library's four ETW providers: registered when the library loads and unregistered at exit.
// The one event ever written, right after registration, names the thread that loaded the library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/etw.h"

namespace Vorn {

// The three ETW functions as looked up in the tracing library; a missing one is null and its
// calls are skipped.
struct EventTracingFunctions {
    decltype(&Platform::EventRegister) eventRegister = nullptr;
    decltype(&Platform::EventWrite) eventWrite = nullptr;
    decltype(&Platform::EventUnregister) eventUnregister = nullptr;
};

// Loads the library ("Advapi32.dll") and looks up "EventRegister", "EventWrite" and
// "EventUnregister"; all null when the library cannot be loaded.
EventTracingFunctions LoadEventTracingFunctions(const char* libraryName);

// The second provider's first event: id 103, version 0, channel 0, level 0, opcode 14, task 2,
// keyword 1; its fields are the current thread id (32-bit) and the text "Main thread".
inline constexpr Platform::EventDescriptor kMainThreadEvent{103, 0, 0, 0, 14, 2, 1};
inline constexpr char kMainThreadText[] = "Main thread";

class EtwProviders {
public:
    static constexpr size_t kProviderCount = 4;
    static constexpr size_t kMaxEventsPerProvider = 1;

    // Registers the providers in order; when the second provider's first event is then enabled,
    // writes it once.
    explicit EtwProviders(const EventTracingFunctions& functions) noexcept;
    // Unregisters the providers, the fourth first.
    ~EtwProviders();
    EtwProviders(const EtwProviders&) = delete;
    EtwProviders& operator=(const EtwProviders&) = delete;

    static const Platform::Guid& ProviderId(size_t provider);

    bool IsRegistered(size_t provider) const;
    Platform::RegHandle Handle(size_t provider) const;
    // Whether a session has enabled the provider, and whether its level and keywords take the
    // provider's event number event.
    bool IsEnabled(size_t provider) const;
    bool IsEventEnabled(size_t provider, size_t event) const;

    // The performance-counter frequency kept at set-up.
    uint64_t PerformanceFrequency() const { return performanceFrequency_; }

private:
    struct Provider {
        const Platform::EventDescriptor* events;
        size_t eventCount;
        Platform::RegHandle handle;
        bool registered;
        bool enabled;
        bool eventEnabled[kMaxEventsPerProvider];
    };

    static void EnableCallback(const Platform::Guid* sourceId, uint32_t isEnabled, uint8_t level,
                               uint64_t matchAnyKeyword, uint64_t matchAllKeyword,
                               const Platform::EventFilterDescriptor* filterData, void* callbackContext);
    void WriteMainThreadEvent() const;

    EventTracingFunctions functions_;
    uint64_t performanceFrequency_;
    Provider providers_[kProviderCount];
};

// The providers set up at load.
const EtwProviders& LoadedEtwProviders();

}  // namespace Vorn

/*
 * Registers a fixed set of ETW providers during static initialisation, through functions looked up
 * at run time, so that where they are missing the providers simply read as unregistered. ETW
 * reports session changes to EnableCallback, which gets the address of one Provider entry and
 * notes there whether the provider and its events are wanted. The constructor fills in the event
 * table before registering and reads those flags afterwards to decide on its single write. The
 * destructor unregisters the entries before their storage goes away.
 */
#include "core/etw_providers.h"

#include <iterator>

#include "core/clock.h"
#include "platform/library.h"
#include "platform/thread.h"

namespace Vorn {

namespace {

constexpr Platform::Guid kProviderIds[EtwProviders::kProviderCount] = {
    {0x3f6c2a91, 0x5d04, 0x4b7e, {0x9a, 0x13, 0x6e, 0x27, 0xc4, 0x81, 0x0d, 0x51}},
    {0x3f6c2a92, 0x5d04, 0x4b7e, {0x9a, 0x13, 0x6e, 0x27, 0xc4, 0x81, 0x0d, 0x52}},
    {0x3f6c2a93, 0x5d04, 0x4b7e, {0x9a, 0x13, 0x6e, 0x27, 0xc4, 0x81, 0x0d, 0x53}},
    {0x3f6c2a94, 0x5d04, 0x4b7e, {0x9a, 0x13, 0x6e, 0x27, 0xc4, 0x81, 0x0d, 0x54}},
};

constexpr size_t kMainThreadProvider = 1;
constexpr Platform::EventDescriptor kMainThreadProviderEvents[] = {kMainThreadEvent};

// A session takes an event when its level admits the event's (0 admits all) and, for an event
// with keywords, they meet the session's any-mask and hold all of its all-mask.
bool SessionTakes(const Platform::EventDescriptor& event, uint8_t level, uint64_t matchAnyKeyword,
                  uint64_t matchAllKeyword)
{
    // Level 0 on the event passes any session level, so for kMainThreadEvent the keyword decides.
    // Its keyword 1 passes an any-mask of 3 with an all-mask of 1, but not with an all-mask of 3,
    // because bit 1 is missing.
    const bool levelTaken = level == 0 || event.level <= level;
    const bool keywordTaken = event.keyword == 0 || ((event.keyword & matchAnyKeyword) != 0 &&
                                                     (event.keyword & matchAllKeyword) == matchAllKeyword);
    return levelTaken && keywordTaken;
}

template <typename Function>
Function LookUp(const Platform::Library* library, const char* name)
{
    return reinterpret_cast<Function>(Platform::GetProcAddress(library, name));
}

}  // namespace

EventTracingFunctions LoadEventTracingFunctions(const char* libraryName)
{
    EventTracingFunctions functions;
    // The library is not released here, since the returned pointers lead into it and are good only
    // while it stays loaded.
    const Platform::Library* library = Platform::LoadLibrary(libraryName);
    if (library == nullptr) {
        return functions;
    }
    functions.eventRegister = LookUp<decltype(functions.eventRegister)>(library, "EventRegister");
    functions.eventWrite = LookUp<decltype(functions.eventWrite)>(library, "EventWrite");
    functions.eventUnregister = LookUp<decltype(functions.eventUnregister)>(library, "EventUnregister");
    return functions;
}

EtwProviders::EtwProviders(const EventTracingFunctions& functions) noexcept
    : functions_(functions), performanceFrequency_(GetPerformanceFrequency()), providers_{}
{
    // This must come before registration: ETW can call EnableCallback from inside EventRegister,
    // and with an event count of 0 the callback would leave the event's flag unset.
    providers_[kMainThreadProvider].events = kMainThreadProviderEvents;
    providers_[kMainThreadProvider].eventCount = std::size(kMainThreadProviderEvents);
    // Providers left zeroed answer false to the state queries and give the destructor nothing to
    // unregister.
    if (functions_.eventRegister == nullptr) {
        return;
    }
    for (size_t index = 0; index < kProviderCount; ++index) {
        // ETW keeps this address as the callback context until the provider is unregistered, so
        // the entry must not move; the class is not copyable for that reason.
        Provider& provider = providers_[index];
        Platform::RegHandle handle = 0;
        provider.registered = functions_.eventRegister(&kProviderIds[index], &EnableCallback, &provider, &handle) ==
                              Platform::kErrorSuccess;
        // A provider that fails to register keeps handle 0, and the loop goes on to the others.
        provider.handle = provider.registered ? handle : 0;
    }
    // True only if a session had already enabled the provider and the callback ran during
    // registration. A session that starts later does not get the event.
    if (IsEventEnabled(kMainThreadProvider, 0)) {
        WriteMainThreadEvent();
    }
}

EtwProviders::~EtwProviders()
{
    // The test decrements after comparing, so the body sees 3 down to 0 and the unsigned index
    // never wraps inside it.
    for (size_t index = kProviderCount; index-- > 0;) {
        Provider& provider = providers_[index];
        if (provider.registered && functions_.eventUnregister != nullptr) {
            functions_.eventUnregister(provider.handle);
        }
        provider.registered = false;
        provider.handle = 0;
    }
}

const Platform::Guid& EtwProviders::ProviderId(size_t provider)
{
    // An unknown number gives the first provider's id, so the reference is always valid.
    return kProviderIds[provider < kProviderCount ? provider : 0];
}

bool EtwProviders::IsRegistered(size_t provider) const
{
    return provider < kProviderCount && providers_[provider].registered;
}

Platform::RegHandle EtwProviders::Handle(size_t provider) const
{
    return provider < kProviderCount ? providers_[provider].handle : 0;
}

bool EtwProviders::IsEnabled(size_t provider) const
{
    return provider < kProviderCount && providers_[provider].enabled;
}

bool EtwProviders::IsEventEnabled(size_t provider, size_t event) const
{
    // The event count is compared before the flag is read; providers without events therefore
    // answer false for any event number.
    return provider < kProviderCount && event < providers_[provider].eventCount &&
           providers_[provider].eventEnabled[event];
}

void EtwProviders::EnableCallback(const Platform::Guid* /*sourceId*/, uint32_t isEnabled, uint8_t level,
                                  uint64_t matchAnyKeyword, uint64_t matchAllKeyword,
                                  const Platform::EventFilterDescriptor* /*filterData*/, void* callbackContext)
{
    auto* provider = static_cast<Provider*>(callbackContext);
    if (provider == nullptr) {
        return;
    }
    if (isEnabled == Platform::kEventControlDisableProvider) {
        provider->enabled = false;
        for (size_t event = 0; event < provider->eventCount; ++event) {
            provider->eventEnabled[event] = false;
        }
    } else if (isEnabled == Platform::kEventControlEnableProvider) {
        provider->enabled = true;
        for (size_t event = 0; event < provider->eventCount; ++event) {
            // Each enable call decides afresh, replacing the answer left by an earlier one.
            provider->eventEnabled[event] =
                SessionTakes(provider->events[event], level, matchAnyKeyword, matchAllKeyword);
        }
    }
    // A capture-state request changes nothing: these providers keep no state to report.
}

void EtwProviders::WriteMainThreadEvent() const
{
    const Provider& provider = providers_[kMainThreadProvider];
    if (functions_.eventWrite == nullptr || !provider.registered) {
        return;
    }
    const uint32_t threadId = Platform::GetCurrentThreadId();
    // The descriptors hold addresses, not values, so threadId must live until the write returns.
    // The text's size includes its terminating zero, 12 bytes in all.
    const Platform::EventDataDescriptor fields[] = {
        {reinterpret_cast<uintptr_t>(&threadId), sizeof threadId, 0},
        {reinterpret_cast<uintptr_t>(kMainThreadText), sizeof kMainThreadText, 0},
    };
    functions_.eventWrite(provider.handle, &kMainThreadEvent, std::size(fields), fields);
}

namespace {

// Set up by the library's static initialisation and unregistered by its static destruction.
EtwProviders loadedEtwProviders(LoadEventTracingFunctions("Advapi32.dll"));

}  // namespace

const EtwProviders& LoadedEtwProviders()
{
    return loadedEtwProviders;
}

}  // namespace Vorn

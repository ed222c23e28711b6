/*
 * Keeps an in-process record of ETW providers, their events and the test sessions, and passes
 * registrations and writes on to the system's tracing. Enable callbacks come by two paths: from
 * test sessions, under the dispatch lock, and from the system through DeliverSystemEnable, without
 * it. All state sits in one leaked object guarded by its mutex. Where both locks are needed,
 * dispatch is taken first, and the mutex is released before a callback or a system call so that a
 * callback can call back into this code.
 */
#include "platform/etw.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/system_etw.h"

namespace Vorn::Platform {

namespace {

// The recorder keeps a bounded history: only tests read it, and a long-lived process must not
// grow it without limit.
constexpr size_t kHistoryLimit = 4096;
// Largest sum of field sizes EventWrite accepts: 65535 bytes pass, 65536 give
// kErrorArithmeticOverflow.
constexpr uint64_t kMaxEventBytes = 65535;

struct Registration {
    Guid provider;
    RegHandle handle;
    EnableCallback callback;
    void* context;
    // Stays 0 until the system's register call has returned, and an event written before then is
    // forwarded with 0.
    RegHandle systemHandle;
    // Cleared instead of erasing the entry, so that finished registrations still show up in
    // EtwRegistrations until they are pruned or cleared.
    bool live;
};

// At most one exists per provider, because enabling a provider again overwrites its entry.
struct Session {
    Guid provider;
    uint8_t level;
    uint64_t matchAnyKeyword;
    uint64_t matchAllKeyword;
};

struct EtwState {
    std::mutex mutex;
    // Held while enable callbacks run and while unregistering, so no callback outlives its
    // registration; recursive because a callback may call back into ETW.
    std::recursive_mutex dispatch;
    // Starts at 1 because EventRegister reports 0 as the handle when it fails. Numbers are not
    // reused, even after ClearEtwRecording, so an old handle cannot reach a newer registration.
    RegHandle nextHandle = 1;
    std::vector<Registration> registrations;
    std::vector<RegHandle> unregistrations;
    std::vector<EtwWrittenEvent> events;
    std::vector<Session> sessions;
};

EtwState& State()
{
    // Leaked on purpose: providers register before main and unregister during static destruction.
    static EtwState* state = new EtwState;
    return *state;
}

// The caller must hold the mutex for as long as it uses the pointer: a new registration can move
// the vector's elements and a clear can shift them. Finished handles give null, just like unknown
// ones.
Registration* FindLive(EtwState& state, RegHandle handle)
{
    for (Registration& registration : state.registrations) {
        if (registration.live && registration.handle == handle) {
            return &registration;
        }
    }
    return nullptr;
}

const Session* FindSession(const EtwState& state, const Guid& provider)
{
    for (const Session& session : state.sessions) {
        if (session.provider == provider) {
            return &session;
        }
    }
    return nullptr;
}

// Only finished entries are dropped, so the list can grow past the limit when that many providers
// are live at once.
void PruneRegistrations(EtwState& state)
{
    if (state.registrations.size() < kHistoryLimit) {
        return;
    }
    std::erase_if(state.registrations, [](const Registration& registration) { return !registration.live; });
}

template <typename T>
void TrimHistory(std::vector<T>& history)
{
    // Drops the older half at the limit, before the caller appends: 4096 entries become 2048, then
    // 2049 with the new one. Cutting half at a time avoids shifting the whole vector on each later
    // append.
    if (history.size() >= kHistoryLimit) {
        history.erase(history.begin(), history.begin() + static_cast<ptrdiff_t>(history.size() / 2));
    }
}

void CallEnableCallback(EnableCallback callback, const Guid& provider, uint32_t isEnabled, const Session& session,
                        void* context)
{
    if (callback == nullptr) {
        return;
    }
    try {
        // The null is the filter data, which test sessions do not have.
        callback(&provider, isEnabled, session.level, session.matchAnyKeyword, session.matchAllKeyword, nullptr,
                 context);
    } catch (...) {
        // A callback that fails must not undo the registration or the session change.
    }
}

// Calls the enable callback of every live registration of provider, one at a time, checking
// each is still registered right before its call.
void NotifyProviders(EtwState& state, const Guid& provider, uint32_t isEnabled, const Session& session)
{
    // Handles are collected instead of pointers because a callback may register or unregister
    // providers. A provider that a callback registers during an enable is not in this list, but
    // EventRegister finds the session already stored and notifies it there.
    std::vector<RegHandle> handles;
    {
        std::lock_guard lock(state.mutex);
        for (const Registration& registration : state.registrations) {
            if (registration.live && registration.provider == provider) {
                handles.push_back(registration.handle);
            }
        }
    }
    for (const RegHandle handle : handles) {
        EnableCallback callback = nullptr;
        void* context = nullptr;
        {
            std::lock_guard lock(state.mutex);
            const Registration* registration = FindLive(state, handle);
            if (registration == nullptr) {
                // An earlier callback in this loop may have unregistered this one.
                continue;
            }
            callback = registration->callback;
            context = registration->context;
        }
        CallEnableCallback(callback, provider, isEnabled, session, context);
    }
}

}  // namespace

bool operator==(const Guid& left, const Guid& right)
{
    return left.data1 == right.data1 && left.data2 == right.data2 && left.data3 == right.data3 &&
           std::memcmp(left.data4, right.data4, sizeof left.data4) == 0;
}

uint32_t EventRegister(const Guid* providerId, EnableCallback callback, void* callbackContext, RegHandle* handle)
{
    if (providerId == nullptr || handle == nullptr) {
        return kErrorInvalidParameter;
    }
    *handle = 0;
    try {
        EtwState& state = State();
        // Held to the end so that a session change on another thread comes wholly before or after
        // this registration. The provider then hears of a session either here or from
        // NotifyProviders, not from both and not from neither.
        std::lock_guard dispatch(state.dispatch);
        const Guid provider = *providerId;
        Session session{};
        bool enabled = false;
        RegHandle registered = 0;
        {
            std::lock_guard lock(state.mutex);
            PruneRegistrations(state);
            registered = state.nextHandle++;
            state.registrations.push_back(Registration{provider, registered, callback, callbackContext, 0, true});
            if (const Session* found = FindSession(state, provider)) {
                // Copied because the pointer into the session list is no longer good once the
                // mutex is released.
                session = *found;
                enabled = true;
            }
        }
        // The system may notify the provider before its register call returns.
        RegHandle systemHandle = 0;
        // The mutex is free during this call because DeliverSystemEnable needs it to look up the
        // registration by this recorder handle.
        const uint32_t result = SystemEventRegister(provider, registered, systemHandle);
        {
            std::lock_guard lock(state.mutex);
            Registration* registration = FindLive(state, registered);
            if (result != kErrorSuccess) {
                // A registration the system refuses stays in the record as no longer registered,
                // and the caller's handle remains 0.
                registration->live = false;
                return result;
            }
            registration->systemHandle = systemHandle;
        }
        *handle = registered;
        // Runs after the caller's handle has been stored, so the callback can already write events
        // with it.
        if (enabled) {
            CallEnableCallback(callback, provider, kEventControlEnableProvider, session, callbackContext);
        }
        return kErrorSuccess;
    } catch (...) {
        return kErrorNotEnoughMemory;
    }
}

uint32_t EventWrite(RegHandle handle, const EventDescriptor* descriptor, uint32_t userDataCount,
                    const EventDataDescriptor* userData)
{
    if (descriptor == nullptr || (userDataCount != 0 && userData == nullptr)) {
        return kErrorInvalidParameter;
    }
    // 64 bits wide so that the sum of 32-bit sizes cannot wrap and slip under the limit.
    uint64_t total = 0;
    for (uint32_t index = 0; index < userDataCount; ++index) {
        total += userData[index].size;
        // A null address is accepted for a field of size 0, which is recorded as an empty field.
        if (userData[index].size != 0 && userData[index].ptr == 0) {
            return kErrorInvalidParameter;
        }
    }
    if (total > kMaxEventBytes) {
        return kErrorArithmeticOverflow;
    }
    try {
        EtwState& state = State();
        RegHandle systemHandle = 0;
        {
            std::lock_guard lock(state.mutex);
            const Registration* registration = FindLive(state, handle);
            if (registration == nullptr) {
                return kErrorInvalidHandle;
            }
            systemHandle = registration->systemHandle;
            // The fields are copied while the caller's buffers are still valid, as the record
            // outlives this call.
            EtwWrittenEvent event{registration->provider, handle, *descriptor, {}};
            event.fields.reserve(userDataCount);
            for (uint32_t index = 0; index < userDataCount; ++index) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(userData[index].ptr));
                event.fields.emplace_back(bytes, bytes + userData[index].size);
            }
            TrimHistory(state.events);
            state.events.push_back(std::move(event));
        }
        // The event is already recorded at this point, so it stays in the history even when the
        // system returns an error, which is passed to the caller.
        return SystemEventWrite(systemHandle, descriptor, userDataCount, userData);
    } catch (...) {
        return kErrorNotEnoughMemory;
    }
}

uint32_t EventUnregister(RegHandle handle)
{
    try {
        EtwState& state = State();
        RegHandle systemHandle = 0;
        {
            std::lock_guard lock(state.mutex);
            const Registration* registration = FindLive(state, handle);
            if (registration == nullptr) {
                return kErrorInvalidHandle;
            }
            systemHandle = registration->systemHandle;
        }
        // Outside the dispatch lock: the system waits here for its own notifications to finish.
        SystemEventUnregister(systemHandle);
        // Waits for a session callback running on another thread to finish. A callback that
        // unregisters from within passes straight through, since its own thread already holds this
        // recursive lock.
        std::lock_guard dispatch(state.dispatch);
        std::lock_guard lock(state.mutex);
        // Looked up again because no lock was held during the system call, and another thread may
        // have finished the same handle meanwhile.
        Registration* registration = FindLive(state, handle);
        if (registration == nullptr) {
            return kErrorInvalidHandle;
        }
        registration->live = false;
        TrimHistory(state.unregistrations);
        state.unregistrations.push_back(handle);
        return kErrorSuccess;
    } catch (...) {
        return kErrorNotEnoughMemory;
    }
}

// Copies the callback, context and GUID under the mutex and calls with it released, so the
// callback may write events. The GUID pointer it receives refers to a local copy and is good only
// during the call. A handle that is no longer live is ignored.
void DeliverSystemEnable(RegHandle recorderHandle, uint32_t isEnabled, uint8_t level, uint64_t matchAnyKeyword,
                         uint64_t matchAllKeyword, const EventFilterDescriptor* filterData)
{
    EnableCallback callback = nullptr;
    void* context = nullptr;
    Guid provider{};
    {
        EtwState& state = State();
        std::lock_guard lock(state.mutex);
        const Registration* registration = FindLive(state, recorderHandle);
        if (registration == nullptr) {
            return;
        }
        callback = registration->callback;
        context = registration->context;
        provider = registration->provider;
    }
    if (callback == nullptr) {
        return;
    }
    try {
        callback(&provider, isEnabled, level, matchAnyKeyword, matchAllKeyword, filterData, context);
    } catch (...) {
        // Nothing may unwind into the system's tracing.
    }
}

std::vector<EtwRegistration> EtwRegistrations()
{
    EtwState& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<EtwRegistration> registrations;
    registrations.reserve(state.registrations.size());
    for (const Registration& registration : state.registrations) {
        registrations.push_back(EtwRegistration{registration.provider, registration.handle, registration.live});
    }
    return registrations;
}

std::vector<RegHandle> EtwUnregistrations()
{
    EtwState& state = State();
    std::lock_guard lock(state.mutex);
    return state.unregistrations;
}

std::vector<EtwWrittenEvent> EtwWrittenEvents()
{
    EtwState& state = State();
    std::lock_guard lock(state.mutex);
    return state.events;
}

void ClearEtwRecording()
{
    EtwState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.registrations, [](const Registration& registration) { return !registration.live; });
    state.unregistrations.clear();
    state.events.clear();
}

void EnableEtwSession(const Guid& provider, uint8_t level, uint64_t matchAnyKeyword, uint64_t matchAllKeyword)
{
    EtwState& state = State();
    std::lock_guard dispatch(state.dispatch);
    // Stored before anyone is notified, so a provider registered from within a callback already
    // finds the new settings. Enabling again replaces the old level and keywords and notifies the
    // providers once more.
    const Session session{provider, level, matchAnyKeyword, matchAllKeyword};
    {
        std::lock_guard lock(state.mutex);
        auto found = std::find_if(state.sessions.begin(), state.sessions.end(),
                                  [&](const Session& existing) { return existing.provider == provider; });
        if (found != state.sessions.end()) {
            *found = session;
        } else {
            state.sessions.push_back(session);
        }
    }
    NotifyProviders(state, provider, kEventControlEnableProvider, session);
}

void DisableEtwSession(const Guid& provider)
{
    EtwState& state = State();
    std::lock_guard dispatch(state.dispatch);
    bool removed = false;
    {
        std::lock_guard lock(state.mutex);
        removed =
            std::erase_if(state.sessions, [&](const Session& session) { return session.provider == provider; }) != 0;
    }
    // Providers are told only if a session was really removed, so disabling twice calls them once.
    // Level and keywords are passed as 0.
    if (removed) {
        NotifyProviders(state, provider, kEventControlDisableProvider, Session{provider, 0, 0, 0});
    }
}

void DisableAllEtwSessions()
{
    EtwState& state = State();
    std::lock_guard dispatch(state.dispatch);
    // The GUIDs are copied first because DisableEtwSession erases from the session list, which
    // would break a loop running over it.
    std::vector<Guid> providers;
    {
        std::lock_guard lock(state.mutex);
        for (const Session& session : state.sessions) {
            providers.push_back(session.provider);
        }
    }
    for (const Guid& provider : providers) {
        DisableEtwSession(provider);
    }
}

}  // namespace Vorn::Platform

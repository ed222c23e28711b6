#include "core/log_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/memory.h"
#include "platform/module.h"

namespace Vorn {

namespace {

constinit LogManager* currentManager = nullptr;
// Set while the manager is being built, so that a line logged from inside the allocator is
// dropped instead of building a second manager.
constinit bool creatingManager = false;

}  // namespace

std::unique_lock<Platform::CriticalSection> LogManager::Lock()
{
    // Made on first use, as a critical section cannot be constant-initialised, and never
    // destroyed: a line written during static destruction still finds a working lock.
    alignas(Platform::CriticalSection) static unsigned char storage[sizeof(Platform::CriticalSection)];
    static Platform::CriticalSection* const section = new (storage) Platform::CriticalSection;
    return std::unique_lock<Platform::CriticalSection>(*section);
}

LogManager* LogManager::Current()
{
    return currentManager;
}

LogManager* LogManager::GetOrCreate()
{
    auto lock = Lock();
    if (currentManager != nullptr || creatingManager) {
        return currentManager;
    }
    creatingManager = true;
    void* memory = MemAlloc(sizeof(LogManager));
    LogManager* manager = nullptr;
    if (memory != nullptr) {
        try {
            manager = new (memory) LogManager;
        } catch (...) {
            // The constructor threw, so the raw block goes back and the caller gets null.
            MemFree(memory);
        }
    }
    creatingManager = false;
    if (manager == nullptr) {
        return nullptr;
    }
    manager->ReadExecutableName();
    // Published before the built-in targets register: Register calls GetOrCreate again under the
    // same lock and has to find this manager, or it would build another. The standard output
    // target is built but not listed here.
    currentManager = manager;
    manager->stdErr_.Register();
    manager->debugger_.Register();
    return manager;
}

void LogManager::Destroy()
{
    auto lock = Lock();
    LogManager* manager = currentManager;
    if (manager == nullptr) {
        return;
    }
    // Taking the list out first means an Unregister that removes several occurrences can never
    // leave this loop reading past the end of the list.
    std::vector<LogTargetInterface*> listed;
    listed.swap(manager->targets_);
    // The last one listed goes first. The manager is still current here, so a target's Unregister
    // runs RemoveTarget on the list that was just emptied, which changes nothing.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        LogTargetInterface* interface = *it;
        if (interface->Unregister != nullptr) {
            interface->Unregister(interface);
        }
    }
    manager->~LogManager();
    MemFree(manager);
    currentManager = nullptr;
}

void LogManager::ReadExecutableName()
{
    const size_t length = Platform::GetModuleFileName(executablePath_, sizeof executablePath_);
    if (length == 0) {
        return;
    }
    // For /opt/demo/run the name becomes run. It points into executablePath_, so it lives only as
    // long as the manager.
    const char* slash = std::strrchr(executablePath_, '/');
    executableName_ = slash != nullptr ? slash + 1 : executablePath_;
}

bool LogManager::AddTarget(LogTargetInterface* interface)
{
    if (interface == nullptr) {
        return false;
    }
    try {
        targets_.push_back(interface);
    } catch (...) {
        return false;
    }
    return true;
}

void LogManager::RemoveTarget(LogTargetInterface* interface)
{
    targets_.erase(std::remove(targets_.begin(), targets_.end(), interface), targets_.end());
}

LogTargetInterface* LogManager::FindTarget(const char* className) const
{
    if (className == nullptr) {
        return nullptr;
    }
    for (LogTargetInterface* interface : targets_) {
        if (interface->GetClassName == nullptr) {
            continue;
        }
        const char* name = interface->GetClassName(interface);
        if (name != nullptr && std::strcmp(name, className) == 0) {
            return interface;
        }
    }
    return nullptr;
}

bool LogManager::Accepts(int32_t level, LogGroup groups) const
{
    // One shared bit is enough to reject: groups 6 against excluded 4 leaves 4. A message with no
    // groups cannot be rejected by the group test.
    return !disabled_ && level >= minimumLevel_ && (groups & excludedGroups_) == 0;
}

void LogManager::Deliver(const LogRecord& record)
{
    // By index: a target may change the list from inside its Write on this thread.
    for (size_t i = 0; i < targets_.size(); ++i) {
        LogTargetInterface* target = targets_[i];
        if (target->Write == nullptr || target->GetLevel == nullptr) {
            continue;
        }
        if (record.level < target->GetLevel(target)) {
            continue;
        }
        // A record without groups skips this test. Otherwise an excluded bit rejects, and an
        // included mask of 0 asks for nothing; groups 5 with included 2 share no bit, so the
        // target is passed over.
        if (record.groups != 0) {
            const LogGroup excluded = target->GetExcludedGroups != nullptr ? target->GetExcludedGroups(target) : 0;
            const LogGroup included = target->GetIncludedGroups != nullptr ? target->GetIncludedGroups(target) : 0;
            if ((record.groups & excluded) != 0 || (included != 0 && (record.groups & included) == 0)) {
                continue;
            }
        }
        target->Write(target, &record);
    }
}

LogManager* CreateLogManager()
{
    return LogManager::GetOrCreate();
}

}  // namespace Vorn

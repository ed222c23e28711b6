/*
 * Gives each log target its settings, its place in the manager's list and the function table which
 * that list holds. A call through the table reaches an Entry function, which finds the owning
 * LogTarget from the table's address and calls its method. Writes do nothing until
 * ForwardWritesToVirtual is called, and the destructor switches them off again. Where both locks
 * are needed, the manager's is taken before the target's.
 */
#include "core/log_target.h"

#include "core/log_manager.h"

namespace Vorn {

namespace {

// The table entries. They never throw: the manager calls them as plain functions.

int32_t EntryVersion(LogTargetInterface*)
{
    return 1;
}

void EntrySetLevel(LogTargetInterface* self, int32_t level)
{
    LogTarget::FromInterface(self)->SetLevel(level);
}

int32_t EntryGetLevel(LogTargetInterface* self)
{
    return LogTarget::FromInterface(self)->GetLevel();
}

void EntrySetGroups(LogTargetInterface* self, LogGroup included, LogGroup excluded)
{
    LogTarget::FromInterface(self)->SetGroups(included, excluded);
}

LogGroup EntryGetIncludedGroups(LogTargetInterface* self)
{
    return LogTarget::FromInterface(self)->GetIncludedGroups();
}

LogGroup EntryGetExcludedGroups(LogTargetInterface* self)
{
    return LogTarget::FromInterface(self)->GetExcludedGroups();
}

const char* EntryGetClassName(LogTargetInterface* self)
{
    return LogTarget::FromInterface(self)->GetClassName();
}

const char* EntryGetFormat(LogTargetInterface* self)
{
    return LogTarget::FromInterface(self)->GetFormat();
}

void EntryRegister(LogTargetInterface* self)
{
    LogTarget::FromInterface(self)->Register();
}

void EntryUnregister(LogTargetInterface* self)
{
    LogTarget::FromInterface(self)->Unregister();
}

uint8_t EntryIsRegistered(LogTargetInterface* self)
{
    return LogTarget::FromInterface(self)->IsRegistered() ? 1 : 0;
}

bool EntryWriteNothing(LogTargetInterface*, const LogRecord*)
{
    return false;
}

bool EntryWriteVirtual(LogTargetInterface* self, const LogRecord* record)
{
    if (record == nullptr) {
        return false;
    }
    // An exception must not cross the table, so it becomes false and Deliver goes on with the next
    // target.
    try {
        return LogTarget::FromInterface(self)->Write(*record);
    } catch (...) {
        return false;
    }
}

constexpr LogTargetInterface kBaseInterface = {
    EntryVersion,      EntrySetLevel,  EntryGetLevel, EntrySetGroups,  EntryGetIncludedGroups, EntryGetExcludedGroups,
    EntryGetClassName, EntryGetFormat, EntryRegister, EntryUnregister, EntryIsRegistered,      EntryWriteNothing,
};

}  // namespace

LogTarget::LogTarget() : LogTarget(LogTargetSettings{}) {}

// The table is copied into each target, so switching Write later affects this target alone.
LogTarget::LogTarget(const LogTargetSettings& settings)
    : binding_{kBaseInterface, this},
      level_(settings.level),
      included_(settings.includedGroups),
      excluded_(settings.excludedGroups),
      format_(settings.format)
{
}

LogTarget::~LogTarget()
{
    // Subclasses close first; this catches one that did not, and nothing can reach the virtual
    // Write of a part already destroyed.
    binding_.functions.Write = EntryWriteNothing;
    Unregister();
}

LogTarget* LogTarget::FromInterface(LogTargetInterface* interface)
{
    // Works only because functions is the first member of Binding. The interface must be the table
    // inside a target, not a copy of it, or owner is read from unrelated memory.
    return reinterpret_cast<Binding*>(interface)->owner;
}

void LogTarget::ForwardWritesToVirtual()
{
    binding_.functions.Write = EntryWriteVirtual;
}

void LogTarget::Close()
{
    Unregister();
}

const char* LogTarget::GetClassName() const
{
    return "LogTarget";
}

const char* LogTarget::GetFormat() const
{
    // The pointer leads into format_ and must not be kept across a Configure, which swaps the
    // string.
    return format_.c_str();
}

void LogTarget::Configure(const LogTargetSettings& settings)
{
    // Copied before anything changes, so running out of memory leaves the target as it was.
    std::string format = settings.format;
    // Manager first, then target: the order a write takes them in.
    auto managerLock = LogManager::Lock();
    std::lock_guard lock(mutex_);
    // Leaving and joining again moves a target that was already listed to the end of the list, so
    // it then gets records after the others.
    Unregister();
    level_.store(settings.level, std::memory_order_relaxed);
    included_.store(settings.includedGroups, std::memory_order_relaxed);
    excluded_.store(settings.excludedGroups, std::memory_order_relaxed);
    format_.swap(format);
    Register();
    level_.store(settings.level, std::memory_order_relaxed);
    // Replaces the included groups stored above, which may still hold excluded ones, by the masked
    // set.
    SetGroups(settings.includedGroups, settings.excludedGroups);
}

void LogTarget::SetLevel(int32_t level)
{
    std::lock_guard lock(mutex_);
    level_.store(level, std::memory_order_relaxed);
}

void LogTarget::SetGroups(LogGroup included, LogGroup excluded)
{
    std::lock_guard lock(mutex_);
    // Included 7 with excluded 2 is stored as 5.
    included_.store(included & ~excluded, std::memory_order_relaxed);
    excluded_.store(excluded, std::memory_order_relaxed);
}

void LogTarget::Register()
{
    auto managerLock = LogManager::Lock();
    std::lock_guard lock(mutex_);
    if (IsRegistered()) {
        return;
    }
    // Null while the manager is still being built or when memory runs out; the target then stays
    // unregistered and a later call can try again.
    LogManager* manager = LogManager::GetOrCreate();
    if (manager != nullptr && manager->AddTarget(GetInterface())) {
        registered_.store(true, std::memory_order_relaxed);
    }
}

void LogTarget::Unregister()
{
    auto managerLock = LogManager::Lock();
    std::lock_guard lock(mutex_);
    if (!IsRegistered()) {
        return;
    }
    registered_.store(false, std::memory_order_relaxed);
    // Current rather than GetOrCreate: leaving the list must not build a manager just to search
    // it.
    if (LogManager* manager = LogManager::Current()) {
        manager->RemoveTarget(GetInterface());
    }
}

}  // namespace Vorn

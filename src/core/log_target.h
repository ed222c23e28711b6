// The base of every log target: its settings (level, groups, line format), its registration with
// the log manager, and the plain function table through which the manager reaches it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/log.h"
#include "core/log_record.h"
#include "platform/critical_section.h"

namespace Vorn {

// The plain table the log manager lists. Every entry takes the table itself first; a LogTarget's
// entries find their target from it.
struct LogTargetInterface {
    int32_t (*Version)(LogTargetInterface* self);
    void (*SetLevel)(LogTargetInterface* self, int32_t level);
    int32_t (*GetLevel)(LogTargetInterface* self);
    void (*SetGroups)(LogTargetInterface* self, LogGroup included, LogGroup excluded);
    LogGroup (*GetIncludedGroups)(LogTargetInterface* self);
    LogGroup (*GetExcludedGroups)(LogTargetInterface* self);
    const char* (*GetClassName)(LogTargetInterface* self);
    const char* (*GetFormat)(LogTargetInterface* self);
    void (*Register)(LogTargetInterface* self);
    void (*Unregister)(LogTargetInterface* self);
    uint8_t (*IsRegistered)(LogTargetInterface* self);
    bool (*Write)(LogTargetInterface* self, const LogRecord* record);
};

struct LogTargetSettings {
    int32_t level = WARN;
    LogGroup includedGroups = 0;
    LogGroup excludedGroups = 0;
    std::string format = "#D| #L| #G| #M";
};

class LogTarget {
public:
    LogTarget();
    explicit LogTarget(const LogTargetSettings& settings);
    virtual ~LogTarget();

    LogTarget(const LogTarget&) = delete;
    LogTarget& operator=(const LogTarget&) = delete;

    // Unregisters the target.
    virtual void Close();
    virtual const char* GetClassName() const;
    // The line format text; it changes only in Configure.
    virtual const char* GetFormat() const;
    virtual bool Write(const LogRecord& record) = 0;

    // The table to hand to the log manager.
    LogTargetInterface* GetInterface() { return &binding_.functions; }
    // The target of a table obtained from GetInterface.
    static LogTarget* FromInterface(LogTargetInterface* interface);

    // Applies level, groups and line format and leaves the target registered.
    void Configure(const LogTargetSettings& settings);

    void SetLevel(int32_t level);
    int32_t GetLevel() const { return level_.load(std::memory_order_relaxed); }
    // Stores the included groups without the excluded ones, and the excluded ones as given.
    void SetGroups(LogGroup included, LogGroup excluded);
    LogGroup GetIncludedGroups() const { return included_.load(std::memory_order_relaxed); }
    LogGroup GetExcludedGroups() const { return excluded_.load(std::memory_order_relaxed); }

    // Adds the target to the manager's list once (creating the manager when there is none).
    void Register();
    // Takes every listing of the target out of the manager's list.
    void Unregister();
    bool IsRegistered() const { return registered_.load(std::memory_order_relaxed); }

protected:
    // Makes the table's Write call the virtual Write; a subclass calls it once it can write.
    void ForwardWritesToVirtual();
    // The target's own lock, held while a line goes out.
    Platform::CriticalSection& OutputMutex() const { return mutex_; }

private:
    // The table sits first, so the owner is found from the table's address.
    struct Binding {
        LogTargetInterface functions;
        LogTarget* owner;
    };

    Binding binding_;
    std::atomic<bool> registered_{false};
    mutable Platform::CriticalSection mutex_;
    std::atomic<int32_t> level_;
    std::atomic<LogGroup> included_;
    std::atomic<LogGroup> excluded_;
    std::string format_;
};

}  // namespace Vorn

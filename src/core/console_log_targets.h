// The built-in log targets the log manager owns: lines to stderr, to stdout and to the debugger
// output, each expanded from the target's line format.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/log_target.h"

namespace Vorn {

class BaseConsoleLogTarget : public LogTarget {
public:
    // Room for one expanded line.
    static constexpr size_t kLineBufferSize = 4096;

    explicit BaseConsoleLogTarget(const LogTargetSettings& settings);
    ~BaseConsoleLogTarget() override;

    const char* GetClassName() const override;
    bool Write(const LogRecord& record) override = 0;
    virtual void Flush() = 0;

protected:
    // The record expanded with this target's line format, into a buffer of kLineBufferSize.
    void ExpandLine(const LogRecord& record, char* line) const;
};

class StdErrLogTarget final : public BaseConsoleLogTarget {
public:
    StdErrLogTarget();
    ~StdErrLogTarget() override;

    const char* GetClassName() const override;
    bool Write(const LogRecord& record) override;
    void Flush() override;
};

class StdOutLogTarget final : public BaseConsoleLogTarget {
public:
    StdOutLogTarget();
    ~StdOutLogTarget() override;

    const char* GetClassName() const override;
    bool Write(const LogRecord& record) override;
    void Flush() override;
    // Flush stdout after every line (off by default).
    void SetFlushAfterWrite(bool flush) { flushAfterWrite_ = flush; }

private:
    std::atomic<bool> flushAfterWrite_{false};
};

class DebuggerConsoleLogTarget final : public BaseConsoleLogTarget {
public:
    DebuggerConsoleLogTarget();
    ~DebuggerConsoleLogTarget() override;

    const char* GetClassName() const override;
    bool Write(const LogRecord& record) override;
    void Flush() override;
};

}  // namespace Vorn

// Test helpers for logging: a target that keeps every record it is handed, and a fixture that
// starts each test from a fresh log manager with the defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/log_interface.h"
#include "core/log_target.h"
#include "platform/debugger.h"

namespace Vorn::Testing {

struct CapturedLine {
    int32_t level;
    LogGroup groups;
    std::string message;
};

class CapturingLogTarget final : public LogTarget {
public:
    CapturingLogTarget() { ForwardWritesToVirtual(); }
    ~CapturingLogTarget() override { Close(); }

    const char* GetClassName() const override { return "CapturingLogTarget"; }

    bool Write(const LogRecord& record) override
    {
        std::lock_guard lock(OutputMutex());
        lines_.push_back(CapturedLine{record.level, record.groups, record.message});
        return true;
    }

    std::vector<CapturedLine> Lines() const
    {
        std::lock_guard lock(OutputMutex());
        return lines_;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const CapturedLine& line : Lines()) {
            messages.push_back(line.message);
        }
        return messages;
    }

private:
    std::vector<CapturedLine> lines_;
};

// A target that accepts every level and group.
inline LogTargetSettings AcceptEverything()
{
    return LogTargetSettings{OKAY, 0, 0, "#M"};
}

// Keeps test output clean where stderr is not what a test looks at.
inline void UnregisterBuiltInTargets()
{
    for (LogTargetInterface* target : {LogGetStdOutTarget(), LogGetStdErrTarget(), LogGetDebuggerTarget()}) {
        if (target != nullptr) {
            target->Unregister(target);
        }
    }
}

// Each test starts and ends with a fresh manager (start count 0) and an empty debugger sink.
class FreshLogManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLogManagerForTesting();
        Platform::ClearDebuggerSink();
    }
    void TearDown() override { ResetLogManagerForTesting(); }
};

// The same with the built-in targets unregistered, for tests that watch their own targets only.
class QuietLogManager : public FreshLogManager {
protected:
    void SetUp() override
    {
        FreshLogManager::SetUp();
        UnregisterBuiltInTargets();
    }
};

}  // namespace Vorn::Testing

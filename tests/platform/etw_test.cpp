/*
 * Exercises the recorder that stands in for event tracing: sessions are switched on and off by
 * provider, providers register a callback, and written events are kept for inspection. A callback
 * fires when its provider's session changes, or inside registration if the session is already on.
 * The sessions and recordings are shared by the whole process, so the fixture resets them before
 * and after each test. Each test passes its own log as the callback context and then reads it
 * back.
 */
#include "platform/etw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vorn::Platform {
namespace {

constexpr Guid kProvider{0x11112222, 0x3333, 0x4444, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from the first provider in its last byte only, so a comparison that stops short of the
// full id would confuse the two.
constexpr Guid kOtherProvider{0x11112222, 0x3333, 0x4444, {1, 2, 3, 4, 5, 6, 7, 9}};

// What the callback received, in call order; the context pointer of a registration leads here, so
// the log must outlive that registration's callbacks.
struct CallbackLog {
    struct Call {
        uint32_t isEnabled;
        uint8_t level;
        uint64_t matchAny;
        uint64_t matchAll;
    };
    std::vector<Call> calls;
};

void Record(const Guid*, uint32_t isEnabled, uint8_t level, uint64_t matchAny, uint64_t matchAll,
            const EventFilterDescriptor*, void* context)
{
    static_cast<CallbackLog*>(context)->calls.push_back({isEnabled, level, matchAny, matchAll});
}

class EtwRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DisableAllEtwSessions();
        ClearEtwRecording();
    }
    void TearDown() override
    {
        // Unregisters before the sessions are disabled: the logs were locals of the test body and
        // are gone by now, so a callback at this point would write to a dead object. Handles a
        // test has already unregistered are passed again, and the resulting error is ignored.
        for (const RegHandle handle : handles_) {
            EventUnregister(handle);
        }
        DisableAllEtwSessions();
        ClearEtwRecording();
    }

    // Keeps the handle for TearDown, so a test need not unregister even when an assertion ends it
    // early.
    RegHandle Register(const Guid& provider, CallbackLog& log)
    {
        RegHandle handle = 0;
        EXPECT_EQ(EventRegister(&provider, &Record, &log, &handle), kErrorSuccess);
        EXPECT_NE(handle, 0u);
        handles_.push_back(handle);
        return handle;
    }

private:
    std::vector<RegHandle> handles_;
};

TEST_F(EtwRecorderTest, SessionEnabledBeforeRegistrationCallsBackInsideRegister)
{
    EnableEtwSession(kProvider, 4, 0xF0, 0x10);
    CallbackLog log;
    Register(kProvider, log);
    // Exactly one call, made before registration returned, carrying the level and both keyword
    // masks of the session.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].isEnabled, kEventControlEnableProvider);
    EXPECT_EQ(log.calls[0].level, 4);
    EXPECT_EQ(log.calls[0].matchAny, 0xF0u);
    EXPECT_EQ(log.calls[0].matchAll, 0x10u);

    CallbackLog other;
    Register(kOtherProvider, other);
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(EtwRecorderTest, SessionChangesReachRegisteredProvidersUntilUnregistered)
{
    CallbackLog log;
    const RegHandle handle = Register(kProvider, log);
    EnableEtwSession(kProvider, 5, 1, 0);
    DisableEtwSession(kProvider);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].isEnabled, kEventControlEnableProvider);
    EXPECT_EQ(log.calls[1].isEnabled, kEventControlDisableProvider);

    EXPECT_EQ(EventUnregister(handle), kErrorSuccess);
    EnableEtwSession(kProvider, 5, 1, 0);
    // Still the two earlier calls: enabling the session again no longer reaches the unregistered
    // provider.
    EXPECT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(EventUnregister(handle), kErrorInvalidHandle);
    // The second, failed attempt leaves no entry in the list.
    EXPECT_EQ(EtwUnregistrations(), std::vector<RegHandle>{handle});
}

TEST_F(EtwRecorderTest, WrittenEventsKeepCopiesOfTheirFields)
{
    CallbackLog log;
    const RegHandle handle = Register(kProvider, log);
    const EventDescriptor descriptor{7, 1, 2, 3, 4, 5, 6};
    std::string text = "abc";
    const uint16_t number = 0x0102;
    // The first field is 4 bytes long, three letters and the terminating zero, which the recorded
    // bytes must include.
    const EventDataDescriptor fields[] = {
        {reinterpret_cast<uintptr_t>(text.c_str()), 4, 0},
        {reinterpret_cast<uintptr_t>(&number), sizeof number, 0},
    };
    ASSERT_EQ(EventWrite(handle, &descriptor, 2, fields), kErrorSuccess);
    // Changes the source after the write; the recorded field must still read "abc", which shows
    // that the bytes were copied and not just pointed at.
    text = "xyz";
    const std::vector<EtwWrittenEvent> events = EtwWrittenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].provider == kProvider);
    EXPECT_EQ(events[0].handle, handle);
    EXPECT_EQ(events[0].descriptor.id, 7);
    EXPECT_EQ(events[0].descriptor.keyword, 6u);
    ASSERT_EQ(events[0].fields.size(), 2u);
    EXPECT_EQ(events[0].fields[0], (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    // The bytes of 0x0102 in little-endian order, low byte first.
    EXPECT_EQ(events[0].fields[1], (std::vector<uint8_t>{0x02, 0x01}));
}

TEST_F(EtwRecorderTest, RejectsBadCallsWithoutRecording)
{
    CallbackLog log;
    const RegHandle handle = Register(kProvider, log);
    const EventDescriptor descriptor{1, 0, 0, 0, 0, 0, 0};
    const EventDataDescriptor nullField{0, 4, 0};
    // 70000 bytes is more than 16 bits can count and far more than the descriptor it points at, so
    // the call has to be refused before the data is read.
    const EventDataDescriptor hugeField{reinterpret_cast<uintptr_t>(&descriptor), 70000, 0};
    EXPECT_EQ(EventWrite(handle + 1000, &descriptor, 0, nullptr), kErrorInvalidHandle);
    EXPECT_EQ(EventWrite(handle, nullptr, 0, nullptr), kErrorInvalidParameter);
    // One field is announced but no array is given; with a count of 0, as in the call above, a
    // null array is no error in itself.
    EXPECT_EQ(EventWrite(handle, &descriptor, 1, nullptr), kErrorInvalidParameter);
    EXPECT_EQ(EventWrite(handle, &descriptor, 1, &nullField), kErrorInvalidParameter);
    EXPECT_EQ(EventWrite(handle, &descriptor, 1, &hugeField), kErrorArithmeticOverflow);
    EXPECT_TRUE(EtwWrittenEvents().empty());

    RegHandle unused = 99;
    EXPECT_EQ(EventRegister(nullptr, &Record, &log, &unused), kErrorInvalidParameter);
    EXPECT_EQ(EventRegister(&kProvider, &Record, &log, nullptr), kErrorInvalidParameter);
}

TEST_F(EtwRecorderTest, ClearingKeepsLiveRegistrationsOnly)
{
    CallbackLog log;
    const RegHandle kept = Register(kProvider, log);
    const RegHandle gone = Register(kOtherProvider, log);
    EventUnregister(gone);
    ClearEtwRecording();
    bool keptFound = false;
    // Looks for the handles instead of counting entries, so registrations made elsewhere in the
    // process do not matter.
    for (const EtwRegistration& registration : EtwRegistrations()) {
        EXPECT_NE(registration.handle, gone);
        keptFound = keptFound || (registration.handle == kept && registration.registered);
    }
    EXPECT_TRUE(keptFound);
    EXPECT_TRUE(EtwUnregistrations().empty());
}

}  // namespace
}  // namespace Vorn::Platform

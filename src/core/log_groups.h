// The table of log group names: one bit of a LogGroup mask per three-letter name, eight built-in
// names and more registered at run time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include "core/log.h"

namespace Vorn {

class LogGroupTable {
public:
    static constexpr int32_t kSlotCount = 64;
    static constexpr int32_t kBuiltInCount = 8;

private:
    // Declared before the default constructor that delegates to it: clang 14 does not find a
    // constructor template defined later in the class during constant evaluation.
    template <size_t... Index>
    constexpr explicit LogGroupTable(std::index_sequence<Index...>)
        : slots_{InitialSlot(Index)...}, lastUsed_(kBuiltInCount - 1)
    {
    }

public:
    // The built-in names in bits 0 to 7, "???" in every other slot. Constant-initialised, so a
    // static initialiser of any file can register a name.
    constexpr LogGroupTable() : LogGroupTable(std::make_index_sequence<kSlotCount>{}) {}

    LogGroupTable(const LogGroupTable&) = delete;
    LogGroupTable& operator=(const LogGroupTable&) = delete;

    // The mask of the name's first three characters, registering it in the next free slot when it
    // is new; 0 for a null or empty name and for a new name once all slots are taken.
    LogGroup Register(const char* name);

    // The names of the mask's bits from bit 0 upwards, joined by ";", into buffer (always
    // NUL-terminated when size > 0, cut to fit). Returns the length written.
    size_t Names(char* buffer, size_t size, LogGroup mask) const;

    // The name in a slot ("???" when never registered); out holds at least four bytes.
    void SlotName(int32_t slot, char out[4]) const;

    // Index of the last used slot.
    int32_t LastUsedSlot() const { return lastUsed_.load(std::memory_order_acquire); }

private:
    // A slot holds its three characters and the NUL packed into one word, so readers never see a
    // half-written name.
    static constexpr uint32_t Pack(const char* name)
    {
        uint32_t word = 0;
        for (int i = 0; i < 3 && name[i] != '\0'; ++i) {
            word |= static_cast<uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
        }
        return word;
    }

    static constexpr uint32_t InitialSlot(size_t index)
    {
        constexpr const char* kBuiltIn[kBuiltInCount] = {"DBG", "GEN", "XTR", "PRF", "MEM", "DSK", "NET", "TST"};
        return Pack(index < kBuiltInCount ? kBuiltIn[index] : "???");
    }

    std::atomic<uint32_t> slots_[kSlotCount];
    std::atomic<int32_t> lastUsed_;
    // Registration is rare (static initialisers); the lock keeps two threads from giving one new
    // name two slots.
    std::mutex registerMutex_;
};

// The process-wide table.
LogGroupTable& ProcessLogGroups();

// RegisterLogGroup and the group names of a mask, on the process-wide table.
LogGroup RegisterLogGroup(const char* name);
size_t LogGroupNames(char* buffer, size_t size, LogGroup mask);

// The group "LOC", registered at load; nothing logs in it.
extern const LogGroup LocLogGroup;

}  // namespace Vorn

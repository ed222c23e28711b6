#include "core/log_groups.h"

#include <cstring>
#include <new>

namespace Vorn {

namespace {

void Unpack(uint32_t word, char out[4])
{
    for (int i = 0; i < 3; ++i) {
        // Character i sits in byte i, lowest first: 0x00474244 gives 0x44, 0x42, 0x47, which is
        // "DBG". A shorter name leaves zero bytes, so it ends early.
        out[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
    }
    out[3] = '\0';
}

}  // namespace

LogGroup LogGroupTable::Register(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    std::lock_guard lock(registerMutex_);
    const int32_t last = lastUsed_.load(std::memory_order_relaxed);
    char slotName[4];
    for (int32_t slot = 0; slot <= last; ++slot) {
        SlotName(slot, slotName);
        // strncmp stops at the first NUL of either side, so short names compare safely.
        if (std::strncmp(slotName, name, 3) == 0) {
            return LogGroup{1} << slot;
        }
    }
    if (last + 1 >= kSlotCount) {
        return 0;
    }
    const int32_t slot = last + 1;
    slots_[slot].store(Pack(name), std::memory_order_relaxed);
    // Published after the name is stored: a reader that acquires the new index also sees that
    // slot's name.
    lastUsed_.store(slot, std::memory_order_release);
    return LogGroup{1} << slot;
}

void LogGroupTable::SlotName(int32_t slot, char out[4]) const
{
    if (slot < 0 || slot >= kSlotCount) {
        std::memcpy(out, "???", 4);
        return;
    }
    Unpack(slots_[slot].load(std::memory_order_acquire), out);
}

size_t LogGroupTable::Names(char* buffer, size_t size, LogGroup mask) const
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    size_t length = 0;
    bool first = true;
    // A character is written only while two bytes of room remain: one for it, one for the NUL.
    auto put = [&](char c) {
        // With size 6 and mask 0x41, "DBG;N" fills five bytes; then 6 - 5 is below 2, so "E" is
        // refused and the NUL still fits.
        if (size - length < 2) {
            return false;
        }
        buffer[length++] = c;
        return true;
    };
    char name[4];
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if ((mask & (LogGroup{1} << slot)) == 0) {
            continue;
        }
        if (!first && !put(';')) {
            break;
        }
        first = false;
        SlotName(slot, name);
        bool fits = true;
        for (const char* c = name; *c != '\0' && fits; ++c) {
            fits = put(*c);
        }
        if (!fits) {
            break;
        }
    }
    buffer[length] = '\0';
    return length;
}

LogGroupTable& ProcessLogGroups()
{
    // Made on first use, so a static initialiser of any file can register a name (not every
    // target's mutex can be constant-initialised), and never destroyed, so log lines written
    // during static destruction still find it.
    alignas(LogGroupTable) static unsigned char storage[sizeof(LogGroupTable)];
    static LogGroupTable* const table = new (storage) LogGroupTable;
    return *table;
}

LogGroup RegisterLogGroup(const char* name)
{
    return ProcessLogGroups().Register(name);
}

size_t LogGroupNames(char* buffer, size_t size, LogGroup mask)
{
    return ProcessLogGroups().Names(buffer, size, mask);
}

// Registered by this static initialiser so that it takes bit 8 at load.
const LogGroup LocLogGroup = RegisterLogGroup("LOC");

}  // namespace Vorn

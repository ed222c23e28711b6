// The class of each MessagePack type byte: the fixed-size families (fixint, fixmap, fixarray,
// fixstr) share one class each, every byte from 0xC0 to 0xDF has a class of its own.
#pragma once

#include <array>
#include <cstdint>

namespace Vorn {

enum class MessagePackTypeClass : uint8_t {
    FixInt = 0,  // 0x00-0x7F and 0xE0-0xFF
    FixMap = 1,
    FixArray = 2,
    FixStr = 3,
    // From here on the class is the type byte minus 0xBC.
    Nil = 4,  // 0xC0
    NeverUsed = 5,
    False = 6,
    True = 7,
    Bin8 = 8,
    Bin16 = 9,
    Bin32 = 10,
    Ext8 = 11,
    Ext16 = 12,
    Ext32 = 13,
    Float32 = 14,
    Float64 = 15,
    UInt8 = 16,
    UInt16 = 17,
    UInt32 = 18,
    UInt64 = 19,
    Int8 = 20,
    Int16 = 21,
    Int32 = 22,
    Int64 = 23,
    FixExt1 = 24,
    FixExt2 = 25,
    FixExt4 = 26,
    FixExt8 = 27,
    FixExt16 = 28,
    Str8 = 29,
    Str16 = 30,
    Str32 = 31,
    Array16 = 32,
    Array32 = 33,
    Map16 = 34,
    Map32 = 35,  // 0xDF
};

inline constexpr std::array<MessagePackTypeClass, 256> kMessagePackTypeClasses = [] {
    std::array<MessagePackTypeClass, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        MessagePackTypeClass typeClass = MessagePackTypeClass::FixInt;
        if (byte >= 0x80 && byte <= 0x8F) {
            typeClass = MessagePackTypeClass::FixMap;
        } else if (byte >= 0x90 && byte <= 0x9F) {
            typeClass = MessagePackTypeClass::FixArray;
        } else if (byte >= 0xA0 && byte <= 0xBF) {
            typeClass = MessagePackTypeClass::FixStr;
        } else if (byte >= 0xC0 && byte <= 0xDF) {
            typeClass = static_cast<MessagePackTypeClass>(byte - 0xBC);
        }
        table[byte] = typeClass;
    }
    return table;
}();

constexpr MessagePackTypeClass GetMessagePackTypeClass(uint8_t typeByte) noexcept
{
    return kMessagePackTypeClasses[typeByte];
}

static_assert(GetMessagePackTypeClass(0xC0) == MessagePackTypeClass::Nil);
static_assert(GetMessagePackTypeClass(0xDF) == MessagePackTypeClass::Map32);
static_assert(GetMessagePackTypeClass(0xE0) == MessagePackTypeClass::FixInt);

}  // namespace Vorn

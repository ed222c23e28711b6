// Byte-order reversal of 16-, 32- and 64-bit words, and big-endian loads from unaligned bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace Vorn {

constexpr uint16_t SwapBytes16(uint16_t value) noexcept
{
    return __builtin_bswap16(value);
}

constexpr uint32_t SwapBytes32(uint32_t value) noexcept
{
    return __builtin_bswap32(value);
}

constexpr uint64_t SwapBytes64(uint64_t value) noexcept
{
    return __builtin_bswap64(value);
}

// The word stored big-endian at `bytes`, which need not be aligned.
inline uint16_t LoadBigEndian16(const uint8_t* bytes) noexcept
{
    uint16_t value;
    std::memcpy(&value, bytes, sizeof(value));
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        value = SwapBytes16(value);
    }
    return value;
}

inline uint32_t LoadBigEndian32(const uint8_t* bytes) noexcept
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        value = SwapBytes32(value);
    }
    return value;
}

inline uint64_t LoadBigEndian64(const uint8_t* bytes) noexcept
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        value = SwapBytes64(value);
    }
    return value;
}

}  // namespace Vorn

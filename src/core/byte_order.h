// Big- and little-endian loads of unsigned words from unaligned bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Vorn {

// The word of T's width at `bytes` in the given byte order, which need not be aligned.
template <typename T, bool kLittleEndian>
inline T LoadInOrder(const uint8_t* bytes) noexcept
{
    static_assert(std::is_unsigned_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    T value;
    std::memcpy(&value, bytes, sizeof(value));
    if constexpr ((__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) != kLittleEndian) {
        if constexpr (sizeof(T) == 2) {
            value = __builtin_bswap16(value);
        } else if constexpr (sizeof(T) == 4) {
            value = __builtin_bswap32(value);
        } else if constexpr (sizeof(T) == 8) {
            value = __builtin_bswap64(value);
        }
    }
    return value;
}

// The unsigned word of T's width stored big-endian at `bytes`, which need not be aligned.
template <typename T>
inline T LoadBigEndian(const uint8_t* bytes) noexcept
{
    return LoadInOrder<T, false>(bytes);
}

// The unsigned word of T's width stored little-endian at `bytes`, which need not be aligned.
template <typename T>
inline T LoadLittleEndian(const uint8_t* bytes) noexcept
{
    return LoadInOrder<T, true>(bytes);
}

}  // namespace Vorn

// Big-endian loads of unsigned words from unaligned bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Vorn {

// The unsigned word of T's width stored big-endian at `bytes`, which need not be aligned.
template <typename T>
inline T LoadBigEndian(const uint8_t* bytes) noexcept
{
    static_assert(std::is_unsigned_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
    T value;
    std::memcpy(&value, bytes, sizeof(value));
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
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

}  // namespace Vorn

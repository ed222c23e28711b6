// 32-bit FNV-1a over the bytes of a NUL-terminated text: the stable hash of registry names.
#pragma once

#include <cstdint>

namespace Vorn {

inline constexpr uint32_t kHashNameBasis = 0x811C9DC5u;
inline constexpr uint32_t kHashNamePrime = 0x01000193u;

// Hashes the unsigned bytes up to the terminating NUL; a null or empty text gives the basis.
constexpr uint32_t HashName(const char* text, uint32_t basis = kHashNameBasis) noexcept
{
    uint32_t hash = basis;
    if (text != nullptr) {
        for (; *text != '\0'; ++text) {
            hash = (hash ^ static_cast<unsigned char>(*text)) * kHashNamePrime;
        }
    }
    return hash;
}

}  // namespace Vorn

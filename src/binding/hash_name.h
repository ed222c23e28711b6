// 32-bit FNV-1a over the bytes of a NUL-terminated text: the hash of interned texts, member keys
// and registry names.
#pragma once

#include <cstddef>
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

// The same over at most `size` bytes that need not be NUL-terminated; the text ends at the first
// NUL within them, and `length` receives where it ended.
constexpr uint32_t HashNameBounded(const char* text, size_t size, size_t& length,
                                   uint32_t basis = kHashNameBasis) noexcept
{
    uint32_t hash = basis;
    size_t index = 0;
    if (text != nullptr) {
        for (; index < size && text[index] != '\0'; ++index) {
            hash = (hash ^ static_cast<unsigned char>(text[index])) * kHashNamePrime;
        }
    }
    length = index;
    return hash;
}

}  // namespace Vorn

// The intern set's hash of a text: eight bytes a step, each folded into the state with one full
// 64-by-64-bit product; long texts first in blocks of four words, one independent state each,
// so their products overlap instead of waiting on each other. Its values live only in memory and may change between builds; the stable
// hash of registry names is HashName.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/byte_order.h"

namespace Vorn {

namespace TextHashDetail {

inline constexpr uint64_t kSeed = 0x243F6A8885A308D3u;        // the first fraction digits of pi
inline constexpr uint64_t kStepFactor = 0x9E3779B97F4A7C15u;  // 2^64 over the golden ratio
inline constexpr uint64_t kEndFactor = 0xD6E8FEB86659FD93u;
inline constexpr uint64_t kByteOnes = 0x0101010101010101u;
inline constexpr uint64_t kByteTops = 0x8080808080808080u;

// The low and the high half of the product, folded: every bit of the result depends on most
// bits of both factors.
constexpr uint64_t Fold(uint64_t left, uint64_t right) noexcept
{
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 product = static_cast<unsigned __int128>(left) * right;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
    // Targets without a 128-bit product (32-bit builds): the low half, its high bits folded down.
    const uint64_t product = left * right;
    return product ^ (product >> 29);
#endif
}

constexpr uint32_t Finish(uint64_t state, size_t length) noexcept
{
    const uint64_t mixed = Fold(state ^ length, kEndFactor);
    return static_cast<uint32_t>(mixed ^ (mixed >> 32));
}

// The top bit of each zero byte of `word`, and maybe of bytes above a zero one: the lowest bit
// set is always the first zero byte.
constexpr uint64_t ZeroBytes(uint64_t word) noexcept
{
    return (word - kByteOnes) & ~word & kByteTops;
}

// Of a word, its first `count` (0 to 8) bytes.
constexpr uint64_t FirstBytes(uint64_t word, size_t count) noexcept
{
    return count == 0 ? 0 : word & (~uint64_t{0} >> (64 - 8 * count));
}

// The last `count` (0 to 7) bytes of a text of `size` bytes, which end at `end`, as the low bytes
// of a word. Reads only bytes of the text.
inline uint64_t LoadTail(const uint8_t* end, size_t count, size_t size) noexcept
{
    if (count == 0) {
        return 0;
    }
    if (size >= 8) {
        return LoadLittleEndian<uint64_t>(end - 8) >> (64 - 8 * count);
    }
    const uint8_t* const start = end - count;
    if (count >= 4) {
        // Two words of four that overlap in the middle.
        return LoadLittleEndian<uint32_t>(start) | (uint64_t{LoadLittleEndian<uint32_t>(end - 4)} << (8 * (count - 4)));
    }
    return start[0] | (uint64_t{start[count / 2]} << (8 * (count / 2))) |
           (uint64_t{start[count - 1]} << (8 * (count - 1)));
}

// Texts of at least this many bytes are hashed in blocks while a whole block remains.
inline constexpr size_t kBlockTextBytes = 64;
inline constexpr size_t kBlockBytes = 32;

// The state after the blocks of a text of `size` bytes, and in `offset` where they end.
inline uint64_t HashBlocks(const uint8_t* bytes, size_t size, size_t& offset) noexcept
{
    uint64_t lanes[4] = {kSeed, kSeed ^ kEndFactor, kSeed + kStepFactor, kSeed - kEndFactor};
    for (; size - offset >= kBlockBytes; offset += kBlockBytes) {
        for (size_t lane = 0; lane != 4; ++lane) {
            lanes[lane] = Fold(lanes[lane] ^ LoadLittleEndian<uint64_t>(bytes + offset + 8 * lane), kStepFactor);
        }
    }
    uint64_t state = kSeed;
    for (const uint64_t lane : lanes) {
        state = Fold(state ^ lane, kEndFactor);
    }
    return state;
}

// Whole words from `offset` on, then the zero-padded rest, so a text cut at a NUL hashes as the
// text before the NUL does.
template <bool kStopAtNul>
inline uint32_t HashWords(const uint8_t* bytes, size_t size, size_t offset, uint64_t state, size_t& length) noexcept
{
    for (; size - offset >= 8; offset += 8) {
        const uint64_t word = LoadLittleEndian<uint64_t>(bytes + offset);
        if constexpr (kStopAtNul) {
            if (const uint64_t zeros = ZeroBytes(word); zeros != 0) [[unlikely]] {
                length = offset + static_cast<size_t>(std::countr_zero(zeros)) / 8;
                return Finish(Fold(state ^ FirstBytes(word, length - offset), kStepFactor), length);
            }
        }
        state = Fold(state ^ word, kStepFactor);
    }
    const size_t rest = size - offset;
    uint64_t word = LoadTail(bytes + size, rest, size);
    length = size;
    if constexpr (kStopAtNul) {
        // The padding above the rest is zero too; only zero bytes within the rest count.
        if (const uint64_t zeros = FirstBytes(ZeroBytes(word), rest); zeros != 0) [[unlikely]] {
            length = offset + static_cast<size_t>(std::countr_zero(zeros)) / 8;
            word = FirstBytes(word, length - offset);
        }
    }
    return Finish(Fold(state ^ word, kStepFactor), length);
}

// A text of kBlockTextBytes or more: blocks first. Out of line, so the path of short texts stays
// small where it is inlined.
uint32_t HashLongText(std::string_view text, size_t& length, bool stopAtNul) noexcept;

template <bool kStopAtNul>
inline uint32_t Hash(std::string_view text, size_t& length) noexcept
{
    if (text.size() >= kBlockTextBytes) [[unlikely]] {
        return HashLongText(text, length, kStopAtNul);
    }
    return HashWords<kStopAtNul>(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, kSeed, length);
}

}  // namespace TextHashDetail

// The hash of the empty text, for the entries that stand for it.
inline constexpr uint32_t kEmptyTextHash =
    TextHashDetail::Finish(TextHashDetail::Fold(TextHashDetail::kSeed, TextHashDetail::kStepFactor), 0);

// The hash of a text that holds no NUL.
inline uint32_t HashText(std::string_view text) noexcept
{
    size_t length = 0;
    return TextHashDetail::Hash<false>(text, length);
}

// The hash of the text up to its first NUL, or of all of it; `length` receives where it ended.
inline uint32_t HashTextUpToNul(std::string_view text, size_t& length) noexcept
{
    return TextHashDetail::Hash<true>(text, length);
}

}  // namespace Vorn

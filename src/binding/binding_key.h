// Texts of a value tree: the hashed key used to look texts up and to order structure members,
// and the interned entry that holds one distinct text of an arena with its reference count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "binding/text_hash.h"

namespace Vorn {

// Unsigned byte-wise order of two texts that hold no NUL: strcmp order, a prefix first.
inline int CompareKeyTexts(std::string_view left, std::string_view right) noexcept
{
    const size_t common = left.size() < right.size() ? left.size() : right.size();
    if (common != 0) {
        // Most keys differ in their first byte; memcmp is left for the rest.
        const auto first = static_cast<unsigned char>(left[0]);
        const auto second = static_cast<unsigned char>(right[0]);
        if (first != second) {
            return first < second ? -1 : 1;
        }
        const int order = std::memcmp(left.data(), right.data(), common);  // compares unsigned bytes
        if (order != 0) {
            return order;
        }
    }
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

namespace KeyTextDetail {

template <typename Word>
inline Word LoadWord(const char* bytes) noexcept
{
    Word word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

}  // namespace KeyTextDetail

// Two texts equal? Lookups compare texts that nearly always match, and most are short keys, for
// which two overlapping word loads cost less than a call to memcmp.
inline bool SameText(std::string_view left, std::string_view right) noexcept
{
    using KeyTextDetail::LoadWord;
    const size_t size = left.size();
    if (size != right.size()) {
        return false;
    }
    const char* const first = left.data();
    const char* const second = right.data();
    if (size > 16) {
        return std::memcmp(first, second, size) == 0;
    }
    if (size >= 8) {
        return LoadWord<uint64_t>(first) == LoadWord<uint64_t>(second) &&
               LoadWord<uint64_t>(first + size - 8) == LoadWord<uint64_t>(second + size - 8);
    }
    if (size >= 4) {
        return LoadWord<uint32_t>(first) == LoadWord<uint32_t>(second) &&
               LoadWord<uint32_t>(first + size - 4) == LoadWord<uint32_t>(second + size - 4);
    }
    for (size_t index = 0; index < size; ++index) {
        if (first[index] != second[index]) {
            return false;
        }
    }
    return true;
}

// A text's first and last eight bytes (of a shorter text, its bytes) with its size: two texts of
// up to 16 bytes are equal when their words are; longer ones need their middle compared too.
// Reads only bytes of the text.
struct TextWords {
    uint64_t head = 0;
    uint64_t tail = 0;
    size_t size = 0;

    static TextWords Of(std::string_view text) noexcept
    {
        using KeyTextDetail::LoadWord;
        TextWords words;
        words.size = text.size();
        const char* const bytes = text.data();
        if (words.size >= 8) {
            words.head = LoadWord<uint64_t>(bytes);
            words.tail = LoadWord<uint64_t>(bytes + words.size - 8);
        } else if (words.size >= 4) {
            words.head = LoadWord<uint32_t>(bytes);
            words.tail = LoadWord<uint32_t>(bytes + words.size - 4);
        } else if (words.size != 0) {
            // First, middle and last byte: one to three bytes without a loop.
            const auto byte = [bytes](size_t index) { return uint64_t{static_cast<unsigned char>(bytes[index])}; };
            const size_t middle = words.size / 2;
            const size_t last = words.size - 1;
            words.head = byte(0) | byte(middle) << (8 * middle) | byte(last) << (8 * last);
        }
        return words;
    }

    friend bool operator==(const TextWords&, const TextWords&) noexcept = default;
};

// One distinct text of an arena, owned by the arena's intern set. Each string value and each
// member key that uses the text holds one reference. The texts hold no NUL byte.
class InternedKey {
public:
    constexpr InternedKey() noexcept = default;
    InternedKey(const InternedKey&) = delete;
    InternedKey& operator=(const InternedKey&) = delete;

    const std::string& GetText() const noexcept { return text_; }
    std::string_view GetView() const noexcept { return std::string_view(text_.data(), text_.size()); }
    uint32_t GetHash() const noexcept { return hash_; }
    uint32_t GetCount() const noexcept { return count_; }

private:
    friend class PropertyArena;

    std::string text_;
    uint32_t hash_ = kEmptyTextHash;
    uint32_t count_ = 0;
};

// A text to look up or order by, with its HashText: borrows the text, copies nothing. The text
// ends at its first NUL, as every text of a value does.
class BindingKey {
public:
    constexpr BindingKey() noexcept = default;

    // strlen finds the end, so the hash reads no byte past the NUL.
    explicit BindingKey(const char* text) noexcept
        : text_(text != nullptr ? std::string_view(text) : std::string_view()), hash_(HashText(text_))
    {
    }

    explicit BindingKey(std::string_view text) noexcept
    {
        size_t length = 0;
        hash_ = HashTextUpToNul(text, length);
        text_ = std::string_view(text.data(), length);
    }

    explicit BindingKey(const std::string& text) noexcept : BindingKey(std::string_view(text)) {}

    explicit BindingKey(const InternedKey& entry) noexcept : text_(entry.GetView()), hash_(entry.GetHash()) {}

    // A key whose text (without NUL) and HashText are already known.
    static BindingKey PreHashed(std::string_view text, uint32_t hash) noexcept
    {
        BindingKey key;
        key.text_ = text;
        key.hash_ = hash;
        return key;
    }

    std::string_view GetText() const noexcept { return text_; }
    uint32_t GetHash() const noexcept { return hash_; }
    bool IsEmpty() const noexcept { return text_.empty(); }

    friend bool operator<(const BindingKey& left, const BindingKey& right) noexcept
    {
        return CompareKeyTexts(left.text_, right.text_) < 0;
    }

    friend bool operator==(const BindingKey& left, const BindingKey& right) noexcept
    {
        return left.hash_ == right.hash_ && left.text_ == right.text_;
    }

private:
    std::string_view text_;
    uint32_t hash_ = kEmptyTextHash;
};

}  // namespace Vorn

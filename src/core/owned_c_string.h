// A small NUL-terminated text that either owns a MemAlloc copy or borrows a text that outlives
// it. An owned buffer's capacity is odd (its low bit marks ownership); a borrowed one's is 0.
#pragma once

#include <cstddef>
#include <string_view>

namespace Vorn {

class OwnedCString {
public:
    // The length rounded up to even, plus one: room for the text and its NUL, always odd.
    static constexpr size_t CapacityFor(size_t length) { return ((length + 1) & ~size_t{1}) + 1; }

    OwnedCString() noexcept = default;
    // Owned copies; a null or empty text allocates nothing. Throw std::bad_alloc when the copy
    // cannot be allocated.
    explicit OwnedCString(const char* text);
    OwnedCString(const char* text, size_t length);
    explicit OwnedCString(std::string_view text) : OwnedCString(text.data(), text.size()) {}

    // Refers to text without copying it.
    static OwnedCString Borrow(const char* text) noexcept;

    // A copy always owns its text, whatever the original did.
    OwnedCString(const OwnedCString& other);
    OwnedCString(OwnedCString&& other) noexcept;
    OwnedCString& operator=(const OwnedCString& other);
    OwnedCString& operator=(OwnedCString&& other) noexcept;
    ~OwnedCString();

    void Assign(const char* text, size_t length);

    const char* Data() const noexcept { return text_; }
    size_t Length() const noexcept { return length_; }
    size_t Capacity() const noexcept { return capacity_; }
    bool IsOwned() const noexcept { return (capacity_ & 1) != 0; }
    bool IsEmpty() const noexcept { return length_ == 0; }
    std::string_view View() const noexcept { return std::string_view(text_, length_); }

private:
    void Release() noexcept;

    const char* text_ = "";
    size_t length_ = 0;
    size_t capacity_ = 0;
};

}  // namespace Vorn

/*
 * Manages a text through a pointer, a length and a capacity whose low bit decides whether the
 * destructor frees it. Copying goes through Assign, which allocates a new buffer; moving hands
 * over all three fields and leaves the source empty. Release returns to the empty literal, so the
 * pointer is never null.
 */
#include "core/owned_c_string.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/memory.h"

namespace Vorn {

OwnedCString::OwnedCString(const char* text) : OwnedCString(text, text != nullptr ? std::strlen(text) : 0) {}

OwnedCString::OwnedCString(const char* text, size_t length)
{
    Assign(text, length);
}

OwnedCString OwnedCString::Borrow(const char* text) noexcept
{
    OwnedCString borrowed;
    if (text != nullptr) {
        // capacity_ stays 0, so Release will not free the caller's text.
        borrowed.text_ = text;
        borrowed.length_ = std::strlen(text);
    }
    return borrowed;
}

OwnedCString::OwnedCString(const OwnedCString& other)
{
    Assign(other.text_, other.length_);
}

OwnedCString::OwnedCString(OwnedCString&& other) noexcept
    : text_(std::exchange(other.text_, "")),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

OwnedCString& OwnedCString::operator=(const OwnedCString& other)
{
    // Without this test, assigning a borrowed text to itself would turn it into an owned copy.
    if (this != &other) {
        Assign(other.text_, other.length_);
    }
    return *this;
}

OwnedCString& OwnedCString::operator=(OwnedCString&& other) noexcept
{
    if (this != &other) {
        Release();
        text_ = std::exchange(other.text_, "");
        length_ = std::exchange(other.length_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

OwnedCString::~OwnedCString()
{
    Release();
}

void OwnedCString::Assign(const char* text, size_t length)
{
    if (text == nullptr || length == 0) {
        Release();
        return;
    }
    // Copy before releasing: text may lie inside the current buffer.
    const size_t capacity = CapacityFor(length);
    // A length of 4 gives a capacity of 5, and a length of 5 gives 7.
    char* buffer = static_cast<char*>(MemAlloc(capacity));
    if (buffer == nullptr) {
        // Thrown before Release, so a failed assignment keeps the old text.
        throw std::bad_alloc();
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    Release();
    text_ = buffer;
    length_ = length;
    capacity_ = capacity;
}

void OwnedCString::Release() noexcept
{
    if (IsOwned()) {
        MemFree(const_cast<char*>(text_));
    }
    text_ = "";
    length_ = 0;
    capacity_ = 0;
}

}  // namespace Vorn

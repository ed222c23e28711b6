// Reading one MessagePack value into a BindingResult, iteratively over a stack of open maps and
// arrays whose items go to a PropertyBuilder, and recognising a buffer that starts with a
// MessagePack map or array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "binding/binding_result.h"
#include "binding/property_builder.h"
#include "core/byte_order.h"
#include "serialization/message_pack_type_class.h"

namespace Vorn {

// Reads one value from the start of `data`. `result` is replaced: ok with the value, or failed
// with the message in its member "error". `consumed` receives the bytes read, on failure too;
// bytes after the value are left to the caller. Data that ends inside an open map or array is no
// error: the containers hold the items read so far. Throws only std::bad_alloc.
void ParseMessagePack(BindingResult& result, size_t& consumed, const void* data, size_t size);

// True when the buffer starts with a map or an array (fixmap, fixarray, array16/32, map16/32).
bool LooksLikeMessagePack(const void* data, size_t size) noexcept;

// One reading pass over a byte range. Positions are byte offsets from the start of the data.
class MessagePackReader {
public:
    MessagePackReader(const uint8_t* data, size_t size) noexcept;
    MessagePackReader(const MessagePackReader&) = delete;
    MessagePackReader& operator=(const MessagePackReader&) = delete;

    // Reads one value into the result; the first error ends reading and fails the result.
    void ReadValue();

    BindingResult& GetResult() noexcept { return result_; }
    size_t GetPosition() const noexcept { return position_; }

    // Each read moves the position past what it read; with too few bytes left it fails the
    // result with its message, leaves the position and returns false. Texts and raw bytes point
    // into the data.
    bool ReadUInt8(uint8_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadUInt64(uint64_t& value);
    bool ReadString(size_t length, std::string_view& text)
    {
        if (size_ - position_ < length) [[unlikely]] {
            return FailTruncated("Invalid MessagePack data. String of size %1 at position %2 is truncated.", length);
        }
        text = std::string_view(reinterpret_cast<const char*>(data_ + position_), length);
        position_ += length;
        return true;
    }
    bool ReadRaw(size_t length, const uint8_t*& bytes)
    {
        if (size_ - position_ < length) [[unlikely]] {
            return FailTruncated("Invalid MessagePack data. Raw bytes of size %1 at position %2 are truncated.", length);
        }
        bytes = data_ + position_;
        position_ += length;
        return true;
    }
    // The 8-, 16- or 32-bit length of a str8, str16 or str32, then the text.
    bool ReadStringLength(MessagePackTypeClass typeClass, std::string_view& text);

private:
    // The 1-, 2- or 4-byte length that follows a str or bin type byte.
    bool ReadLength(unsigned width, size_t& length);

    // A big-endian number of T's width; too few bytes left fail with the truncation message.
    template <typename T>
    bool ReadBigEndian(T& value)
    {
        if (size_ - position_ < sizeof(T)) {
            return FailTruncatedInteger(static_cast<unsigned>(8 * sizeof(T)));
        }
        value = LoadBigEndian<T>(data_ + position_);
        position_ += sizeof(T);
        return true;
    }

    // Reads a big-endian number of the wire type's width and hands it to store.
    template <typename Wire, typename Store>
    bool ReadNumber(Store store)
    {
        Wire value = 0;
        if (!ReadBigEndian(value)) {
            return false;
        }
        store(value);
        return true;
    }

    // An open map or array. A map counts its keys and values as items: even indexes are keys.
    struct Frame {
        uint64_t count;
        uint64_t index;
        bool isMap;
    };

    static constexpr size_t kInlineFrames = 16;

    // Reads items into the open containers and closes each one that is complete, until none is
    // open, the data ends or an error stops it.
    void ReadItems();
    bool ReadKey(uint8_t typeByte, std::string_view& key);
    // One value to the builder: a scalar, or the start of a container. Inlined where it is
    // used, so each place dispatches on its own and its branches are predicted apart.
    [[gnu::always_inline]] inline bool ReadItem(uint8_t typeByte);
    bool OpenContainer(bool isMap, uint64_t count);
    bool CanOpenContainer();
    void PushFrame(const Frame& frame);
    void CloseFrame();
    // Records the error that ends reading; the result takes it once the builder has given back
    // what it held.
    void Fail(std::string message);
    // Fails with a message whose one argument is the position; returns false.
    [[gnu::cold, gnu::noinline]] bool FailAtPosition(const char* pattern);
    bool FailTruncatedInteger(unsigned bits);
    // The pattern takes the length, then the position.
    bool FailTruncated(const char* pattern, size_t length);

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    BindingResult result_;
    PropertyBuilder* builder_ = nullptr;  // while a value is read
    std::string error_;
    bool failed_ = false;
    Frame* frames_;
    size_t frameCount_ = 0;
    size_t frameCapacity_ = kInlineFrames;
    std::unique_ptr<Frame[]> heapFrames_;
    Frame inlineFrames_[kInlineFrames];
};

}  // namespace Vorn

/*
 * Turns one MessagePack value at the start of a byte range into a BindingResult. ParseMessagePack
 * builds a reader, ReadValue sends the first type byte through ReadItem, and ReadItems carries on
 * while containers are open. ReadItem hands scalars to the builder and only pushes a frame for a
 * map or array, so nesting costs frames and not recursion. The reads share position_; a failing
 * one records its message and returns false, which travels back up to ReadValue, where the message
 * enters the result once the builder is gone.
 */
#include "serialization/message_pack_reader.h"

#include <bit>
#include <cstring>

#include "core/format.h"
#include "serialization/nesting_limit.h"

namespace Vorn {

using TypeClass = MessagePackTypeClass;

// Null data counts as size 0, so the bounds tests stop a read before the pointer is used. frames_
// starts out pointing into this object's own array.
MessagePackReader::MessagePackReader(const uint8_t* data, size_t size) noexcept
    : data_(data), size_(data != nullptr ? size : 0), frames_(inlineFrames_)
{
}

void MessagePackReader::Fail(std::string message)
{
    error_ = std::move(message);
    failed_ = true;
}

// The position is wherever reading stands, usually already past the type byte: a lone 0xC1 at
// offset 0 is reported at position 1.
bool MessagePackReader::FailAtPosition(const char* pattern)
{
    Fail(Format(pattern, position_));
    return false;
}

bool MessagePackReader::FailTruncatedInteger(unsigned bits)
{
    const char* pattern = "Invalid MessagePack data. 64-bit integer value at position %1 is truncated.";
    if (bits == 8) {
        pattern = "Invalid MessagePack data. 8-bit integer value at position %1 is truncated.";
    } else if (bits == 16) {
        pattern = "Invalid MessagePack data. 16-bit integer value at position %1 is truncated.";
    } else if (bits == 32) {
        pattern = "Invalid MessagePack data. 32-bit integer value at position %1 is truncated.";
    }
    return FailAtPosition(pattern);
}

// The position never passes the size, so `size_ - position_` is the room left and cannot wrap.

bool MessagePackReader::ReadUInt8(uint8_t& value)
{
    return ReadBigEndian(value);
}

bool MessagePackReader::ReadUInt16(uint16_t& value)
{
    return ReadBigEndian(value);
}

bool MessagePackReader::ReadUInt32(uint32_t& value)
{
    return ReadBigEndian(value);
}

bool MessagePackReader::ReadUInt64(uint64_t& value)
{
    return ReadBigEndian(value);
}

bool MessagePackReader::FailTruncated(const char* pattern, size_t length)
{
    Fail(Format(pattern, length, position_));
    return false;
}

bool MessagePackReader::ReadLength(unsigned width, size_t& length)
{
    const auto store = [&](auto value) { length = value; };
    switch (width) {
    case 1:
        return ReadNumber<uint8_t>(store);
    case 2:
        return ReadNumber<uint16_t>(store);
    default:
        return ReadNumber<uint32_t>(store);
    }
}

// A class other than Str8 or Str16 is taken to have a four-byte length, so callers pass only the
// three str classes. If the length is read but the text is cut short, the position stays after the
// length.
bool MessagePackReader::ReadStringLength(TypeClass typeClass, std::string_view& text)
{
    size_t length = 0;
    const unsigned width = typeClass == TypeClass::Str8 ? 1 : typeClass == TypeClass::Str16 ? 2 : 4;
    return ReadLength(width, length) && ReadString(length, text);
}

bool MessagePackReader::CanOpenContainer()
{
    if (frameCount_ >= kMaxNestingDepth) [[unlikely]] {
        return FailAtPosition("Invalid MessagePack data at position %1. Nesting too deep.");
    }
    return true;
}

void MessagePackReader::PushFrame(const Frame& frame)
{
    if (frameCount_ == frameCapacity_) {
        // Only ever up to the nesting limit, which CanOpenContainer enforces.
        size_t capacity = frameCapacity_ * 2;
        // Doubling from 16 lands exactly on 512; the cap matters once either constant changes.
        if (capacity > kMaxNestingDepth) {
            capacity = kMaxNestingDepth;
        }
        std::unique_ptr<Frame[]> frames = std::make_unique_for_overwrite<Frame[]>(capacity);
        // The copy comes before the move below, because frames_ may point into the old heap block,
        // which that move frees.
        std::memcpy(frames.get(), frames_, frameCount_ * sizeof(Frame));
        heapFrames_ = std::move(frames);
        frames_ = heapFrames_.get();
        frameCapacity_ = capacity;
    }
    frames_[frameCount_++] = frame;
}

// An empty container gets a frame too, and ReadItems closes it on its next round. The doubled map
// count is computed in 64 bits, so even 0xFFFFFFFF entries give 8589934590 items without wrapping.
bool MessagePackReader::OpenContainer(bool isMap, uint64_t count)
{
    if (isMap) {
        builder_->StartStructure();
    } else {
        builder_->StartCollection();
    }
    // The announced count is only a bound: nothing is reserved before the items are seen.
    PushFrame(Frame{isMap ? count * 2 : count, 0, isMap});
    return true;
}

// Needs an open frame, since the count would wrap below zero; both callers test it first.
void MessagePackReader::CloseFrame()
{
    if (frames_[--frameCount_].isMap) {
        builder_->EndStructure();
    } else {
        builder_->EndCollection();
    }
}

// For 92 01 91 02 the outer frame expects two items: 01 is stored, 91 pushes an inner frame, 02
// fills it, and the next two rounds close inner and outer.
void MessagePackReader::ReadItems()
{
    while (frameCount_ != 0) {
        Frame& frame = frames_[frameCount_ - 1];
        // Tested before another byte is taken, so bytes behind a finished outermost container stay
        // unread.
        if (frame.index == frame.count) {
            CloseFrame();
            continue;
        }
        if (position_ == size_) {
            return;
        }
        if (frame.isMap) {
            // A key and its value in one step; most keys are short, so a fixstr is read here.
            frame.index += 2;
            std::string_view key;
            const uint8_t keyByte = data_[position_++];
            const bool read = GetMessagePackTypeClass(keyByte) == TypeClass::FixStr ? ReadString(keyByte & 0x1Fu, key)
                                                                                   : ReadKey(keyByte, key);
            // The key goes to the builder only with its value: an entry whose value never
            // comes is not made.
            if (!read || position_ == size_) {
                // Two endings meet here: a bad key has already set the error, while data that ends
                // right after a key sets none and just drops that key.
                return;
            }
            builder_->Key(key);
            if (!ReadItem(data_[position_++])) {
                return;
            }
            continue;
        }
        // A larger announced count is no error in itself; reading fails only when a byte for the
        // first excess element is present.
        if (frame.index >= BindingProperty::kMaxElements) [[unlikely]] {
            FailAtPosition("Invalid MessagePack data at position %1. Too many elements.");
            return;
        }
        // Advanced before the call, because ReadItem may push a frame and move the stack, leaving
        // this reference dangling. The parent also already points past the child when the child
        // closes.
        ++frame.index;
        if (!ReadItem(data_[position_++])) {
            return;
        }
    }
}

bool MessagePackReader::ReadKey(uint8_t typeByte, std::string_view& key)
{
    const TypeClass typeClass = GetMessagePackTypeClass(typeByte);
    if (typeClass == TypeClass::FixStr) {
        return ReadString(typeByte & 0x1Fu, key);
    }
    if (typeClass == TypeClass::Str8 || typeClass == TypeClass::Str16 || typeClass == TypeClass::Str32) {
        return ReadStringLength(typeClass, key);
    }
    return FailAtPosition("Invalid MessagePack data at position %1. Map keys must be strings.");
}

// False means an error has been recorded. True after a map or array means only that it was opened;
// its items are still to be read.
bool MessagePackReader::ReadItem(uint8_t typeByte)
{
    const TypeClass typeClass = GetMessagePackTypeClass(typeByte);
    switch (typeClass) {
    case TypeClass::FixInt:
        // The byte is its own value in two's complement: 0x7F gives 127, 0xE0 gives -32 and 0xFF
        // gives -1.
        builder_->Signed(static_cast<int8_t>(typeByte));
        return true;
    case TypeClass::FixMap:
        // The low four bits are the entry count: 0x83 opens a map of three entries, six items in
        // its frame.
        return CanOpenContainer() && OpenContainer(true, typeByte & 0x0Fu);
    case TypeClass::FixArray:
        return CanOpenContainer() && OpenContainer(false, typeByte & 0x0Fu);
    case TypeClass::FixStr: {
        std::string_view text;
        if (!ReadString(typeByte & 0x1Fu, text)) {
            return false;
        }
        builder_->String(text);
        return true;
    }
    case TypeClass::Nil:
        builder_->Null();  // of a repeated key, the earlier value stays
        return true;
    case TypeClass::False:
        builder_->Bool(false);
        return true;
    case TypeClass::True:
        builder_->Bool(true);
        return true;
    case TypeClass::Bin8:
    case TypeClass::Bin16:
    case TypeClass::Bin32: {
        size_t length = 0;
        const unsigned width = typeClass == TypeClass::Bin8 ? 1 : typeClass == TypeClass::Bin16 ? 2 : 4;
        if (!ReadLength(width, length)) {
            return false;
        }
        const uint8_t* bytes = nullptr;
        if (!ReadRaw(length, bytes)) {
            return false;
        }
        builder_->Blob(bytes, length);
        return true;
    }
    case TypeClass::Float32:
        // The bits are read as an integer to settle the byte order, then reinterpreted: 0x3F800000
        // becomes 1.0.
        return ReadNumber<uint32_t>([&](uint32_t bits) { builder_->Double(std::bit_cast<float>(bits)); });
    case TypeClass::Float64:
        return ReadNumber<uint64_t>([&](uint64_t bits) { builder_->Double(std::bit_cast<double>(bits)); });
    case TypeClass::UInt8:
        return ReadNumber<uint8_t>([&](uint8_t value) { builder_->Unsigned(value); });
    case TypeClass::UInt16:
        return ReadNumber<uint16_t>([&](uint16_t value) { builder_->Unsigned(value); });
    case TypeClass::UInt32:
        return ReadNumber<uint32_t>([&](uint32_t value) { builder_->Unsigned(value); });
    case TypeClass::UInt64:
        return ReadNumber<uint64_t>([&](uint64_t value) { builder_->Unsigned(value); });
    case TypeClass::Int8:
        // The cast to the signed type of the same width must come before any widening: 0x80
        // becomes -128, not 128.
        return ReadNumber<uint8_t>([&](uint8_t value) { builder_->Signed(static_cast<int8_t>(value)); });
    case TypeClass::Int16:
        return ReadNumber<uint16_t>([&](uint16_t value) { builder_->Signed(static_cast<int16_t>(value)); });
    case TypeClass::Int32:
        return ReadNumber<uint32_t>([&](uint32_t value) { builder_->Signed(static_cast<int32_t>(value)); });
    case TypeClass::Int64:
        return ReadNumber<uint64_t>([&](uint64_t value) { builder_->Signed(static_cast<int64_t>(value)); });
    case TypeClass::Str8:
    case TypeClass::Str16:
    case TypeClass::Str32: {
        std::string_view text;
        if (!ReadStringLength(typeClass, text)) {
            return false;
        }
        builder_->String(text);
        return true;
    }
    case TypeClass::Array16:
    case TypeClass::Map16: {
        uint16_t count = 0;
        // The depth is tested before the count is read, and a truncated count opens nothing, so
        // the builder is never left with a container that has no frame.
        return CanOpenContainer() && ReadUInt16(count) &&
               OpenContainer(typeClass == TypeClass::Map16, count);
    }
    case TypeClass::Array32:
    case TypeClass::Map32: {
        uint32_t count = 0;
        return CanOpenContainer() && ReadUInt32(count) &&
               OpenContainer(typeClass == TypeClass::Map32, count);
    }
    case TypeClass::NeverUsed:
    case TypeClass::Ext8:
    case TypeClass::Ext16:
    case TypeClass::Ext32:
    case TypeClass::FixExt1:
    case TypeClass::FixExt2:
    case TypeClass::FixExt4:
    case TypeClass::FixExt8:
    case TypeClass::FixExt16:
        break;
    }
    return FailAtPosition("Invalid MessagePack data at position %1.");
}

void MessagePackReader::ReadValue()
{
    {
        // Gone before the error is set: it gives back what a failed read left open.
        PropertyBuilder builder(result_.GetValue(), PropertyBuilder::RepeatedKeys::LastNonEmptyStays);
        builder_ = &builder;
        // A scalar leaves no frame, so ReadItems returns at once. Empty input reads nothing and
        // records no error.
        if (position_ < size_ && ReadItem(data_[position_++])) {
            ReadItems();
        }
        // Data that ends inside containers leaves them holding what was read.
        while (!failed_ && frameCount_ != 0) {
            CloseFrame();
        }
        // The builder is a local of this block, so the pointer must not outlive it.
        builder_ = nullptr;
    }
    if (failed_) {
        result_.SetError(error_);
    }
}

void ParseMessagePack(BindingResult& result, size_t& consumed, const void* data, size_t size)
{
    MessagePackReader reader(static_cast<const uint8_t*>(data), size);
    reader.ReadValue();
    consumed = reader.GetPosition();
    result = std::move(reader.GetResult());
}

// Judges by the first byte alone, so a truncated map still passes, while scalars that
// ParseMessagePack accepts do not. JSON text opening with '{' (0x7B) or '[' (0x5B) falls outside
// both ranges.
bool LooksLikeMessagePack(const void* data, size_t size) noexcept
{
    if (data == nullptr || size == 0) {
        return false;
    }
    const uint8_t first = *static_cast<const uint8_t*>(data);
    return (first >= 0x80 && first <= 0x9F) || (first >= 0xDC && first <= 0xDF);
}

}  // namespace Vorn

/*
 * Turns MessagePack bytes into a tree of BindingProperty values with a loop and a frame stack
 * instead of recursion. For each item ReadValue takes the place to fill from NextTarget, consumes
 * the type byte and lets ReadKey or ReadItem consume the rest; an item that is a map or array
 * pushes a frame, whose own items come next. A key waits in its map's frame, as a view into the
 * input, until the value after it is read. The first failure is recorded in the shared result, and
 * the loop ends because it tests that result before each item.
 */
#include "serialization/message_pack_reader.h"

#include <bit>
#include <cstring>

#include "core/format.h"
#include "serialization/nesting_limit.h"

namespace Vorn {

using TypeClass = MessagePackTypeClass;

// Null data counts as empty whatever size says, so the room checks keep every read away from it.
// The frames start in the reader's own array, which is why a reader cannot be copied.
MessagePackReader::MessagePackReader(const uint8_t* data, size_t size) noexcept
    : data_(data), size_(data != nullptr ? size : 0), frames_(inlineFrames_)
{
}

void MessagePackReader::Fail(std::string_view message)
{
    result_.SetError(message);
}

// Returns false so that callers can return its result directly. Lengths, item counts and float
// bits come through here as well, so a cut float32 is reported as a 32-bit integer. The position
// is that of the number, not of its type byte: for the bytes CD 01 it is 1.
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
    Fail(Format(pattern, position_));
    return false;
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

bool MessagePackReader::ReadString(size_t length, std::string_view& text)
{
    if (size_ - position_ < length) {
        Fail(Format("Invalid MessagePack data. String of size %1 at position %2 is truncated.", length, position_));
        return false;
    }
    text = std::string_view(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return true;
}

bool MessagePackReader::ReadRaw(size_t length, const uint8_t*& bytes)
{
    if (size_ - position_ < length) {
        Fail(Format("Invalid MessagePack data. Raw bytes of size %1 at position %2 are truncated.", length,
                    position_));
        return false;
    }
    bytes = data_ + position_;
    position_ += length;
    return true;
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

bool MessagePackReader::ReadStringLength(TypeClass typeClass, std::string_view& text)
{
    size_t length = 0;
    // For DA 00 03 61 62 63 the width is 2, the length 3 and the text "abc". When the text is cut
    // short, the position stays behind the length, where the text would begin.
    const unsigned width = typeClass == TypeClass::Str8 ? 1 : typeClass == TypeClass::Str16 ? 2 : 4;
    return ReadLength(width, length) && ReadString(length, text);
}

bool MessagePackReader::CanOpenContainer()
{
    // Parents stay on the stack while a child is read, even when it is their last item, so the
    // frame count is the current depth: 512 open containers are accepted, opening one more fails,
    // even an empty one.
    if (frameCount_ >= kMaxNestingDepth) {
        Fail(Format("Invalid MessagePack data at position %1. Nesting too deep.", position_));
        return false;
    }
    return true;
}

void MessagePackReader::PushFrame(const Frame& frame)
{
    if (frameCount_ == frameCapacity_) {
        // Only ever up to the nesting limit, which CanOpenContainer enforces.
        size_t capacity = frameCapacity_ * 2;
        if (capacity > kMaxNestingDepth) {
            capacity = kMaxNestingDepth;
        }
        std::unique_ptr<Frame[]> frames = std::make_unique_for_overwrite<Frame[]>(capacity);
        // The copy comes before the move below, which frees the heap block that frames_ may still
        // point into. A frame holds only plain values, pointers and a view, so copying its bytes
        // is enough.
        std::memcpy(frames.get(), frames_, frameCount_ * sizeof(Frame));
        heapFrames_ = std::move(frames);
        frames_ = heapFrames_.get();
        frameCapacity_ = capacity;
    }
    frames_[frameCount_++] = frame;
}

// The frame keeps a pointer to the target. It stays good because a parent gets no further element
// or member until the frames above it are popped. A map's count is doubled, as keys and values are
// separate items: 3 members give 6. The sum is done in 64 bits, so even a 32-bit count cannot
// wrap.
bool MessagePackReader::OpenContainer(BindingProperty& target, bool isMap, uint64_t count)
{
    // A repeated key's earlier value goes first: the setters keep a container's content.
    target.Reset();
    if (isMap) {
        target.SetStructure();
    } else {
        target.SetCollection();
    }
    // The announced count is only a bound: nothing is reserved before the items are seen.
    PushFrame(Frame{&target, isMap ? count * 2 : count, 0, {}, isMap});
    return true;
}

BindingProperty* MessagePackReader::NextTarget(bool& keyDue)
{
    // One finished container may have been the last item of its parent, so popping goes on until a
    // frame still has items due. For a map with one member, index 0 asks for the key, index 1
    // gives the member's value, and at index 2 the frame is popped.
    while (frameCount_ != 0) {
        Frame& frame = frames_[frameCount_ - 1];
        if (frame.index == frame.count) {
            --frameCount_;
            continue;
        }
        if (frame.isMap) {
            const bool isKey = (frame.index & 1) == 0;
            ++frame.index;
            if (isKey) {
                keyDue = true;
                return nullptr;
            }
            return &(*frame.value)[BindingKey(frame.key)];
        }
        // In an array the index equals the number of elements appended so far. A huge announced
        // count therefore fails only when the data really reaches the limit.
        if (frame.index >= BindingProperty::kMaxElements) {
            Fail(Format("Invalid MessagePack data at position %1. Too many elements.", position_));
            return nullptr;
        }
        ++frame.index;
        return &frame.value->Append();
    }
    return nullptr;
}

bool MessagePackReader::ReadKey(uint8_t typeByte, std::string_view& key)
{
    const TypeClass typeClass = GetMessagePackTypeClass(typeByte);
    if (typeClass == TypeClass::FixStr) {
        // The low five bits of a fixstr byte are its length: 0xA3 announces 3 bytes.
        return ReadString(typeByte & 0x1Fu, key);
    }
    if (typeClass == TypeClass::Str8 || typeClass == TypeClass::Str16 || typeClass == TypeClass::Str32) {
        return ReadStringLength(typeClass, key);
    }
    Fail(Format("Invalid MessagePack data at position %1. Map keys must be strings.", position_));
    return false;
}

bool MessagePackReader::ReadItem(BindingProperty& target, uint8_t typeByte)
{
    const TypeClass typeClass = GetMessagePackTypeClass(typeByte);
    switch (typeClass) {
    case TypeClass::FixInt:
        // The type byte is itself the number: 0x05 gives 5, 0xFF gives -1 and 0xE0 gives -32.
        target.SetSigned(static_cast<int8_t>(typeByte));
        return true;
    case TypeClass::FixMap:
        return CanOpenContainer() && OpenContainer(target, true, typeByte & 0x0Fu);
    case TypeClass::FixArray:
        return CanOpenContainer() && OpenContainer(target, false, typeByte & 0x0Fu);
    case TypeClass::FixStr: {
        std::string_view text;
        if (!ReadString(typeByte & 0x1Fu, text)) {
            return false;
        }
        target.SetString(text);
        return true;
    }
    case TypeClass::Nil:
        return true;  // the value stays as it is
    case TypeClass::False:
        target.SetBool(false);
        return true;
    case TypeClass::True:
        target.SetBool(true);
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
        target.SetBlob(bytes, length);
        return true;
    }
    case TypeClass::Float32:
        // The bits are loaded as an integer to get the byte order right, then reinterpreted:
        // 0x3F800000 becomes 1.0. Widening a float to double loses nothing.
        return ReadNumber<uint32_t>([&](uint32_t bits) { target.SetDouble(std::bit_cast<float>(bits)); });
    case TypeClass::Float64:
        return ReadNumber<uint64_t>([&](uint64_t bits) { target.SetDouble(std::bit_cast<double>(bits)); });
    case TypeClass::UInt8:
        return ReadNumber<uint8_t>([&](uint8_t value) { target.SetUnsigned(value); });
    case TypeClass::UInt16:
        return ReadNumber<uint16_t>([&](uint16_t value) { target.SetUnsigned(value); });
    case TypeClass::UInt32:
        return ReadNumber<uint32_t>([&](uint32_t value) { target.SetUnsigned(value); });
    case TypeClass::UInt64:
        return ReadNumber<uint64_t>([&](uint64_t value) { target.SetUnsigned(value); });
    case TypeClass::Int8:
        // Signed numbers are read as unsigned ones of the same width and cast before they are
        // widened, which keeps the sign: 0x80 becomes -128, not 128.
        return ReadNumber<uint8_t>([&](uint8_t value) { target.SetSigned(static_cast<int8_t>(value)); });
    case TypeClass::Int16:
        return ReadNumber<uint16_t>([&](uint16_t value) { target.SetSigned(static_cast<int16_t>(value)); });
    case TypeClass::Int32:
        return ReadNumber<uint32_t>([&](uint32_t value) { target.SetSigned(static_cast<int32_t>(value)); });
    case TypeClass::Int64:
        return ReadNumber<uint64_t>([&](uint64_t value) { target.SetSigned(static_cast<int64_t>(value)); });
    case TypeClass::Str8:
    case TypeClass::Str16:
    case TypeClass::Str32: {
        std::string_view text;
        if (!ReadStringLength(typeClass, text)) {
            return false;
        }
        target.SetString(text);
        return true;
    }
    case TypeClass::Array16:
    case TypeClass::Map16: {
        uint16_t count = 0;
        // The depth is tested before the count is read, and the target is reset only once both
        // have succeeded.
        return CanOpenContainer() && ReadUInt16(count) &&
               OpenContainer(target, typeClass == TypeClass::Map16, count);
    }
    case TypeClass::Array32:
    case TypeClass::Map32: {
        uint32_t count = 0;
        return CanOpenContainer() && ReadUInt32(count) &&
               OpenContainer(target, typeClass == TypeClass::Map32, count);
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
    Fail(Format("Invalid MessagePack data at position %1.", position_));
    return false;
}

// The root is the first target; afterwards a null target means that NextTarget has to be asked.
// Running out of bytes between items ends the loop without an error. With the bytes 01 02 the
// first item completes the value, NextTarget finds no frame, and the position stays at 1.
void MessagePackReader::ReadValue()
{
    BindingProperty* target = &result_.GetValue();
    while (result_.IsOk() && position_ < size_) {
        bool keyDue = false;
        if (target == nullptr) {
            target = NextTarget(keyDue);
            if (target == nullptr && !keyDue) {
                return;  // the value is complete, or an error ended it
            }
        }
        const uint8_t typeByte = data_[position_++];
        if (keyDue) {
            // The returned bool can be dropped here and below, since a failed read has also failed
            // the result that the loop tests. The key is written straight into the frame, which is
            // possible because reading a key pushes none.
            ReadKey(typeByte, frames_[frameCount_ - 1].key);
        } else {
            ReadItem(*target, typeByte);
            target = nullptr;
        }
    }
}

void ParseMessagePack(BindingResult& result, size_t& consumed, const void* data, size_t size)
{
    MessagePackReader reader(static_cast<const uint8_t*>(data), size);
    reader.ReadValue();
    consumed = reader.GetPosition();
    result = std::move(reader.GetResult());
}

bool LooksLikeMessagePack(const void* data, size_t size) noexcept
{
    if (data == nullptr || size == 0) {
        return false;
    }
    const uint8_t first = *static_cast<const uint8_t*>(data);
    // Only the first byte is looked at, so true does not mean that the rest can be read. Both
    // ranges lie above 0x7F, so a text that starts with an ASCII character such as '{' gives
    // false.
    return (first >= 0x80 && first <= 0x9F) || (first >= 0xDC && first <= 0xDF);
}

}  // namespace Vorn

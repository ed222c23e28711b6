// The sink that WriteValue drives over a value tree: each text form says only how one scalar,
// bracket or key is written, and the walk over the tree lives in one place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "binding/binding_property.h"

namespace Vorn {

class ValueWriter {
public:
    ValueWriter() = default;
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;

    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    virtual void Int64(int64_t value) = 0;
    virtual void Uint64(uint64_t value) = 0;
    virtual void Double(double value) = 0;
    virtual void String(std::string_view text) = 0;
    virtual void Blob(std::span<const uint8_t> bytes) = 0;
    virtual void Enum(const BindingEnumValue& value) = 0;
    virtual void StartArray(size_t count) = 0;
    virtual void BeginElement(size_t index) = 0;
    virtual void EndElement(size_t index) = 0;
    virtual void EndArray() = 0;
    virtual void StartObject(size_t count) = 0;
    virtual void Key(std::string_view text) = 0;
    virtual void EndMember(std::string_view text) = 0;
    virtual void EndObject() = 0;
    virtual ~ValueWriter() = default;
};

// The walk's own parts.
namespace ValueWalk {

using Kind = BindingPropertyKind;

// One open collection or structure: the next child to visit, and whether the child before it
// still waits for its EndElement or EndMember (it was a container, walked in between).
struct Frame {
    const BindingProperty* container;
    uint32_t next;
    bool isStructure;
    bool childOpen;
};

// Frames on the thread's stack for the usual shallow values, on the heap past that.
class FrameStack {
public:
    FrameStack() = default;
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    bool IsEmpty() const noexcept { return size_ == 0; }
    Frame& Top() noexcept { return data_[size_ - 1]; }
    void Pop() noexcept { --size_; }

    // Invalidates every reference to a frame.
    void Push(const Frame& frame)
    {
        if (size_ == capacity_) {
            Grow();
        }
        data_[size_++] = frame;
    }

private:
    static constexpr size_t kInlineFrames = 32;

    void Grow()
    {
        std::vector<Frame> larger(capacity_ * 2);
        std::copy(data_, data_ + size_, larger.begin());
        heap_.swap(larger);
        data_ = heap_.data();
        capacity_ = heap_.size();
    }

    Frame inline_[kInlineFrames];
    Frame* data_ = inline_;
    size_t size_ = 0;
    size_t capacity_ = kInlineFrames;
    std::vector<Frame> heap_;
};

inline bool IsContainer(const BindingProperty& value) noexcept
{
    const Kind kind = value.GetKind();
    return kind == Kind::Collection || kind == Kind::Structure;
}

template <class Writer>
void WriteScalar(const BindingProperty& value, Writer& writer)
{
    switch (value.GetKind()) {
        case Kind::Bool:
            writer.Bool(value.GetBool());
            return;
        case Kind::Signed:
            writer.Int64(value.GetSigned());
            return;
        case Kind::Unsigned:
            writer.Uint64(value.GetUnsigned());
            return;
        case Kind::Float:
            writer.Double(value.GetDouble());
            return;
        case Kind::String: {
            const std::string& text = *value.GetString();
            writer.String(std::string_view(text.data(), text.size()));
            return;
        }
        case Kind::Blob: {
            const std::vector<uint8_t>& bytes = value.GetBlob();
            writer.Blob(std::span<const uint8_t>(bytes.data(), bytes.size()));
            return;
        }
        case Kind::Enum:
            writer.Enum(value.GetEnum());
            return;
        default:
            writer.Null();
            return;
    }
}

// Starts a container and pushes its frame.
template <class Writer>
void OpenContainer(const BindingProperty& value, Writer& writer, FrameStack& stack)
{
    const bool isStructure = value.GetKind() == Kind::Structure;
    if (isStructure) {
        writer.StartObject(value.Size());
    } else {
        writer.StartArray(value.Size());
    }
    stack.Push(Frame{&value, 0, isStructure, false});
}

inline std::string_view KeyView(const BindingMember& member) noexcept
{
    const std::string& key = member.GetKey();
    return std::string_view(key.data(), key.size());
}

}  // namespace ValueWalk

// Hands the value to the writer: a scalar as one call; a collection as StartArray, then per
// element BeginElement, the element, EndElement, then EndArray; a structure as StartObject, then
// per member in key order Key, the value, EndMember, then EndObject. The walk keeps its own
// stack instead of recursing, so no depth of value can overflow the thread's stack. A template over
// the writer's own type: for a final writer the calls are direct and can be inlined.
template <class Writer>
void WriteValue(const BindingProperty& value, Writer& writer)
{
    using namespace ValueWalk;
    if (!IsContainer(value)) {
        WriteScalar(value, writer);
        return;
    }

    FrameStack stack;
    OpenContainer(value, writer, stack);
    while (!stack.IsEmpty()) {
        Frame& frame = stack.Top();
        const BindingProperty& container = *frame.container;

        if (frame.isStructure) {
            const ConstBindingMemberIterator members = container.MembersBegin();
            if (frame.childOpen) {
                writer.EndMember(KeyView(members[frame.next - 1]));
                frame.childOpen = false;
            }
            // The members' end rather than Size(), which is no inline read.
            if (members + frame.next == container.MembersEnd()) {
                writer.EndObject();
                stack.Pop();
                continue;
            }
            const BindingMember& member = members[frame.next++];
            writer.Key(KeyView(member));
            const BindingProperty& child = member.GetValue();
            if (IsContainer(child)) {
                frame.childOpen = true;  // before the push, which may move the frames
                OpenContainer(child, writer, stack);
            } else {
                WriteScalar(child, writer);
                writer.EndMember(KeyView(member));
            }
            continue;
        }

        const std::span<const BindingProperty> elements = container.Elements();
        if (frame.childOpen) {
            writer.EndElement(frame.next - 1);
            frame.childOpen = false;
        }
        if (frame.next == elements.size()) {
            writer.EndArray();
            stack.Pop();
            continue;
        }
        const size_t index = frame.next++;
        writer.BeginElement(index);
        const BindingProperty& child = elements[index];
        if (IsContainer(child)) {
            frame.childOpen = true;
            OpenContainer(child, writer, stack);
        } else {
            WriteScalar(child, writer);
            writer.EndElement(index);
        }
    }
}

}  // namespace Vorn

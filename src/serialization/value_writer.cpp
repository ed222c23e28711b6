/*
 * Walks a value tree depth first and turns it into an ordered series of calls on a ValueWriter. A
 * scalar root goes straight to WriteScalar; a container gets its opening call and a frame from
 * OpenContainer, and the loop then handles one child of the top frame per turn. A child that is a
 * container suspends its parent, which gives the closing call for that child once the child's
 * frame is popped. The frames point into the tree, so the tree must not change during the walk.
 */
#include "serialization/value_writer.h"

#include <algorithm>
#include <vector>

namespace Vorn {

namespace {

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
    // data_ may point into the object itself, so the frames of a copied stack would still be those
    // of the source.
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    bool IsEmpty() const noexcept { return size_ == 0; }
    // Top and Pop need a stack that is not empty, since size_ is unsigned and would wrap below
    // zero.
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
        // The frames are copied before the swap because data_ may point into heap_, whose old
        // storage is freed with the local vector on return. The capacity goes from 32 to 64, 128
        // and so on, without an upper limit.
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

bool IsContainer(const BindingProperty& value) noexcept
{
    const Kind kind = value.GetKind();
    return kind == Kind::Collection || kind == Kind::Structure;
}

void WriteScalar(const BindingProperty& value, ValueWriter& writer)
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
        // Takes the kinds without a case of their own. Containers do not get here, as WriteValue
        // tests for them before each call.
        default:
            writer.Null();
            return;
    }
}

// Starts a container and pushes its frame.
void OpenContainer(const BindingProperty& value, ValueWriter& writer, FrameStack& stack)
{
    const bool isStructure = value.GetKind() == Kind::Structure;
    if (isStructure) {
        writer.StartObject(value.Size());
    } else {
        writer.StartArray(value.Size());
    }
    stack.Push(Frame{&value, 0, isStructure, false});
}

std::string_view KeyView(const BindingMember& member) noexcept
{
    const std::string& key = member.GetKey();
    return std::string_view(key.data(), key.size());
}

}  // namespace

void WriteValue(const BindingProperty& value, ValueWriter& writer)
{
    if (!IsContainer(value)) {
        WriteScalar(value, writer);
        return;
    }

    FrameStack stack;
    OpenContainer(value, writer, stack);
    // For {"a": [1]} the calls are StartObject(1), Key a, StartArray(1), BeginElement(0), the
    // number, EndElement(0), EndArray, EndMember a, EndObject.
    while (!stack.IsEmpty()) {
        Frame& frame = stack.Top();
        const BindingProperty& container = *frame.container;

        if (frame.isStructure) {
            const ConstBindingMemberIterator members = container.MembersBegin();
            // next was advanced when the child was started, so the child that has just been
            // finished is the one at next - 1.
            if (frame.childOpen) {
                writer.EndMember(KeyView(members[frame.next - 1]));
                frame.childOpen = false;
            }
            // Tested after the pending EndMember, so the last member is closed before its object.
            // An empty structure gets here on its first turn and gives StartObject(0), EndObject.
            if (frame.next == container.Size()) {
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
        // Advanced before the child is opened, since a push can move the frames and leave the
        // reference to this one dangling.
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

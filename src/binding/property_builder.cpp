/*
 * Assembles a value tree from a stream of events. With no container open, Add writes a value
 * straight into the root; otherwise it pushes the value and its pending key onto the scratch
 * stack. Start records the stack height and the container's own key in a frame, and the matching
 * End moves what lies above that height into one block, which Close passes back through Add as a
 * single value of the parent. A key reference sits in key_, a frame or a scratch entry until a
 * member takes it. End calls read the top frame unchecked, so each needs its Start.
 */
#include "binding/property_builder.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "binding/property_arena.h"
#include "core/memory.h"

namespace Vorn {

namespace {

using Kind = BindingPropertyKind;
using Value = PropertyTree::Value;

// Structures up to this size are ordered by insertion; larger ones by a merge sort.
constexpr size_t kInsertionSortMembers = 32;

// The storage is raw: callers construct into it or fill it, and they skip the call when the count
// is zero.
template <typename T>
T* AllocateArray(size_t count)
{
    void* const array = MemAlloc(count * sizeof(T));
    if (array == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<T*>(array);
}

}  // namespace

PropertyBuilder::~PropertyBuilder()
{
    for (const Pending& pending : scratch_) {
        ReleasePending(pending);
    }
    // An open container has no block yet, so its frame holds just a key reference; the Empty
    // content makes ReleasePending drop only that.
    for (const Frame& frame : frames_) {
        ReleasePending(Pending{frame.key, Content{Value{.unsignedValue = 0}, Kind::Empty}});
    }
    ReleasePending(Pending{key_, Content{Value{.unsignedValue = 0}, Kind::Empty}});
}

void PropertyBuilder::ReleasePending(const Pending& pending) noexcept
{
    PropertyArena* const arena = root_.GetArenaIfCreated();
    if (pending.key != nullptr && pending.key != &SharedEmptyKey) {
        arena->Release(pending.key);
    }
    if (PropertyTree::NeedsStorage(pending.content.kind)) {
        PropertyTree::Release(arena, pending.content);
    }
}

void PropertyBuilder::Add(const Content& content)
{
    if (frames_.empty()) {
        PropertyTree::PutContent(root_, content);
        return;
    }
    try {
        scratch_.push_back(Pending{key_, content});
    } catch (...) {
        // The failed push left the content outside the scratch stack, where the destructor would
        // not find it. Clearing key_ afterwards prevents a second release.
        ReleasePending(Pending{key_, content});
        key_ = nullptr;
        throw;
    }
    key_ = nullptr;
}

void PropertyBuilder::Close(const Frame& frame, const Content& container)
{
    // Shrinking discards the entries without releasing them, because the container now holds their
    // keys and contents. The frame must be popped before Add, or the container would land inside
    // itself.
    scratch_.resize(frame.start);
    frames_.pop_back();
    key_ = frame.key;
    Add(container);
}

void PropertyBuilder::Null()
{
    Add(Content{Value{.unsignedValue = 0}, Kind::Empty});
}

void PropertyBuilder::Bool(bool value)
{
    Value content{.unsignedValue = 0};
    content.boolValue = value;
    Add(Content{content, Kind::Bool});
}

void PropertyBuilder::Signed(int64_t value)
{
    Add(Content{Value{.signedValue = value}, Kind::Signed});
}

void PropertyBuilder::Unsigned(uint64_t value)
{
    Add(Content{Value{.unsignedValue = value}, Kind::Unsigned});
}

void PropertyBuilder::Double(double value)
{
    Add(Content{Value{.doubleValue = value}, Kind::Float});
}

void PropertyBuilder::String(const BindingKey& text)
{
    Value content{.unsignedValue = 0};
    // Intern would return the same shared entry for an empty text; testing first avoids asking the
    // root for its arena.
    content.text = text.IsEmpty() ? &SharedEmptyKey : Arena().Intern(text);
    Add(Content{content, Kind::String});
}

void PropertyBuilder::Key(const BindingKey& name)
{
    // Interned before the old key is dropped, so a throw leaves key_ valid. A second Key without a
    // value in between replaces the first.
    InternedKey* const key = Arena().Intern(name);
    ReleasePending(Pending{key_, Content{Value{.unsignedValue = 0}, Kind::Empty}});
    key_ = key;
}

void PropertyBuilder::Start(bool isStructure)
{
    // For {"a":1,"b":[2,3]} the array's frame starts at 1, its elements take slots 1 and 2, and
    // the closed array returns to slot 1 under "b". key_ is cleared only after the push, so a
    // throw loses no reference.
    frames_.push_back(Frame{scratch_.size(), key_, isStructure});
    key_ = nullptr;
}

void PropertyBuilder::StartCollection()
{
    Start(false);
}

void PropertyBuilder::StartStructure()
{
    Start(true);
}

void PropertyBuilder::EndCollection()
{
    // A copy, since Close pops the frame while still using it.
    const Frame frame = frames_.back();
    const size_t count = scratch_.size() - frame.start;
    if (count > BindingProperty::kMaxElements) {
        throw std::length_error("BindingProperty: a collection holds at most 268435455 elements");
    }
    PropertyArena& arena = Arena();
    auto* const block = arena.Create<PropertyBlocks::Collection>();
    if (count != 0) {
        try {
            block->elements = AllocateArray<BindingProperty>(count);
        } catch (...) {
            arena.Destroy(block);
            throw;
        }
        block->size = block->capacity = static_cast<uint32_t>(count);
        const Pending* const values = scratch_.data() + frame.start;
        for (size_t index = 0; index < count; ++index) {
            BindingProperty* const element =
                ::new (&block->elements[index]) BindingProperty(&arena, BindingProperty::ChildTag{});
            // Hands over the content as it is; the scratch entry stays until Close drops it.
            PropertyTree::PutContent(*element, values[index].content);
        }
    }
    Value content{.unsignedValue = 0};
    content.collection = block;
    Close(frame, Content{content, Kind::Collection});
}

void PropertyBuilder::OrderMembers(const Frame& frame) noexcept
{
    // Fewer than two members are in order; an empty scratch stack may have no array at all.
    if (scratch_.size() - frame.start < 2) {
        return;
    }
    Pending* const first = scratch_.data() + frame.start;
    Pending* const last = scratch_.data() + scratch_.size();
    // One arena interns each text once, so equal keys are one entry.
    const auto before = [](const Pending& left, const Pending& right) noexcept {
        return left.key != right.key && CompareKeyTexts(left.key->GetView(), right.key->GetView()) < 0;
    };
    // Both sorts are stable, so of equal keys the one read last ends last and stays.
    if (static_cast<size_t>(last - first) <= kInsertionSortMembers) {
        // Most objects are small: no buffer, and members already in order cost one pass.
        for (Pending* at = first + 1; at < last; ++at) {
            // With a, c, b the last member is lifted out, c shifts right, and b lands in the gap
            // after a.
            const Pending member = *at;
            Pending* hole = at;
            for (; hole != first && before(member, hole[-1]); --hole) {
                *hole = hole[-1];
            }
            *hole = member;
        }
    } else {
        // std::stable_sort falls back to a slower method when it gets no buffer, so low memory
        // does not break the noexcept promise.
        std::stable_sort(first, last, before);
    }
    Pending* kept = first;
    for (Pending* at = first; at != last; ++at) {
        // Sorted a(1), a(2), b(3) releases a(1), then moves a(2) and b(3) down one slot. `kept`
        // never passes `at`, so no unread entry is overwritten.
        if (at + 1 != last && at->key == at[1].key) {
            ReleasePending(*at);
            continue;
        }
        *kept++ = *at;
    }
    scratch_.resize(static_cast<size_t>(kept - scratch_.data()));
}

void PropertyBuilder::EndStructure()
{
    const Frame frame = frames_.back();
    // Must run before the count is taken, so that dropped duplicates get no member block.
    OrderMembers(frame);
    const size_t count = scratch_.size() - frame.start;
    PropertyArena& arena = Arena();
    auto* const block = arena.Create<PropertyBlocks::Structure>();
    if (count != 0) {
        size_t made = 0;
        try {
            block->members = AllocateArray<BindingMember*>(count);
            for (; made < count; ++made) {
                // Every block is obtained before any member is constructed, so a failure has only
                // raw storage to return: if the third allocation throws, `made` is 2 and blocks 0
                // and 1 are freed.
                block->members[made] = static_cast<BindingMember*>(arena.Allocate(sizeof(BindingMember)));
            }
        } catch (...) {
            // The values are still the scratch stack's: only the new storage goes.
            for (size_t index = 0; index < made; ++index) {
                arena.Free(block->members[index], sizeof(BindingMember));
            }
            MemFree(block->members);
            arena.Destroy(block);
            throw;
        }
        block->size = block->capacity = static_cast<uint32_t>(count);
        const Pending* const values = scratch_.data() + frame.start;
        for (size_t index = 0; index < count; ++index) {
            // The member takes over the key reference the scratch entry held, which is why Close
            // does not release it.
            BindingMember* const member = ::new (block->members[index]) BindingMember(values[index].key, &arena);
            PropertyTree::PutContent(member->value_, values[index].content);
        }
    }
    Value content{.unsignedValue = 0};
    content.structure = block;
    Close(frame, Content{content, Kind::Structure});
}

}  // namespace Vorn

#include "binding/property_builder.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "binding/property_arena.h"

namespace Vorn {

namespace {

using Kind = BindingPropertyKind;
using Value = PropertyTree::Value;

// Structures up to this size are ordered by insertion; larger ones by a merge sort.
constexpr size_t kInsertionSortMembers = 32;

}  // namespace

PropertyBuilder::~PropertyBuilder()
{
    for (const Pending& pending : scratch_) {
        ReleasePending(pending);
    }
    for (const Frame& frame : frames_) {
        ReleasePending(Pending{frame.key, Content{Value{.unsignedValue = 0}, Kind::Empty}});
    }
    ReleasePending(Pending{key_, Content{Value{.unsignedValue = 0}, Kind::Empty}});
    for (KeyOrder& order : orders_) {
        ForgetOrder(order);
    }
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

void PropertyBuilder::AddToRootOrGrow(Content content)
{
    if (frames_.empty()) {
        PropertyTree::PutContent(root_, content);
        return;
    }
    try {
        Pending& pending = scratch_.emplace_back();
        pending.key = key_;
        pending.content.value = content.value;
        pending.content.kind = content.kind;
    } catch (...) {
        ReleasePending(Pending{key_, content});
        key_ = nullptr;
        throw;
    }
    key_ = nullptr;
}

void PropertyBuilder::Close(Content container)
{
    const Frame& frame = frames_.back();
    scratch_.resize(frame.start);
    key_ = frame.key;
    cursor_ = frame.outer;
    frames_.pop_back();
    Add(container);
}

void PropertyBuilder::String(const BindingKey& text)
{
    Value content{.unsignedValue = 0};
    // Intern would return the same shared entry for an empty text; testing first avoids asking the
    // root for its arena.
    content.text = text.IsEmpty() ? &SharedEmptyKey : Arena().Intern(text);
    Add(Content{content, Kind::String});
}

void PropertyBuilder::String(std::string_view text)
{
    String(BindingKey(text));
}

void PropertyBuilder::Blob(const uint8_t* bytes, size_t size)
{
    PropertyArena& arena = Arena();
    Value content{.unsignedValue = 0};
    content.blob = size != 0 ? arena.CreateBlob(bytes, bytes + size) : arena.CreateBlob();
    Add(Content{content, Kind::Blob});
}

void PropertyBuilder::SetKey(InternedKey* key) noexcept
{
    if (key_ != nullptr) {
        cursor_.followed = false;
    }
    ReleasePending(Pending{key_, Content{Value{.unsignedValue = 0}, Kind::Empty}});
    key_ = key;
}

void PropertyBuilder::Key(const BindingKey& name)
{
    if (cursor_.next != cursor_.end) {
        ++cursor_.next;
    }
    cursor_.followed = false;
    SetKey(Arena().Intern(name));
}

void PropertyBuilder::KeyOffHint(std::string_view name)
{
    Key(BindingKey(name));
}

void PropertyBuilder::Start(bool isStructure)
{
    const size_t depth = frames_.size();
    const uint8_t hint = isStructure && depth < kHintedDepths ? hints_[depth] : kNoOrder;
    frames_.push_back(Frame{scratch_.size(), key_, cursor_, hint});
    key_ = nullptr;
    cursor_ = HintCursor{};
    if (hint != kNoOrder) {
        const std::vector<RememberedKey>& keys = orders_[hint].keys;
        cursor_ = HintCursor{keys.data(), keys.data() + keys.size(), hint, true};
    }
}

void PropertyBuilder::KeepHint(size_t order) noexcept
{
    const size_t depth = frames_.size() - 1;
    if (depth < kHintedDepths) {
        hints_[depth] = static_cast<uint8_t>(order);
    }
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
    const Frame& frame = frames_.back();
    const size_t count = scratch_.size() - frame.start;
    if (count > BindingProperty::kMaxElements) {
        throw std::length_error("BindingProperty: a collection holds at most 268435455 elements");
    }
    PropertyArena& arena = Arena();
    auto* const block = arena.Create<PropertyBlocks::Collection>();
    if (count != 0) {
        try {
            block->elements = static_cast<BindingProperty*>(arena.AllocateArray(count * sizeof(BindingProperty)));
        } catch (...) {
            arena.Destroy(block);
            throw;
        }
        block->size = block->capacity = static_cast<uint32_t>(count);
        const Pending* const values = scratch_.data() + frame.start;
        for (size_t index = 0; index < count; ++index) {
            BindingProperty* const element =
                ::new (&block->elements[index]) BindingProperty(&arena, BindingProperty::ChildTag{});
            PropertyTree::PutContent(*element, values[index].content);
        }
    }
    Value content{.unsignedValue = 0};
    content.collection = block;
    Close(Content{content, Kind::Collection});
}

bool PropertyBuilder::SameKeys(const KeyOrder& order, const Pending* members, size_t count) const noexcept
{
    if (order.keys.size() != count) {
        return false;
    }
    size_t at = 0;
    while (at != count && order.keys[at].entry == members[at].key) {
        ++at;
    }
    return at == count;
}

const PropertyBuilder::KeyOrder* PropertyBuilder::FindOrder(const Frame& frame, const Pending* members,
                                                            size_t count) const noexcept
{
    if (frame.hint != kNoOrder) {
        // Every key the expected one, one value each: the members are the hint's keys.
        const KeyOrder& hinted = orders_[frame.hint];
        if ((cursor_.followed && cursor_.next == cursor_.end && hinted.keys.size() == count) ||
            SameKeys(hinted, members, count)) {
            return &hinted;
        }
    }
    for (const KeyOrder& order : orders_) {
        if (SameKeys(order, members, count)) {
            return &order;
        }
    }
    return nullptr;
}

void PropertyBuilder::SortPositions(const Pending* members, size_t count)
{
    // One arena interns each text once, so equal keys are one entry.
    const auto before = [members](uint32_t left, uint32_t right) noexcept {
        const InternedKey* const first = members[left].key;
        const InternedKey* const second = members[right].key;
        return first != second && CompareKeyTexts(first->GetView(), second->GetView()) < 0;
    };
    uint32_t* const first = order_.data();
    uint32_t* const last = first + count;
    // Both sorts are stable, so of equal keys the one read last ends last.
    if (count <= kInsertionSortMembers) {
        // Most objects are small: no buffer, and members already in order cost one pass.
        for (uint32_t* at = first + 1; at < last; ++at) {
            const uint32_t position = *at;
            uint32_t* hole = at;
            for (; hole != first && before(position, hole[-1]); --hole) {
                *hole = hole[-1];
            }
            *hole = position;
        }
    } else {
        std::stable_sort(first, last, before);
    }
}

void PropertyBuilder::ForgetOrder(KeyOrder& order) noexcept
{
    PropertyArena* const arena = root_.GetArenaIfCreated();
    for (const RememberedKey& key : order.keys) {
        arena->Release(key.entry);
    }
    order.keys.clear();
    order.positions.clear();
}

void PropertyBuilder::DropCursorsInto(size_t order) noexcept
{
    const auto drop = [order](HintCursor& cursor) noexcept {
        if (cursor.order == order) {
            cursor = HintCursor{};
        }
    };
    drop(cursor_);
    for (Frame& frame : frames_) {
        drop(frame.outer);
    }
}

void PropertyBuilder::RememberOrder(const Pending* members, size_t count) noexcept
{
    DropCursorsInto(oldestOrder_);
    KeyOrder& order = orders_[oldestOrder_];
    KeepHint(oldestOrder_);
    oldestOrder_ = (oldestOrder_ + 1) % kRememberedOrders;
    ForgetOrder(order);
    try {
        order.keys.reserve(count);
        order.positions.reserve(count);
    } catch (...) {
        return;  // an order without keys matches no structure worth remembering
    }
    for (size_t at = 0; at != count; ++at) {
        InternedKey* const key = PropertyArena::AddReference(members[at].key);
        order.keys.push_back(RememberedKey{key, TextWords::Of(key->GetView())});
    }
    order.positions.assign(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(count));
}

size_t PropertyBuilder::OrderMembers(const Frame& frame, const uint32_t*& positions)
{
    static constexpr uint32_t kFirstOnly[1] = {0};
    const size_t count = scratch_.size() - frame.start;
    // Fewer than two members are in order; an empty scratch stack may have no array at all.
    if (count < 2) {
        positions = kFirstOnly;
        return count;
    }
    const Pending* const members = scratch_.data() + frame.start;
    if (const KeyOrder* const known = FindOrder(frame, members, count)) {
        KeepHint(static_cast<size_t>(known - orders_.data()));
        positions = known->positions.data();
        return count;
    }
    order_.resize(count);
    for (size_t at = 0; at != count; ++at) {
        order_[at] = static_cast<uint32_t>(at);
    }
    SortPositions(members, count);
    size_t distinct = 1;
    for (size_t at = 1; at != count; ++at) {
        distinct += members[order_[at]].key != members[order_[at - 1]].key ? 1 : 0;
    }
    if (distinct == count) {
        RememberOrder(members, count);
    }
    positions = order_.data();
    return distinct;
}

void PropertyBuilder::EndStructure()
{
    const Frame& frame = frames_.back();
    const uint32_t* positions = nullptr;
    const size_t distinct = OrderMembers(frame, positions);
    PropertyArena& arena = Arena();
    auto* const block = arena.Create<PropertyBlocks::Structure>();
    if (distinct != 0) {
        // The nodes and the array in one allocation, the nodes first, so growing the array later
        // cannot move them.
        void* storage = nullptr;
        try {
            storage = arena.AllocateNodes(PropertyBlocks::Structure::NodeStorageBytes(distinct));
        } catch (...) {
            // The values are still the scratch stack's: only the new block goes.
            arena.Destroy(block);
            throw;
        }
        block->nodes = static_cast<BindingMember*>(storage);
        block->nodeCount = static_cast<uint32_t>(distinct);
        block->members = reinterpret_cast<BindingMember**>(block->nodes + distinct);
        block->size = block->capacity = static_cast<uint32_t>(distinct);
        // Nothing below throws: of each run of equal keys one member is made, the rest released.
        const Pending* const values = scratch_.data() + frame.start;
        const size_t count = scratch_.size() - frame.start;
        size_t filled = 0;
        const auto place = [&](const Pending& value) noexcept {
            BindingMember* const member = ::new (&block->nodes[filled]) BindingMember(value.key, &arena);
            block->members[filled++] = member;
            PropertyTree::PutContent(member->value_, value.content);
        };
        if (distinct == count) {
            // No key repeats, the usual case: one pass in key order.
            for (size_t at = 0; at != count; ++at) {
                place(values[positions[at]]);
            }
        } else {
            for (size_t at = 0; at != count;) {
                size_t end = at + 1;
                while (end != count && values[positions[end]].key == values[positions[at]].key) {
                    ++end;
                }
                size_t kept = end - 1;
                if (repeated_ == RepeatedKeys::LastNonEmptyStays) {
                    while (kept != at && values[positions[kept]].content.kind == Kind::Empty) {
                        --kept;
                    }
                }
                for (; at != end; ++at) {
                    if (at == kept) {
                        place(values[positions[at]]);
                    } else {
                        ReleasePending(values[positions[at]]);
                    }
                }
            }
        }
    }
    Value content{.unsignedValue = 0};
    content.structure = block;
    Close(Content{content, Kind::Structure});
}

}  // namespace Vorn

/*
 * Releases, drops, copies, searches and compares whole trees of values without recursion. Release
 * and Drop chain the waiting container blocks through the blocks themselves, so they need no extra
 * memory and can be noexcept. Copy, Contains and Equal keep their work in a WorkStack instead,
 * which throws std::bad_alloc when it cannot grow. Each walk deals with a scalar on the spot and
 * defers a container until its turn comes. Copy relies on Release to undo a half-built tree, so
 * the blocks it builds must be walkable at every point that can throw.
 */
#include "binding/property_tree.h"

#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

#include "binding/property_arena.h"
#include "core/memory.h"

namespace Vorn {

namespace {

using Kind = BindingPropertyKind;
using Collection = PropertyBlocks::Collection;
using Structure = PropertyBlocks::Structure;

// A stack of pending work whose first entries need no allocation; it spills to the general
// allocator only for wide or deep trees.
template <typename T, size_t InlineCount>
class WorkStack {
    // Grow moves entries with memcpy and nothing here runs their destructors, which is valid only
    // for trivially copyable types.
    static_assert(std::is_trivially_copyable_v<T>);

public:
    WorkStack() = default;
    // data_ may point at the object's own inline_, so a member-wise copy would point into the
    // original's array.
    WorkStack(const WorkStack&) = delete;
    WorkStack& operator=(const WorkStack&) = delete;
    ~WorkStack()
    {
        if (data_ != inline_) {
            MemFree(data_);
        }
    }

    bool IsEmpty() const { return size_ == 0; }
    // The stack must not be empty: size_ is unsigned and would wrap from 0 to its largest value.
    T Pop() { return data_[--size_]; }

    void Push(const T& item)
    {
        if (size_ == capacity_) {
            Grow();
        }
        data_[size_++] = item;
    }

private:
    // Doubles the capacity, for example from 16 to 32 entries. The new buffer is obtained before
    // any member changes, so a failed allocation leaves the stack as it was and the destructor
    // still frees the right buffer.
    void Grow()
    {
        const size_t capacity = capacity_ * 2;
        T* const data = static_cast<T*>(MemAlloc(sizeof(T) * capacity));
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(static_cast<void*>(data), data_, sizeof(T) * size_);
        // inline_ is part of the object, so only a buffer from an earlier spill goes to MemFree.
        if (data_ != inline_) {
            MemFree(data_);
        }
        data_ = data;
        capacity_ = capacity;
    }

    T inline_[InlineCount];
    T* data_ = inline_;
    size_t size_ = 0;
    size_t capacity_ = InlineCount;
};

// Container blocks waiting to be walked, linked through their own `pending` field.
struct PendingBlocks {
    // Heads of two last-in, first-out lists, null when nothing waits. There are two because each
    // block type links only to its own type.
    Collection* collections = nullptr;
    Structure* structures = nullptr;

    // Queues a container; returns false for any other kind.
    bool Queue(Kind kind, const PropertyTree::Value& value) noexcept
    {
        if (kind == Kind::Collection) {
            // A block has a single link, so it can wait in one list at a time. Two walks over the
            // same tree at once would overwrite each other's links.
            value.collection->pending = collections;
            collections = value.collection;
            return true;
        }
        if (kind == Kind::Structure) {
            value.structure->pending = structures;
            structures = value.structure;
            return true;
        }
        return false;
    }
};

}  // namespace

// Children are never destroyed one by one: their content is walked here and their storage goes
// with their parent's array or node, so no destructor recursion can build up.
void PropertyTree::Release(PropertyArena* arena, Content content) noexcept
{
    PendingBlocks pending;
    auto releaseOne = [&](Kind kind, const PropertyTree::Value& value) {
        switch (kind) {
            case Kind::String:
                // The shared empty entry is not counted, so there is no reference to give back.
                if (value.text != &SharedEmptyKey) {
                    arena->Release(value.text);
                }
                break;
            case Kind::Blob:
                arena->DestroyBlob(value.blob);
                break;
            case Kind::Enum:
                arena->Destroy(value.enumValue);
                break;
            default:
                // For kinds held entirely in the value Queue does nothing and returns false, and
                // nothing is left to release.
                pending.Queue(kind, value);
                break;
        }
    };
    releaseOne(content.kind, content.value);
    while (pending.collections != nullptr || pending.structures != nullptr) {
        if (Collection* const block = pending.collections) {
            // The head must move on before the children are queued, since they are pushed onto the
            // same list, and before the block that holds the link is destroyed.
            pending.collections = block->pending;
            for (uint32_t index = 0; index < block->size; ++index) {
                const BindingProperty& element = block->elements[index];
                releaseOne(element.kind_, element.value_);
            }
            // The byte count follows the capacity, not the size: a block with capacity 8 and 3
            // elements gives back room for 8.
            arena->FreeArray(block->elements, block->capacity * sizeof(BindingProperty));
            arena->Destroy(block);
        } else {
            // Reached only when no collection waits, so the loop condition guarantees that this is
            // not null.
            Structure* const members = pending.structures;
            pending.structures = members->pending;
            for (uint32_t index = 0; index < members->size; ++index) {
                BindingMember* const member = members->members[index];
                arena->Release(member->key_);
                releaseOne(member->value_.kind_, member->value_.value_);
                // Nodes within the structure's own node storage go in one piece in
                // FreeMemberArrays; only nodes allocated singly, as Copy does, are freed here.
                if (!members->HoldsNode(member)) {
                    arena->Free(member, sizeof(BindingMember));
                }
            }
            // This comes after the loop because the loop still reads the member array and the
            // nodes.
            FreeMemberArrays(*arena, *members);
            arena->Destroy(members);
        }
    }
}

void PropertyTree::FreeMemberArrays(PropertyArena& arena, const PropertyBlocks::Structure& block) noexcept
{
    // A shared array is not freed on its own; only a separate one is, sized by capacity.
    if (!block.SharesArray()) {
        arena.FreeArray(block.members, block.capacity * sizeof(BindingMember*));
    }
    arena.FreeNodes(block.nodes, Structure::NodeStorageBytes(block.nodeCount));
}

void PropertyTree::Drop(Content content) noexcept
{
    PendingBlocks pending;
    auto dropOne = [&](Kind kind, const PropertyTree::Value& value) {
        if (kind == Kind::Blob) {
            // Only the destructor runs, which frees the vector's bytes; the vector object's own
            // storage is left to go with the arena.
            value.blob->~vector();
        } else {
            pending.Queue(kind, value);
        }
    };
    dropOne(content.kind, content.value);
    while (pending.collections != nullptr || pending.structures != nullptr) {
        if (Collection* const block = pending.collections) {
            // Blocks stay readable here because this walk frees none of them, but the head still
            // has to move on before children are queued onto it.
            pending.collections = block->pending;
            for (uint32_t index = 0; index < block->size; ++index) {
                dropOne(block->elements[index].kind_, block->elements[index].value_);
            }
        } else {
            Structure* const members = pending.structures;
            pending.structures = members->pending;
            for (uint32_t index = 0; index < members->size; ++index) {
                const BindingProperty& value = members->members[index]->value_;
                dropOne(value.kind_, value.value_);
            }
        }
    }
}

namespace {

// One container whose children are still to be copied: the source block and the empty target
// block of the same kind.
struct CopyTask {
    const void* source;
    void* target;
    // Tells which block type both untyped pointers are cast back to; a wrong flag would read one
    // layout as the other.
    bool isStructure;
};

// The entry of the same text in `arena`: the entry itself when the source shares the arena.
InternedKey* InternInto(PropertyArena& arena, const PropertyArena* sourceArena, InternedKey* entry)
{
    // The shared empty entry serves every arena, so it is handed on as it is and never interned.
    if (sourceArena == &arena || entry == &SharedEmptyKey) {
        return PropertyArena::AddReference(entry);
    }
    return arena.Intern(BindingKey(*entry));
}

}  // namespace

PropertyTree::Content PropertyTree::Copy(const BindingProperty& source, PropertyArena& arena)
{
    const PropertyArena* const sourceArena = source.arena_;
    WorkStack<CopyTask, 16> tasks;

    // The content of one source value made in the arena; containers are made empty and queued.
    auto copyOne = [&](const BindingProperty& from) -> Content {
        // Starts as a plain copy of the bits, which is all a scalar needs. The cases below replace
        // the pointers that would otherwise still refer to the source's content.
        Content content{from.value_, from.kind_};
        switch (from.kind_) {
            case Kind::String:
                content.value.text = InternInto(arena, sourceArena, from.value_.text);
                break;
            case Kind::Blob:
                content.value.blob = arena.CreateBlob(*from.value_.blob);
                break;
            case Kind::Enum:
                content.value.enumValue = arena.Create<BindingEnumValue>(*from.value_.enumValue);
                break;
            case Kind::Collection: {
                Collection* const block = arena.Create<Collection>();
                content.value.collection = block;
                try {
                    // Nothing refers to the new block until copyOne returns, so the cleanup from
                    // the root could not reach it; a failed push has to destroy it here.
                    tasks.Push(CopyTask{from.value_.collection, block, false});
                } catch (...) {
                    arena.Destroy(block);
                    throw;
                }
                break;
            }
            case Kind::Structure: {
                Structure* const block = arena.Create<Structure>();
                content.value.structure = block;
                try {
                    tasks.Push(CopyTask{from.value_.structure, block, true});
                } catch (...) {
                    arena.Destroy(block);
                    throw;
                }
                break;
            }
            default:
                break;
        }
        return content;
    };

    // Stands outside the try block because a failing copyOne cleans up after itself and there is
    // no root to release yet.
    const Content root = copyOne(source);
    try {
        while (!tasks.IsEmpty()) {
            const CopyTask task = tasks.Pop();
            if (!task.isStructure) {
                const auto* const from = static_cast<const Collection*>(task.source);
                auto* const to = static_cast<Collection*>(task.target);
                // An empty container gets no array; its target block is already complete.
                if (from->size == 0) {
                    continue;
                }
                to->elements = static_cast<BindingProperty*>(arena.AllocateArray(from->size * sizeof(BindingProperty)));
                // Set only once the array exists, so that after a failed allocation Release does
                // not give back bytes that were never obtained.
                to->capacity = from->size;
                for (uint32_t index = 0; index < from->size; ++index) {
                    BindingProperty* const element =
                        ::new (&to->elements[index]) BindingProperty(&arena, BindingProperty::ChildTag{});
                    PutContent(*element, copyOne(from->elements[index]));
                    // Counted only when the content is in place. If copying the element at index 3
                    // throws, size is still 3: Release walks indexes 0 to 2, and the fourth
                    // element, which holds nothing, goes with the array.
                    to->size = index + 1;
                }
            } else {
                const auto* const from = static_cast<const Structure*>(task.source);
                auto* const to = static_cast<Structure*>(task.target);
                if (from->size == 0) {
                    continue;
                }
                to->members = static_cast<BindingMember**>(arena.AllocateArray(from->size * sizeof(BindingMember*)));
                to->capacity = from->size;
                // The source is in key order already: members go in at the end, no search.
                for (uint32_t index = 0; index < from->size; ++index) {
                    const BindingMember* const source = from->members[index];
                    InternedKey* const key = InternInto(arena, sourceArena, source->key_);
                    void* node = nullptr;
                    try {
                        node = arena.Allocate(sizeof(BindingMember));
                    } catch (...) {
                        // No member holds the key's reference yet, so the cleanup from the root
                        // would miss it.
                        arena.Release(key);
                        throw;
                    }
                    BindingMember* const member = ::new (node) BindingMember(key, &arena);
                    to->members[index] = member;
                    // Unlike a collection's element, a member is counted before its value is
                    // copied: its node and key need releasing even when copyOne throws, and the
                    // value holds nothing at that point.
                    to->size = index + 1;
                    PutContent(member->value_, copyOne(source->value_));
                }
            }
        }
    } catch (...) {
        // Everything built so far hangs from the root, including queued blocks that are still
        // empty, so one walk takes it all back.
        Release(&arena, root);
        throw;
    }
    return root;
}

bool PropertyTree::Contains(const BindingProperty& tree, const BindingProperty* node)
{
    if (&tree == node) {
        return true;
    }
    WorkStack<const BindingProperty*, 16> pending;
    // A scalar tree is pushed too; it matches neither branch below and the answer is false.
    pending.Push(&tree);
    while (!pending.IsEmpty()) {
        const BindingProperty* const value = pending.Pop();
        if (value->kind_ == Kind::Collection) {
            const Collection& block = *value->value_.collection;
            const std::less<const BindingProperty*> before;
            // Elements lie in one array, so one range test covers them all: with 3 elements, the
            // addresses elements to elements + 2 match and elements + 3 does not. std::less orders
            // pointers into unrelated objects, which a plain < does not promise. A size of 0
            // matches nothing.
            if (!before(node, block.elements) && before(node, block.elements + block.size)) {
                return true;
            }
            for (uint32_t index = 0; index < block.size; ++index) {
                const Kind kind = block.elements[index].kind_;
                // The range test has already ruled out the elements themselves, so only
                // containers, which may hold the node deeper down, are worth a visit.
                if (kind == Kind::Collection || kind == Kind::Structure) {
                    pending.Push(&block.elements[index]);
                }
            }
        } else if (value->kind_ == Kind::Structure) {
            const Structure& block = *value->value_.structure;
            for (uint32_t index = 0; index < block.size; ++index) {
                const BindingProperty& member = block.members[index]->value_;
                // Members are reached through separate node pointers, so each address is tested
                // singly instead of by range.
                if (&member == node) {
                    return true;
                }
                if (member.kind_ == Kind::Collection || member.kind_ == Kind::Structure) {
                    pending.Push(&member);
                }
            }
        }
    }
    return false;
}

namespace {

struct ComparePair {
    const BindingProperty* left;
    const BindingProperty* right;
};

// Equal pointers settle the matter at once, which also covers the shared empty entry in two
// different arenas. Across arenas the hashes are compared first to reject different texts cheaply;
// when they agree, the text itself decides.
bool SameText(const InternedKey* left, const InternedKey* right, bool sameArena)
{
    if (left == right) {
        return true;
    }
    // Within one arena each text has one entry, so distinct entries are distinct texts.
    return !sameArena && left->GetHash() == right->GetHash() && left->GetView() == right->GetView();
}

}  // namespace

bool PropertyTree::Equal(const BindingProperty& left, const BindingProperty& right)
{
    const bool sameArena = left.arena_ == right.arena_;
    WorkStack<ComparePair, 16> pending;

    // Compares kinds and scalar contents; queues containers of equal size.
    auto compareOne = [&](const BindingProperty& a, const BindingProperty& b) -> bool {
        // Numbers are not converted between kinds: a signed 1 and an unsigned 1 are unequal.
        if (a.kind_ != b.kind_) {
            return false;
        }
        switch (a.kind_) {
            case Kind::Empty:
                return true;
            case Kind::Bool:
                return a.value_.boolValue == b.value_.boolValue;
            case Kind::Signed:
                return a.value_.signedValue == b.value_.signedValue;
            case Kind::Unsigned:
                return a.value_.unsignedValue == b.value_.unsignedValue;
            case Kind::Float:
                // Follows floating-point comparison: 0.0 equals -0.0, and a NaN equals nothing, so
                // a tree holding one differs from its own copy.
                return a.value_.doubleValue == b.value_.doubleValue;
            case Kind::String:
                return SameText(a.value_.text, b.value_.text, sameArena);
            case Kind::Blob:
                return *a.value_.blob == *b.value_.blob;
            case Kind::Enum: {
                const BindingEnumValue& x = *a.value_.enumValue;
                const BindingEnumValue& y = *b.value_.enumValue;
                // A missing type matches only another missing type. Two present types are compared
                // by id, so separate identity objects with the same id count as one type.
                if (x.value != y.value || (x.type == nullptr) != (y.type == nullptr)) {
                    return false;
                }
                return x.type == nullptr || x.type->GetId() == y.type->GetId();
            }
            case Kind::Collection:
                if (a.value_.collection->size != b.value_.collection->size) {
                    return false;
                }
                // The sizes are known to match here, which lets the loop below index both sides up
                // to the left one's size.
                pending.Push(ComparePair{&a, &b});
                return true;
            case Kind::Structure:
                if (a.value_.structure->size != b.value_.structure->size) {
                    return false;
                }
                pending.Push(ComparePair{&a, &b});
                return true;
        }
        return false;
    };

    // Skips the walk for a value compared with itself, so such a comparison is true even if the
    // tree holds a NaN.
    if (&left == &right) {
        return true;
    }
    if (!compareOne(left, right)) {
        return false;
    }
    while (!pending.IsEmpty()) {
        const ComparePair pair = pending.Pop();
        if (pair.left->kind_ == Kind::Collection) {
            const Collection& a = *pair.left->value_.collection;
            const Collection& b = *pair.right->value_.collection;
            for (uint32_t index = 0; index < a.size; ++index) {
                if (!compareOne(a.elements[index], b.elements[index])) {
                    return false;
                }
            }
        } else {
            const Structure& a = *pair.left->value_.structure;
            const Structure& b = *pair.right->value_.structure;
            // Members are kept in key order, so equal structures have the same key at the same
            // index and no lookup is needed.
            for (uint32_t index = 0; index < a.size; ++index) {
                const BindingMember& x = *a.members[index];
                const BindingMember& y = *b.members[index];
                if (!SameText(x.key_, y.key_, sameArena) || !compareOne(x.value_, y.value_)) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace Vorn

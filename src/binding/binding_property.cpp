/*
 * Gives a value its content and changes it, keeping strings, blobs, enums and containers as blocks
 * in the arena that a root shares with its children. Setters prepare the new content first and
 * call Reset only then, so an allocation that throws leaves the old content in place and the input
 * may come from the value itself. Indexing turns a value into a collection or structure when
 * needed and grows it; lookups by name search the sorted member pointers and change nothing.
 * Copies and moves choose between exchanging arenas, handing content over inside one tree, and
 * copying deeply.
 */
#include "binding/binding_property.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "binding/property_arena.h"
#include "binding/property_tree.h"

namespace Vorn {

namespace {

using Kind = BindingPropertyKind;
using Collection = PropertyBlocks::Collection;
using Structure = PropertyBlocks::Structure;

// These types are made one at a time in the arena, so each must fit the pool's largest block; a
// field that makes one too big stops the build here. Element and member pointer arrays go through
// AllocateArray instead.
static_assert(sizeof(Collection) <= SmallObjectPool::kMaxBlockSize);
static_assert(sizeof(Structure) <= SmallObjectPool::kMaxBlockSize);
static_assert(sizeof(BindingMember) <= SmallObjectPool::kMaxBlockSize);
static_assert(sizeof(InternedKey) <= SmallObjectPool::kMaxBlockSize);
static_assert(sizeof(std::vector<uint8_t>) <= SmallObjectPool::kMaxBlockSize);
static_assert(sizeof(BindingEnumValue) <= SmallObjectPool::kMaxBlockSize);

// Collections grown one element at a time get room for 4, then 8, then 16.
constexpr size_t kFirstCapacity = 4;
// Most structures have a handful of members: one array of this size holds them.
constexpr size_t kFirstMemberCapacity = 8;

// A text as values keep it: up to its first NUL.
inline std::string_view UpToNul(std::string_view text) noexcept
{
    // An empty view may hold a null pointer, which memchr must not be given. For the five bytes
    // "ab\0cd" the result is "ab".
    const void* const nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    return nul != nullptr ? text.substr(0, static_cast<const char*>(nul) - text.data()) : text;
}

inline std::string_view UpToNul(const char* text) noexcept
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// The number in the message repeats kMaxElements and has to change along with it.
[[noreturn]] void ThrowPastLimit()
{
    throw std::length_error("BindingProperty: a collection holds at most 268435455 elements");
}

}  // namespace

// Growing a collection moves each element's fields into a fresh child of the same arena; the
// public move would copy into a new arena instead.
struct PropertyBlocks::CollectionGrowth {
    // `capacity` must be at least block.size and fit 32 bits; the callers cap it at kMaxElements.
    // If AllocateArray throws, the block is still untouched. References to the old elements end
    // here, while the block itself keeps its address.
    static void Reallocate(PropertyArena* arena, Collection& block, size_t capacity)
    {
        auto* const elements = static_cast<BindingProperty*>(arena->AllocateArray(capacity * sizeof(BindingProperty)));
        for (uint32_t index = 0; index < block.size; ++index) {
            BindingProperty* const element =
                ::new (&elements[index]) BindingProperty(arena, BindingProperty::ChildTag{});
            PropertyTree::PutContent(*element, PropertyTree::TakeContent(block.elements[index]));
        }
        // The old elements get no destructor call, since their content has already been taken out.
        // The array goes back with the byte size it was allocated by, so capacity must still be
        // the old one here.
        arena->FreeArray(block.elements, block.capacity * sizeof(BindingProperty));
        block.elements = elements;
        block.capacity = static_cast<uint32_t>(capacity);
    }
};

// Delegating first makes this a complete, empty root: if CopyFrom then throws, the destructor
// still runs and frees an arena created on the way.
BindingProperty::BindingProperty(const BindingProperty& other) : BindingProperty()
{
    CopyFrom(other);
}

BindingProperty::BindingProperty(BindingProperty&& other) noexcept : BindingProperty()
{
    // Only a root can give its arena away; a child's arena also serves the rest of its tree, so a
    // child goes through MoveFrom and is copied.
    if (other.ownsArena_ != 0) {
        // Root into a new root: take everything, leave the other empty without an arena.
        value_ = other.value_;
        arena_ = other.arena_;
        kind_ = other.kind_;
        other.value_.unsignedValue = 0;
        other.arena_ = nullptr;
        other.kind_ = Kind::Empty;
        return;
    }
    MoveFrom(other);
}

BindingProperty& BindingProperty::operator=(const BindingProperty& other)
{
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

BindingProperty& BindingProperty::operator=(BindingProperty&& other)
{
    if (this != &other) {
        MoveFrom(other);
    }
    return *this;
}

BindingProperty::~BindingProperty()
{
    if (ownsArena_ != 0 && arena_ != nullptr) {
        // A blob is a std::vector whose bytes lie on the heap, outside the arena's blocks, so a
        // tree with blobs has its content dropped before the arena goes. Without blobs that step
        // is skipped.
        if (PropertyTree::NeedsStorage(kind_) && arena_->HoldsBlobs()) {
            PropertyTree::Drop(PropertyTree::Content{value_, kind_});
        }
        delete arena_;
    } else if (PropertyTree::NeedsStorage(kind_)) {
        // A child returns its content to the arena it shares. A root without an arena comes here
        // too when it holds the shared empty text, so the arena passed may be null.
        PropertyTree::Release(arena_, PropertyTree::Content{value_, kind_});
    }
}

PropertyArena& BindingProperty::GetArena()
{
    // A child is given its arena when constructed, so creation here concerns roots that have
    // stored nothing yet.
    if (arena_ == nullptr) {
        arena_ = new PropertyArena();
    }
    return *arena_;
}

void BindingProperty::Reset() noexcept
{
    if (PropertyTree::NeedsStorage(kind_)) {
        PropertyTree::Release(arena_, PropertyTree::TakeContent(*this));
    }
    kind_ = Kind::Empty;
    value_.unsignedValue = 0;
}

// Every copy is built apart first, then the old content goes and the copy goes in: the source
// may lie inside this value (v = v["a"]) or this value inside the source (v["self"] = v).
void BindingProperty::CopyFrom(const BindingProperty& source)
{
    if (this == &source) {
        return;
    }
    if (!PropertyTree::NeedsStorage(source.kind_) ||
        (source.kind_ == Kind::String && source.value_.text == &SharedEmptyKey)) {
        // Both are read before Reset because the source may be a child of this value: in v =
        // v["n"], Reset releases the member that holds the number. This path also leaves a root
        // without an arena as it is.
        const Value value = source.value_;
        const Kind kind = source.kind_;
        Reset();
        value_ = value;
        kind_ = kind;
        return;
    }
    const PropertyTree::Content copy = PropertyTree::Copy(source, GetArena());
    Reset();
    PropertyTree::PutContent(*this, copy);
}

void BindingProperty::MoveFrom(BindingProperty& source)
{
    if (this == &source) {
        return;
    }
    if (ownsArena_ != 0 && source.ownsArena_ != 0) {
        std::swap(value_, source.value_);
        std::swap(arena_, source.arena_);
        std::swap(kind_, source.kind_);
        // After the swap the source holds this value's former content together with the arena it
        // came from, so the release goes to the right arena. The source keeps that arena for later
        // use.
        source.Reset();
        return;
    }
    PropertyArena& arena = GetArena();
    PropertyArena* const sourceArena = source.arena_;
    // Within one tree the content can change hands as it is, unless this value lies inside the
    // source (v["a"] = std::move(v)), which would make the tree hold itself.
    const bool sameTree = sourceArena == &arena;
    // A root cannot lie inside its own child and a scalar holds nothing, so the Contains search
    // runs only for a child receiving stored content. A source that is the root of this very tree
    // fails the first test and is copied.
    if (sameTree && source.ownsArena_ == 0 &&
        (ownsArena_ != 0 || !PropertyTree::NeedsStorage(source.kind_) || !PropertyTree::Contains(source, this))) {
        const PropertyTree::Content content = PropertyTree::TakeContent(source);
        Reset();
        PropertyTree::PutContent(*this, content);
        return;
    }
    // Otherwise a deep copy. The source's old content is detached before this value is reset
    // (the source may lie inside it) and released last (this value may lie inside it).
    const PropertyTree::Content copy = PropertyTree::NeedsStorage(source.kind_)
                                           ? PropertyTree::Copy(source, arena)
                                           : PropertyTree::Content{source.value_, source.kind_};
    // Up to here both values are whole, so a Copy that throws loses no content.
    const PropertyTree::Content old = PropertyTree::TakeContent(source);
    Reset();
    PropertyTree::PutContent(*this, copy);
    if (PropertyTree::NeedsStorage(old.kind)) {
        PropertyTree::Release(sourceArena, old);
    }
}

void BindingProperty::SetScalar(Kind kind, Value value) noexcept
{
    Reset();
    kind_ = kind;
    value_ = value;
}

void BindingProperty::SetBool(bool value) noexcept
{
    // The whole 64-bit field is cleared first, as the bool fills only part of it.
    Value content{.unsignedValue = 0};
    content.boolValue = value;
    SetScalar(Kind::Bool, content);
}

void BindingProperty::SetSigned(int64_t value) noexcept
{
    SetScalar(Kind::Signed, Value{.signedValue = value});
}

void BindingProperty::SetUnsigned(uint64_t value) noexcept
{
    SetScalar(Kind::Unsigned, Value{.unsignedValue = value});
}

void BindingProperty::SetDouble(double value) noexcept
{
    SetScalar(Kind::Float, Value{.doubleValue = value});
}

// The entry must already carry the reference this value will hold. When the new text equals the
// old one, both are the same entry, and that extra reference keeps it alive through Reset.
void BindingProperty::AdoptString(InternedKey* entry) noexcept
{
    Reset();
    kind_ = Kind::String;
    value_.text = entry;
}

// The text is interned before the old content goes: it may be this value's own text.
void BindingProperty::SetString(const BindingKey& text)
{
    if (text.IsEmpty()) {
        AdoptString(&SharedEmptyKey);
        return;
    }
    AdoptString(GetArena().Intern(text));
}

void BindingProperty::SetString(const char* text)
{
    SetString(BindingKey(text));
}

void BindingProperty::SetString(const std::string& text)
{
    SetString(BindingKey(std::string_view(text)));
}

void BindingProperty::SetString(std::string_view text)
{
    SetString(BindingKey(text));
}

void BindingProperty::SetStringHashed(std::string&& text)
{
    size_t length = 0;
    const uint32_t hash = HashTextUpToNul(text, length);
    // Zero covers both an empty string and one that starts with a NUL.
    if (length == 0) {
        AdoptString(&SharedEmptyKey);
        return;
    }
    // The stored string must match its hash, which covers only the part before the NUL: "ab\0cd"
    // gives length 2 and is cut to "ab".
    text.resize(length);
    AdoptString(GetArena().InternHashed(std::move(text), hash));
}

void BindingProperty::SetBlob(std::vector<uint8_t>&& bytes)
{
    std::vector<uint8_t>* const block = GetArena().CreateBlob(std::move(bytes));
    Reset();
    kind_ = Kind::Blob;
    value_.blob = block;
}

void BindingProperty::SetBlob(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t>* const block = GetArena().CreateBlob(bytes);
    Reset();
    kind_ = Kind::Blob;
    value_.blob = block;
}

void BindingProperty::SetBlob(const uint8_t* bytes, size_t size)
{
    // With size 0 the pointer is not used at all, so it may be null.
    std::vector<uint8_t>* const block = size != 0 ? GetArena().CreateBlob(bytes, bytes + size)
                                                  : GetArena().CreateBlob();
    Reset();
    kind_ = Kind::Blob;
    value_.blob = block;
}

void BindingProperty::SetEnum(int32_t value, const StaticTypeInfo* type)
{
    // An enum carries a number and a type pointer, so it takes an arena block, unlike the numbers
    // kept in the value itself.
    BindingEnumValue* const block = GetArena().Create<BindingEnumValue>(BindingEnumValue{value, type});
    Reset();
    kind_ = Kind::Enum;
    value_.enumValue = block;
}

// Replaces even an existing collection, so callers test the kind first. The new block has no
// element array yet; the first growth allocates it.
void BindingProperty::MakeCollection()
{
    Collection* const block = GetArena().Create<Collection>();
    Reset();
    kind_ = Kind::Collection;
    value_.collection = block;
}

void BindingProperty::MakeStructure()
{
    Structure* const block = GetArena().Create<Structure>();
    Reset();
    kind_ = Kind::Structure;
    value_.structure = block;
}

void BindingProperty::SetCollection()
{
    if (kind_ != Kind::Collection) {
        MakeCollection();
    }
}

void BindingProperty::SetStructure()
{
    if (kind_ != Kind::Structure) {
        MakeStructure();
    }
}

BindingProperty& BindingProperty::operator[](size_t index)
{
    if (index >= kMaxElements) {
        ThrowPastLimit();  // before anything changes
    }
    if (kind_ != Kind::Collection) {
        MakeCollection();
    }
    Collection& block = *value_.collection;
    if (index >= block.size) {
        const size_t needed = index + 1;
        if (needed > block.capacity) {
            // Doubling keeps repeated growth cheap, and a far index gets just what it needs: with
            // capacity 4, index 4 gives 8, while index 20 gives 21.
            size_t capacity = block.capacity < kFirstCapacity ? kFirstCapacity : size_t{block.capacity} * 2;
            if (capacity < needed) {
                capacity = needed;
            }
            // The cap cannot fall below `needed`, because the index was checked to be under
            // kMaxElements. A capacity of 200000000 would double to 400000000 and is cut to
            // 268435455.
            if (capacity > kMaxElements) {
                capacity = kMaxElements;
            }
            PropertyBlocks::CollectionGrowth::Reallocate(arena_, block, capacity);
        }
        for (size_t at = block.size; at < needed; ++at) {
            ::new (&block.elements[at]) BindingProperty(arena_, ChildTag{});
        }
        block.size = static_cast<uint32_t>(needed);
    }
    return block.elements[index];
}

BindingProperty& BindingProperty::Append()
{
    if (kind_ != Kind::Collection) {
        MakeCollection();
    }
    Collection& block = *value_.collection;
    // The limit needs testing only when the array is full: growth stops at kMaxElements, so spare
    // room means the limit is not reached.
    if (block.size == block.capacity) {
        if (block.size >= kMaxElements) {
            ThrowPastLimit();
        }
        size_t capacity = block.capacity < kFirstCapacity ? kFirstCapacity : size_t{block.capacity} * 2;
        if (capacity > kMaxElements) {
            capacity = kMaxElements;
        }
        PropertyBlocks::CollectionGrowth::Reallocate(arena_, block, capacity);
    }
    BindingProperty* const element = ::new (&block.elements[block.size]) BindingProperty(arena_, ChildTag{});
    ++block.size;
    return *element;
}

// Allocates exactly `count`, without doubling, and does not shrink. The kind is tested first, so a
// value that is no collection ignores even a count past the limit.
void BindingProperty::Reserve(size_t count)
{
    if (kind_ != Kind::Collection) {
        return;
    }
    if (count > kMaxElements) {
        ThrowPastLimit();
    }
    Collection& block = *value_.collection;
    if (count > block.capacity) {
        PropertyBlocks::CollectionGrowth::Reallocate(arena_, block, count);
    }
}

namespace {

// The position of the first member whose key is not below `text`.
inline uint32_t LowerBound(const Structure& block, std::string_view text) noexcept
{
    // If only the first of three members is below `text`, middle 1 sets high to 1, then middle 0
    // sets low to 1, and the result is 1. When all are below, or there are none, the result is
    // block.size.
    uint32_t low = 0;
    uint32_t high = block.size;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (CompareKeyTexts(block.members[middle]->GetKeyEntry().GetView(), text) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace

// `text` must already be cut at its first NUL, as the callers do, because stored keys are. Nothing
// is interned, so a failed lookup leaves no trace in the arena.
const BindingProperty* BindingProperty::FindMemberValue(std::string_view text) const noexcept
{
    if (kind_ != Kind::Structure) {
        return nullptr;
    }
    const Structure& block = *value_.structure;
    const uint32_t position = LowerBound(block, text);
    // The bounds test comes first: the position equals block.size when every key is below `text`.
    if (position < block.size && block.members[position]->GetKeyEntry().GetView() == text) {
        return &block.members[position]->value_;
    }
    return nullptr;
}

BindingProperty& BindingProperty::GetOrInsertMember(const BindingKey& name)
{
    if (kind_ != Kind::Structure) {
        // Interned before the kind changes, as the setters do: the name may be this value's own
        // text or an element's, which the change releases.
        PropertyArena& arena = GetArena();
        InternedKey* const key = arena.Intern(name);
        // Until InsertMember takes the key over, its reference belongs to this function and must
        // be released if the structure cannot be made.
        try {
            MakeStructure();
        } catch (...) {
            arena.Release(key);
            throw;
        }
        return InsertMember(key, 0);
    }
    const std::string_view text = name.GetText();
    const Structure& block = *value_.structure;
    uint32_t position = block.size;
    // A key past the last one is new and goes at the end: members that arrive in order cost no
    // search.
    if (block.size != 0 && CompareKeyTexts(block.members[block.size - 1]->GetKeyEntry().GetView(), text) >= 0) {
        position = LowerBound(block, text);
        // No bounds test is needed: the last key is known not to be below `text`, so the search
        // stops at that member or earlier.
        if (block.members[position]->GetKeyEntry().GetView() == text) {
            return block.members[position]->value_;
        }
    }
    // Only a name that is really new is interned; finding an existing member takes no reference.
    return InsertMember(arena_->Intern(name), position);
}

BindingProperty& BindingProperty::InsertMember(InternedKey* key, uint32_t position)
{
    Structure& block = *value_.structure;
    PropertyArena& arena = *arena_;
    BindingMember* member = nullptr;
    try {
        // The array grows before the node is made, and no member moves until both have succeeded.
        // A throw therefore leaves the same members in the same order, at most with more capacity.
        if (block.size == block.capacity) {
            const size_t capacity =
                block.capacity < kFirstMemberCapacity ? kFirstMemberCapacity : size_t{block.capacity} * 2;
            // An array allocated with the nodes stays where it is: the nodes in front of it must not move.
            const size_t usedBytes = block.size * sizeof(BindingMember*);
            void* members = nullptr;
            if (block.SharesArray()) {
                members = arena.AllocateArray(capacity * sizeof(BindingMember*));
                std::memcpy(members, block.members, usedBytes);
            } else {
                members = arena.ResizeArray(block.members, block.capacity * sizeof(BindingMember*), usedBytes,
                                            capacity * sizeof(BindingMember*));
            }
            block.members = static_cast<BindingMember**>(members);
            block.capacity = static_cast<uint32_t>(capacity);
        }
        member = ::new (arena.Allocate(sizeof(BindingMember))) BindingMember(key, arena_);
    } catch (...) {
        arena.Release(key);
        throw;
    }
    // With 3 members and position 1, the two pointers at 1 and 2 move to 2 and 3; the ranges
    // overlap, hence memmove. Only pointers shift, so references to members stay valid.
    if (position != block.size) {
        std::memmove(&block.members[position + 1], &block.members[position],
                     (block.size - position) * sizeof(BindingMember*));
    }
    block.members[position] = member;
    ++block.size;
    return member->value_;
}

// The key is hashed (and cut at its NUL) in one pass: a new member needs the hash to intern it.
BindingProperty& BindingProperty::operator[](const char* name)
{
    const BindingKey key(name);
    return GetOrInsertMember(key);
}

BindingProperty& BindingProperty::operator[](const std::string& name)
{
    // The braces matter: with parentheses this line would declare a function named key instead of
    // a variable.
    const BindingKey key{std::string_view(name)};
    return GetOrInsertMember(key);
}

BindingProperty& BindingProperty::operator[](std::string_view name)
{
    const BindingKey key(name);
    return GetOrInsertMember(key);
}

BindingProperty& BindingProperty::operator[](const BindingKey& name)
{
    return GetOrInsertMember(name);
}

// The result for a missing member is itself an empty value, so calls can be chained:
// Find("a").Find("b") ends at SharedEmptyProperty when either is missing.
const BindingProperty& BindingProperty::Find(const char* name) const noexcept
{
    const BindingProperty* const member = FindMemberValue(UpToNul(name));
    return member != nullptr ? *member : SharedEmptyProperty;
}

const BindingProperty& BindingProperty::Find(const std::string& name) const noexcept
{
    const BindingProperty* const member = FindMemberValue(UpToNul(std::string_view(name)));
    return member != nullptr ? *member : SharedEmptyProperty;
}

const BindingProperty& BindingProperty::Find(std::string_view name) const noexcept
{
    const BindingProperty* const member = FindMemberValue(UpToNul(name));
    return member != nullptr ? *member : SharedEmptyProperty;
}

const BindingProperty& BindingProperty::Find(const BindingKey& name) const noexcept
{
    const BindingProperty* const member = FindMemberValue(name.GetText());
    return member != nullptr ? *member : SharedEmptyProperty;
}

// Gives null rather than SharedEmptyProperty, so that a caller cannot write into the value all
// failed lookups share. The cast is sound because this object is not const here.
BindingProperty* BindingProperty::FindMutable(std::string_view name) noexcept
{
    return const_cast<BindingProperty*>(FindMemberValue(UpToNul(name)));
}

// Tells an absent member from one present with an empty value, which look the same through Find.
bool BindingProperty::HasMember(const char* name) const noexcept
{
    return FindMemberValue(UpToNul(name)) != nullptr;
}

bool BindingProperty::HasMember(const std::string& name) const noexcept
{
    return FindMemberValue(UpToNul(std::string_view(name))) != nullptr;
}

bool BindingProperty::HasMember(std::string_view name) const noexcept
{
    return FindMemberValue(UpToNul(name)) != nullptr;
}

// Zero does not mean kind empty: an empty string, blob, collection or structure gives 0 as well.
size_t BindingProperty::Size() const noexcept
{
    switch (kind_) {
        case Kind::Empty:
            return 0;
        case Kind::String:
            return value_.text->GetText().size();
        case Kind::Blob:
            return value_.blob->size();
        case Kind::Collection:
            return value_.collection->size;
        case Kind::Structure:
            return value_.structure->size;
        default:
            return 1;
    }
}

bool operator==(const BindingProperty& left, const BindingProperty& right)
{
    return PropertyTree::Equal(left, right);
}

}  // namespace Vorn

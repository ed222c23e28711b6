// The dynamic value of the binding layer: one of ten kinds, its strings, blobs, enums,
// collections and structures stored in the arena of the tree's root, texts interned there.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binding/binding_key.h"
#include "binding/binding_property_kind.h"
#include "binding/shared_empties.h"
#include "binding/static_type_info.h"

namespace Vorn {

class BindingMember;
class BindingResult;
class PropertyArena;
class PropertyBuilder;
struct PropertyTree;

// The content of an enum value: the 32-bit value and the identity of its enum type.
struct BindingEnumValue {
    int32_t value = 0;
    const StaticTypeInfo* type = nullptr;
};

namespace PropertyBlocks {
struct Collection;
struct Structure;
struct CollectionGrowth;
}  // namespace PropertyBlocks

template <bool IsConst>
class BindingMemberIteratorBase;
using BindingMemberIterator = BindingMemberIteratorBase<false>;
using ConstBindingMemberIterator = BindingMemberIteratorBase<true>;

// A value on its own (a root) owns the arena of its tree, created at the first need for storage;
// the elements and members of a tree (children) use their root's arena and die with their parent.
// A tree and its arena belong to one thread at a time.
//
// Element and member references: an element reference lasts until its collection grows or
// changes kind; a member reference lasts until the member or its structure is reset (members are
// nodes and do not move when others are added).
//
// Building: the readers go through PropertyBuilder, which makes each container whole at its final
// size. Through operator[] a member whose key sorts after the last one goes at the end without a
// search (others take a binary search and a shift of member pointers); appended elements never
// copy their neighbours' content when the collection grows.
class BindingProperty {
public:
    // The most elements a collection holds; more is std::length_error.
    static constexpr size_t kMaxElements = 268435455;

    constexpr BindingProperty() noexcept : value_{.unsignedValue = 0} {}
    // A new root holding a deep copy.
    BindingProperty(const BindingProperty& other);
    // A new root; takes the other's content and arena when the other is a root, else copies
    // deeply (which ends the process if memory runs out). The other ends empty.
    BindingProperty(BindingProperty&& other) noexcept;
    // Deep copy into this value's arena; safe when one value lies inside the other.
    BindingProperty& operator=(const BindingProperty& other);
    // MoveFrom; safe when one value lies inside the other.
    BindingProperty& operator=(BindingProperty&& other);
    ~BindingProperty();

    void CopyFrom(const BindingProperty& source);
    // Root into root exchanges the contents and arenas; any other pairing copies deeply into
    // this value's arena. Either way the source ends empty.
    void MoveFrom(BindingProperty& source);
    // Back to kind empty, releasing the content into the arena; the arena stays.
    void Reset() noexcept;

    // The tree's arena, created for a root that has none yet.
    PropertyArena& GetArena();
    // The arena, or null for a root that never needed one; creates nothing.
    PropertyArena* GetArenaIfCreated() const noexcept { return arena_; }
    bool OwnsArena() const noexcept { return ownsArena_ != 0; }

    // Setters: each replaces the content (texts and blobs may come from this very value).
    void SetBool(bool value) noexcept;
    void SetSigned(int64_t value) noexcept;
    void SetUnsigned(uint64_t value) noexcept;
    void SetDouble(double value) noexcept;
    // The text up to its first NUL; a null pointer is the empty text. An empty text needs no arena.
    void SetString(const char* text);
    void SetString(const std::string& text);
    void SetString(std::string_view text);
    void SetString(const BindingKey& text);
    // Takes over the caller's string as the stored text when the text is not interned yet.
    void SetStringHashed(std::string&& text);
    void SetBlob(std::vector<uint8_t>&& bytes);
    void SetBlob(const std::vector<uint8_t>& bytes);
    void SetBlob(const uint8_t* bytes, size_t size);
    void SetEnum(int32_t value, const StaticTypeInfo* type);
    void SetEnum(const BindingEnumValue& value) { SetEnum(value.value, value.type); }
    // An empty collection or structure; a value already of that kind keeps its content.
    void SetCollection();
    void SetStructure();

    // Element `index`; a value of another kind becomes an empty collection, and empty elements
    // are appended up to index + 1. An index from kMaxElements up is std::length_error.
    BindingProperty& operator[](size_t index);
    template <std::integral Index>
    requires(!std::is_same_v<Index, size_t> && !std::is_same_v<Index, bool>) BindingProperty& operator[](Index index)
    {
        // A negative index becomes a huge one, which fails like any index past the limit.
        return (*this)[static_cast<size_t>(index)];
    }
    // Member `name` (up to its first NUL), inserted empty when absent; a value of another kind
    // becomes an empty structure first.
    BindingProperty& operator[](const char* name);
    BindingProperty& operator[](const std::string& name);
    BindingProperty& operator[](std::string_view name);
    BindingProperty& operator[](const BindingKey& name);
    // A new empty element at the end; a value of another kind becomes an empty collection first.
    BindingProperty& Append();
    // Room for `count` elements of a collection (std::length_error past kMaxElements); other
    // kinds are left alone.
    void Reserve(size_t count);

    // Element `index`, or SharedEmptyProperty when this is no collection or the index is past
    // the end; never grows.
    const BindingProperty& At(size_t index) const noexcept;
    // The elements of a collection; empty for any other kind.
    std::span<BindingProperty> Elements() noexcept;
    std::span<const BindingProperty> Elements() const noexcept;

    // Member `name`, or SharedEmptyProperty when this is no structure or has no such member.
    const BindingProperty& Find(const char* name) const noexcept;
    const BindingProperty& Find(const std::string& name) const noexcept;
    const BindingProperty& Find(std::string_view name) const noexcept;
    const BindingProperty& Find(const BindingKey& name) const noexcept;
    // The member for changing in place, or null; never inserts.
    BindingProperty* FindMutable(std::string_view name) noexcept;
    bool HasMember(const char* name) const noexcept;
    bool HasMember(const std::string& name) const noexcept;
    bool HasMember(std::string_view name) const noexcept;

    // A structure's members in key order; equal (null) positions for any other kind.
    BindingMemberIterator MembersBegin() noexcept;
    BindingMemberIterator MembersEnd() noexcept;
    ConstBindingMemberIterator MembersBegin() const noexcept;
    ConstBindingMemberIterator MembersEnd() const noexcept;

    // empty 0; string its length in bytes; blob its byte count; collection its elements;
    // structure its members; the other kinds 1.
    size_t Size() const noexcept;

    BindingPropertyKind GetKind() const noexcept { return kind_; }
    bool IsEmpty() const noexcept { return kind_ == BindingPropertyKind::Empty; }

    // The content of exactly that kind, else the default.
    bool GetBool(bool defaultValue = false) const noexcept;
    int64_t GetSigned(int64_t defaultValue = 0) const noexcept;
    uint64_t GetUnsigned(uint64_t defaultValue = 0) const noexcept;
    double GetDouble(double defaultValue = 0.0) const noexcept;
    const std::string* GetString(const std::string* defaultValue = nullptr) const noexcept;
    const std::vector<uint8_t>& GetBlob(const std::vector<uint8_t>& defaultValue = SharedEmptyBlob) const noexcept;
    BindingEnumValue GetEnum(BindingEnumValue defaultValue = {}) const noexcept;

    // Integers of either sign as 64 bits of the other reading; a float truncated toward zero,
    // its NaN giving the default and values past the range the nearest end of it; other kinds
    // the default.
    int64_t GetInt64(int64_t defaultValue = 0) const noexcept;
    uint64_t GetUInt64(uint64_t defaultValue = 0) const noexcept;

    bool ToBool() const noexcept;
    std::string ToString() const;

    // Same kind and same content, members compared by key and value; floats compare as doubles
    // (a NaN equals nothing) and enums by value and type id.
    friend bool operator==(const BindingProperty& left, const BindingProperty& right);

private:
    friend class BindingMember;
    friend class BindingResult;
    friend struct PropertyTree;
    friend class PropertyBuilder;
    friend struct PropertyBlocks::CollectionGrowth;

    union Value {
        bool boolValue;
        int64_t signedValue;
        uint64_t unsignedValue;
        double doubleValue;
        InternedKey* text;
        std::vector<uint8_t>* blob;
        BindingEnumValue* enumValue;
        PropertyBlocks::Collection* collection;
        PropertyBlocks::Structure* structure;
    };

    struct ChildTag {};
    // A child of a tree: the tree's arena, never owned.
    constexpr BindingProperty(PropertyArena* arena, ChildTag) noexcept
        : value_{.unsignedValue = 0}, arena_(arena), ownsArena_(0)
    {
    }

    void SetScalar(BindingPropertyKind kind, Value value) noexcept;
    // Replaces the content with an interned entry whose reference the caller hands over.
    void AdoptString(InternedKey* entry) noexcept;
    void MakeStructure();
    void MakeCollection();
    BindingProperty& GetOrInsertMember(const BindingKey& name);
    // A new member of this structure at `position`, taking over the key's reference (released
    // when the member cannot be made).
    BindingProperty& InsertMember(InternedKey* key, uint32_t position);
    const BindingProperty* FindMemberValue(std::string_view text) const noexcept;

    Value value_;
    PropertyArena* arena_ = nullptr;
    BindingPropertyKind kind_ = BindingPropertyKind::Empty;
    uint8_t ownsArena_ = 1;
};

// One member of a structure: an interned key and a child value. Members are nodes of the
// tree's pool; they keep their address while the structure grows.
class BindingMember {
public:
    const std::string& GetKey() const noexcept { return key_->GetText(); }
    const InternedKey& GetKeyEntry() const noexcept { return *key_; }
    BindingProperty& GetValue() noexcept { return value_; }
    const BindingProperty& GetValue() const noexcept { return value_; }

private:
    friend class BindingProperty;
    friend struct PropertyTree;
    friend class PropertyBuilder;

    BindingMember(InternedKey* key, PropertyArena* arena) noexcept
        : key_(key), value_(arena, BindingProperty::ChildTag{})
    {
    }

    InternedKey* key_;
    BindingProperty value_;
};

namespace PropertyBlocks {

// Element array from the arena (PropertyArena::AllocateArray, by capacity); `pending` links blocks
// waiting to be walked.
struct Collection {
    BindingProperty* elements = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
    Collection* pending = nullptr;
};

// Member pointers in ascending key order, the array from the arena by capacity. A structure made
// at its final size takes its members and its first array in one allocation: `nodeCount` nodes
// from `nodes`, the array right after them; members added later are nodes of the tree's pool.
struct Structure {
    BindingMember** members = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
    Structure* pending = nullptr;
    BindingMember* nodes = nullptr;
    uint32_t nodeCount = 0;

    // The size of the allocation holding `count` nodes and the array after them.
    static constexpr size_t NodeStorageBytes(size_t count) noexcept
    {
        return count * (sizeof(BindingMember) + sizeof(BindingMember*));
    }
    // Whether the member goes with `nodes` rather than back to the pool.
    bool HoldsNode(const BindingMember* member) const noexcept
    {
        const auto at = reinterpret_cast<uintptr_t>(member);
        const auto first = reinterpret_cast<uintptr_t>(nodes);
        return at - first < uintptr_t{nodeCount} * sizeof(BindingMember);
    }
    // Whether `members` is still the array allocated with the nodes.
    bool SharesArray() const noexcept
    {
        return nodes != nullptr && reinterpret_cast<void*>(members) == static_cast<void*>(nodes + nodeCount);
    }
};

}  // namespace PropertyBlocks

// A position among a structure's members, walked in key order.
template <bool IsConst>
class BindingMemberIteratorBase {
public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = BindingMember;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<IsConst, const BindingMember&, BindingMember&>;
    using pointer = std::conditional_t<IsConst, const BindingMember*, BindingMember*>;

    constexpr BindingMemberIteratorBase() noexcept = default;
    constexpr explicit BindingMemberIteratorBase(BindingMember* const* position) noexcept : position_(position) {}
    // A mutable position converts to a constant one.
    template <bool OtherConst>
    requires(IsConst && !OtherConst) constexpr BindingMemberIteratorBase(
        const BindingMemberIteratorBase<OtherConst>& other) noexcept
        : position_(other.Position())
    {
    }

    reference operator*() const noexcept { return **position_; }
    pointer operator->() const noexcept { return *position_; }
    reference operator[](difference_type offset) const noexcept { return *position_[offset]; }

    // The key text and the value of the member at this position.
    const std::string& GetKey() const noexcept { return (*position_)->GetKey(); }
    auto& GetValue() const noexcept { return (*position_)->GetValue(); }

    BindingMemberIteratorBase& operator++() noexcept
    {
        ++position_;
        return *this;
    }
    BindingMemberIteratorBase operator++(int) noexcept
    {
        BindingMemberIteratorBase copy = *this;
        ++position_;
        return copy;
    }
    BindingMemberIteratorBase& operator--() noexcept
    {
        --position_;
        return *this;
    }
    BindingMemberIteratorBase operator--(int) noexcept
    {
        BindingMemberIteratorBase copy = *this;
        --position_;
        return copy;
    }
    BindingMemberIteratorBase& operator+=(difference_type offset) noexcept
    {
        position_ += offset;
        return *this;
    }
    BindingMemberIteratorBase& operator-=(difference_type offset) noexcept
    {
        position_ -= offset;
        return *this;
    }
    friend BindingMemberIteratorBase operator+(BindingMemberIteratorBase it, difference_type offset) noexcept
    {
        return it += offset;
    }
    friend BindingMemberIteratorBase operator+(difference_type offset, BindingMemberIteratorBase it) noexcept
    {
        return it += offset;
    }
    friend BindingMemberIteratorBase operator-(BindingMemberIteratorBase it, difference_type offset) noexcept
    {
        return it -= offset;
    }
    friend difference_type operator-(const BindingMemberIteratorBase& left,
                                     const BindingMemberIteratorBase& right) noexcept
    {
        return left.position_ - right.position_;
    }
    friend bool operator==(const BindingMemberIteratorBase&, const BindingMemberIteratorBase&) noexcept = default;
    friend auto operator<=>(const BindingMemberIteratorBase&, const BindingMemberIteratorBase&) noexcept = default;

    BindingMember* const* Position() const noexcept { return position_; }

private:
    BindingMember* const* position_ = nullptr;
};

// Lets a structure's members be walked with a range for: `for (auto& member : Members(value))`.
template <typename Iterator>
struct BindingMemberRange {
    Iterator first;
    Iterator last;
    Iterator begin() const noexcept { return first; }
    Iterator end() const noexcept { return last; }
};

inline BindingMemberRange<BindingMemberIterator> Members(BindingProperty& value) noexcept
{
    return {value.MembersBegin(), value.MembersEnd()};
}

inline BindingMemberRange<ConstBindingMemberIterator> Members(const BindingProperty& value) noexcept
{
    return {value.MembersBegin(), value.MembersEnd()};
}

// Inline reads: every request, event and answer passes through them.

inline BindingMemberIterator BindingProperty::MembersBegin() noexcept
{
    return kind_ == BindingPropertyKind::Structure ? BindingMemberIterator(value_.structure->members)
                                                   : BindingMemberIterator();
}

inline BindingMemberIterator BindingProperty::MembersEnd() noexcept
{
    return kind_ == BindingPropertyKind::Structure
               ? BindingMemberIterator(value_.structure->members + value_.structure->size)
               : BindingMemberIterator();
}

inline ConstBindingMemberIterator BindingProperty::MembersBegin() const noexcept
{
    return kind_ == BindingPropertyKind::Structure ? ConstBindingMemberIterator(value_.structure->members)
                                                   : ConstBindingMemberIterator();
}

inline ConstBindingMemberIterator BindingProperty::MembersEnd() const noexcept
{
    return kind_ == BindingPropertyKind::Structure
               ? ConstBindingMemberIterator(value_.structure->members + value_.structure->size)
               : ConstBindingMemberIterator();
}

inline std::span<BindingProperty> BindingProperty::Elements() noexcept
{
    if (kind_ != BindingPropertyKind::Collection) {
        return {};
    }
    return {value_.collection->elements, value_.collection->size};
}

inline std::span<const BindingProperty> BindingProperty::Elements() const noexcept
{
    if (kind_ != BindingPropertyKind::Collection) {
        return {};
    }
    return {value_.collection->elements, value_.collection->size};
}

inline const BindingProperty& BindingProperty::At(size_t index) const noexcept
{
    if (kind_ == BindingPropertyKind::Collection && index < value_.collection->size) {
        return value_.collection->elements[index];
    }
    return SharedEmptyProperty;
}

inline bool BindingProperty::GetBool(bool defaultValue) const noexcept
{
    return kind_ == BindingPropertyKind::Bool ? value_.boolValue : defaultValue;
}

inline int64_t BindingProperty::GetSigned(int64_t defaultValue) const noexcept
{
    return kind_ == BindingPropertyKind::Signed ? value_.signedValue : defaultValue;
}

inline uint64_t BindingProperty::GetUnsigned(uint64_t defaultValue) const noexcept
{
    return kind_ == BindingPropertyKind::Unsigned ? value_.unsignedValue : defaultValue;
}

inline double BindingProperty::GetDouble(double defaultValue) const noexcept
{
    return kind_ == BindingPropertyKind::Float ? value_.doubleValue : defaultValue;
}

inline const std::string* BindingProperty::GetString(const std::string* defaultValue) const noexcept
{
    return kind_ == BindingPropertyKind::String ? &value_.text->GetText() : defaultValue;
}

inline const std::vector<uint8_t>& BindingProperty::GetBlob(const std::vector<uint8_t>& defaultValue) const noexcept
{
    return kind_ == BindingPropertyKind::Blob ? *value_.blob : defaultValue;
}

inline BindingEnumValue BindingProperty::GetEnum(BindingEnumValue defaultValue) const noexcept
{
    return kind_ == BindingPropertyKind::Enum ? *value_.enumValue : defaultValue;
}

}  // namespace Vorn

VORN_STATIC_TYPE(BindingProperty, Vorn::BindingProperty);

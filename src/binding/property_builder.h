// Builds a value from a reader's events in document order. Values wait on one scratch stack
// until their container closes; the container is then made at its final size in one step, its
// members sorted once, so no array grows and no member is inserted into the middle. Lists of
// structures repeat one key sequence, so the order found for a sequence is remembered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "binding/binding_key.h"
#include "binding/binding_property.h"
#include "binding/property_arena.h"
#include "binding/property_tree.h"

namespace Vorn {

// Each event is one value: a scalar, or the start or end of a collection or structure; Key comes
// before each member's value. Of a key given twice in one structure the later value stays, or
// under RepeatedKeys::LastNonEmptyStays the later one that is not Null (all Null give Null). Calls
// that throw (std::bad_alloc, std::length_error) leave the builder consistent; destroying it
// releases whatever is still open, and the root then holds nothing of it.
class PropertyBuilder {
public:
    enum class RepeatedKeys : uint8_t { LastStays, LastNonEmptyStays };

    // `root` must be empty; it receives the outermost value.
    explicit PropertyBuilder(BindingProperty& root, RepeatedKeys repeated = RepeatedKeys::LastStays) noexcept
        : root_(root), repeated_(repeated)
    {
    }
    ~PropertyBuilder();
    PropertyBuilder(const PropertyBuilder&) = delete;
    PropertyBuilder& operator=(const PropertyBuilder&) = delete;

    // Scalars are most events: inline, they cost a store onto the scratch stack.
    void Null() { Add(Content{Value{.unsignedValue = 0}, BindingPropertyKind::Empty}); }
    void Bool(bool value)
    {
        Value content{.unsignedValue = 0};
        content.boolValue = value;
        Add(Content{content, BindingPropertyKind::Bool});
    }
    void Signed(int64_t value) { Add(Content{Value{.signedValue = value}, BindingPropertyKind::Signed}); }
    void Unsigned(uint64_t value) { Add(Content{Value{.unsignedValue = value}, BindingPropertyKind::Unsigned}); }
    void Double(double value) { Add(Content{Value{.doubleValue = value}, BindingPropertyKind::Float}); }
    // The text up to its first NUL.
    void String(const BindingKey& text);
    // The same, hashed here: readers keep the hash out of their own loops.
    void String(std::string_view text);
    void Blob(const uint8_t* bytes, size_t size);
    void StartCollection();
    void StartStructure();
    void Key(const BindingKey& name);
    // The key up to its first NUL. Lists of structures repeat their keys in one order, so the
    // key at this position of the structure closed last at this depth is tried before the
    // text is hashed and looked up. Remembered texts hold no NUL, so equal bytes are the whole
    // text.
    void Key(std::string_view name)
    {
        const RememberedKey* const expected = cursor_.next;
        if (expected != cursor_.end && key_ == nullptr && expected->words == TextWords::Of(name) &&
            (name.size() <= 16 || SameText(expected->entry->GetView(), name))) [[likely]] {
            cursor_.next = expected + 1;
            key_ = PropertyArena::AddReference(expected->entry);
            return;
        }
        KeyOffHint(name);
    }
    void EndCollection();
    void EndStructure();

    // The containers open now.
    size_t GetDepth() const noexcept { return frames_.size(); }

private:
    using Content = PropertyTree::Content;
    using Value = PropertyTree::Value;

    // A value waiting for its container; `key` is null for an element.
    struct Pending {
        InternedKey* key;
        Content content;
    };
    static constexpr size_t kRememberedOrders = 8;
    static constexpr uint8_t kNoOrder = 0xFF;
    static_assert(kRememberedOrders < kNoOrder);
    struct RememberedKey {
        InternedKey* entry;
        TextWords words;  // of the entry's text, so a key is matched without reading the entry
    };
    // The order of a key sequence seen before: positions of its members in key order. The memo
    // holds a reference on each key, so no freed entry's address can come back as another text
    // while the sequence is remembered.
    struct KeyOrder {
        std::vector<RememberedKey> keys;  // in document order
        std::vector<uint32_t> positions;
    };
    // Where the innermost open structure stands in its hint: the remembered key expected next,
    // and whether every key so far was the expected one (then its members are the hint's keys).
    struct HintCursor {
        const RememberedKey* next = nullptr;
        const RememberedKey* end = nullptr;
        uint8_t order = kNoOrder;  // of orders_
        bool followed = false;
    };
    // An open container: where its values start on the scratch stack, its own member key, for a
    // structure the remembered order whose keys are tried first (kNoOrder for none; always for a
    // collection), and the cursor of the container around it, given back when this one closes.
    struct Frame {
        size_t start;
        InternedKey* key;
        HintCursor outer;
        uint8_t hint;
    };
    // Depths up to this keep the order of the structure closed last at them.
    static constexpr size_t kHintedDepths = 32;

    // Every event but the first finds the arena made.
    PropertyArena& Arena()
    {
        PropertyArena* const arena = root_.GetArenaIfCreated();
        return arena != nullptr ? *arena : root_.GetArena();
    }
    // Hands the content to the open container, or to the root when none is open; on failure the
    // content and the pending key are released. Contents go by value, in registers: a copy
    // through memory of the kind byte and the value as one wide load stalls on store forwarding.
    void Add(Content content)
    {
        if (!frames_.empty() && scratch_.size() != scratch_.capacity()) [[likely]] {
            // Field by field, each store as wide as its field: a whole Pending built on the stack
            // and copied over is read back wider than it was written, which stalls.
            Pending& pending = scratch_.emplace_back();  // has room: cannot throw
            pending.key = key_;
            pending.content.value = content.value;
            pending.content.kind = content.kind;
            key_ = nullptr;
            return;
        }
        AddToRootOrGrow(content);
    }
    void AddToRootOrGrow(Content content);
    void Start(bool isStructure);
    // Ends the innermost frame: its values now belong to `container`, which takes their place,
    // so the scratch stack cannot need to grow for it.
    void Close(Content container);
    // The frame's member positions in key order, equal keys next to each other in document
    // order; returns how many distinct keys there are.
    size_t OrderMembers(const Frame& frame, const uint32_t*& positions);
    // The remembered order of exactly these keys, the frame's hint tried first, or null.
    const KeyOrder* FindOrder(const Frame& frame, const Pending* members, size_t count) const noexcept;
    bool SameKeys(const KeyOrder& order, const Pending* members, size_t count) const noexcept;
    // Keeps the order used by the structure that closes as the hint of the next one at its depth.
    void KeepHint(size_t order) noexcept;
    // A key that is not the one the hint expects: the cursor moves past that position and the
    // key is interned.
    void KeyOffHint(std::string_view name);
    // Takes the key for the next value, releasing one given before without a value (the cursor
    // then no longer tells the members).
    void SetKey(InternedKey* key) noexcept;
    // A remembered order is about to change: no cursor may point into its keys.
    void DropCursorsInto(size_t order) noexcept;
    // Sorts order_ by the keys of `members`.
    void SortPositions(const Pending* members, size_t count);
    // Keeps order_ for the keys of `members`, in place of the oldest remembered order; a memo that
    // cannot grow only forgets.
    void RememberOrder(const Pending* members, size_t count) noexcept;
    void ForgetOrder(KeyOrder& order) noexcept;
    void ReleasePending(const Pending& pending) noexcept;

    BindingProperty& root_;
    const RepeatedKeys repeated_;
    InternedKey* key_ = nullptr;  // the key given for the next value
    std::vector<Pending> scratch_;
    std::vector<Frame> frames_;
    std::vector<uint32_t> order_;  // the positions of the structure being closed
    std::array<KeyOrder, kRememberedOrders> orders_;
    size_t oldestOrder_ = 0;
    std::array<uint8_t, kHintedDepths> hints_ = MakeNoHints();
    HintCursor cursor_;  // of the innermost open structure; empty for a collection

    static constexpr std::array<uint8_t, kHintedDepths> MakeNoHints() noexcept
    {
        std::array<uint8_t, kHintedDepths> hints{};
        hints.fill(kNoOrder);
        return hints;
    }
};

}  // namespace Vorn

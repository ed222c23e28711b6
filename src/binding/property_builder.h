// Builds a value from a reader's events in document order. Values wait on one scratch stack
// until their container closes; the container is then made at its final size in one step, its
// members sorted once, so no array grows and no member is inserted into the middle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "binding/binding_key.h"
#include "binding/binding_property.h"
#include "binding/property_tree.h"

namespace Vorn {

// Each event is one value: a scalar, or the start or end of a collection or structure; Key comes
// before each member's value. Of a key given twice in one structure the later value stays. Calls
// that throw (std::bad_alloc, std::length_error) leave the builder consistent; destroying it
// releases whatever is still open, and the root then holds nothing of it.
class PropertyBuilder {
public:
    // `root` must be empty; it receives the outermost value.
    explicit PropertyBuilder(BindingProperty& root) noexcept : root_(root) {}
    ~PropertyBuilder();
    PropertyBuilder(const PropertyBuilder&) = delete;
    PropertyBuilder& operator=(const PropertyBuilder&) = delete;

    void Null();
    void Bool(bool value);
    void Signed(int64_t value);
    void Unsigned(uint64_t value);
    void Double(double value);
    // The text up to its first NUL.
    void String(const BindingKey& text);
    void StartCollection();
    void StartStructure();
    void Key(const BindingKey& name);
    void EndCollection();
    void EndStructure();

    // The containers open now.
    size_t GetDepth() const noexcept { return frames_.size(); }

private:
    using Content = PropertyTree::Content;

    // A value waiting for its container; `key` is null for an element.
    struct Pending {
        InternedKey* key;
        Content content;
    };
    // An open container: where its values start on the scratch stack, and its own member key.
    struct Frame {
        size_t start;
        InternedKey* key;
        bool isStructure;
    };

    PropertyArena& Arena() { return root_.GetArena(); }
    // Hands the content to the open container, or to the root when none is open; on failure the
    // content and the pending key are released.
    void Add(const Content& content);
    void Start(bool isStructure);
    // Ends the frame: its values now belong to `container`, which takes their place, so the
    // scratch stack cannot need to grow for it.
    void Close(const Frame& frame, const Content& container);
    // Sorts the members of the frame by key and drops all but the last of equal keys.
    void OrderMembers(const Frame& frame) noexcept;
    void ReleasePending(const Pending& pending) noexcept;

    BindingProperty& root_;
    InternedKey* key_ = nullptr;  // the key given for the next value
    std::vector<Pending> scratch_;
    std::vector<Frame> frames_;
};

}  // namespace Vorn

// Walks over whole value trees for BindingProperty: releasing, dropping, copying, comparing and
// searching. Every walk is iterative, so a tree of any depth is safe. Internal to the value.
#pragma once

#include "binding/binding_property.h"

namespace Vorn {

struct PropertyTree {
    using Value = BindingProperty::Value;

    // A value's content detached from any value: what a walk takes or gives.
    struct Content {
        BindingProperty::Value value;
        BindingPropertyKind kind;
    };

    static Content TakeContent(BindingProperty& value) noexcept
    {
        const Content content{value.value_, value.kind_};
        value.kind_ = BindingPropertyKind::Empty;
        value.value_.unsignedValue = 0;
        return content;
    }

    // Puts content into a value that holds none.
    static void PutContent(BindingProperty& value, const Content& content) noexcept
    {
        value.value_ = content.value;
        value.kind_ = content.kind;
    }

    static bool NeedsStorage(BindingPropertyKind kind) noexcept { return kind >= BindingPropertyKind::String; }

    // Returns every block to the arena's pool and releases every text. Allocates nothing.
    static void Release(PropertyArena* arena, Content content) noexcept;
    // Frees a structure's member array and the nodes allocated with it, not the nodes' content.
    static void FreeMemberArrays(PropertyArena& arena, const PropertyBlocks::Structure& block) noexcept;
    // Frees only the blobs' bytes: the arena's pool, chunks, texts and large arrays are about to
    // go as a whole. Allocates nothing.
    static void Drop(Content content) noexcept;
    // A deep copy of the source's content built in `arena`, attached to nothing. On failure
    // nothing is left behind and the exception passes on.
    static Content Copy(const BindingProperty& source, PropertyArena& arena);
    // Whether `node` is `tree` or lies anywhere inside it.
    static bool Contains(const BindingProperty& tree, const BindingProperty* node);
    static bool Equal(const BindingProperty& left, const BindingProperty& right);
};

}  // namespace Vorn

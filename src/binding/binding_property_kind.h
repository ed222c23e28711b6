// The ten kinds of a dynamic value and their names.
#pragma once

#include <cstdint>

namespace Vorn {

enum class BindingPropertyKind : uint8_t {
    Empty = 0,
    Bool = 1,
    Signed = 2,
    Unsigned = 3,
    Float = 4,
    String = 5,
    Blob = 6,
    Enum = 7,
    Collection = 8,
    Structure = 9,
};

// "empty", "bool", "signed", "unsigned", "float", "string", "blob", "enum", "collection",
// "structure"; "" for any other code.
const char* GetPropertyKindName(BindingPropertyKind kind) noexcept;

}  // namespace Vorn

// The kind codes of registered members, parameters and results, and their display names. This
// numbering is the registry's own: dynamic values and host values number their kinds differently.
#pragma once

#include <cstdint>

namespace Vorn {

enum class BindingTypeCode : uint32_t {
    None = 0,  // an unset reference
    Bool = 1,
    Int8 = 2,
    UInt8 = 3,
    Int16 = 4,
    UInt16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Int64 = 8,
    UInt64 = 9,
    Float = 10,
    Double = 11,
    String = 12,
    Object = 13,  // a BindingProperty member: any value
    Blob = 14,
    Vector = 15,
    Enum = 16,
    Struct = 17,
    Callback = 18,
    Map = 19,
};

// "bool", "int8", ... "map" for the codes 1 to 19; "" for any other code.
const char* GetTypeCodeName(BindingTypeCode code) noexcept;

}  // namespace Vorn

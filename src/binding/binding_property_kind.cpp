/*
 * Maps a kind to its display name by using the enum's number as an index into a table that must
 * keep the enum's order.
 */
#include "binding/binding_property_kind.h"

namespace Vorn {

const char* GetPropertyKindName(BindingPropertyKind kind) noexcept
{
    static constexpr const char* kNames[] = {"empty",  "bool", "signed", "unsigned",   "float",
                                             "string", "blob", "enum",   "collection", "structure"};
    const auto code = static_cast<uint8_t>(kind);
    return code < sizeof kNames / sizeof kNames[0] ? kNames[code] : "";
}

}  // namespace Vorn

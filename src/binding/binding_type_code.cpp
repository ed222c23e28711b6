/*
 * Turns a type code into its display name by table position, so the table must follow the enum's
 * numbering: 12 gives "string", and 20 is past the end and gives "".
 */
#include "binding/binding_type_code.h"

namespace Vorn {

const char* GetTypeCodeName(BindingTypeCode code) noexcept
{
    static constexpr const char* kNames[] = {"",       "bool",   "int8",   "uint8",  "int16",    "uint16", "int32",
                                             "uint32", "int64",  "uint64", "float",  "double",   "string", "object",
                                             "blob",   "vector", "enum",   "struct", "callback", "map"};
    const auto index = static_cast<uint32_t>(code);
    return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "";
}

}  // namespace Vorn

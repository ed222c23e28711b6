/*
 * Expands the id list a second time, now into a constant table of symbol and value pairs, and
 * hands out a view of it so that the declared ids can be walked at run time.
 */
#include "binding/static_type_info.h"

namespace Vorn {

namespace {

// `#symbol` keeps the entry's name as text, so X(Bool, 0xCD79A1AB) becomes
// StaticTypeIdEntry{"Bool", 0xCD79A1AB} and the comma. The comma after the last entry is allowed
// in a braced list.
#define VORN_STATIC_TYPE_ID_ENTRY(symbol, value) StaticTypeIdEntry{#symbol, value},
// The array takes its length from the list, so a new entry there lengthens the table with no
// change here. Being constexpr, it is ready before any dynamic initialiser runs.
constexpr StaticTypeIdEntry kDeclaredStaticTypeIds[] = {VORN_STATIC_TYPE_ID_LIST(VORN_STATIC_TYPE_ID_ENTRY)};
#undef VORN_STATIC_TYPE_ID_ENTRY

}  // namespace

// Two entries with the same id both appear here, each with its symbol, so a check for duplicates
// can name the pair that clashes.
std::span<const StaticTypeIdEntry> GetDeclaredStaticTypeIds() noexcept
{
    // The array converts to a span that carries its length. Table and symbol literals have static
    // storage, so the span may be kept for the whole run.
    return kDeclaredStaticTypeIds;
}

}  // namespace Vorn

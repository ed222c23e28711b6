/*
 * Checks the mapping from type codes to their printable names and the meaning of an unset type
 * reference. Codes 1 to 19 each have a name, and other numbers give an empty string.
 */
#include "binding/binding_type_code.h"

#include <gtest/gtest.h>

#include "binding/binding_type_ref.h"

namespace Vorn {
namespace {

TEST(BindingTypeCodeTest, NamesOfTheNineteenCodes)
{
    const char* const expected[] = {"bool",   "int8",   "uint8",  "int16",    "uint16", "int32",  "uint32",
                                    "int64",  "uint64", "float",  "double",   "string", "object", "blob",
                                    "vector", "enum",   "struct", "callback", "map"};
    // Codes start at 1 and the array at 0, hence the shift: code 1 is "bool" and code 19 is "map".
    for (uint32_t code = 1; code <= 19; ++code) {
        EXPECT_STREQ(GetTypeCodeName(static_cast<BindingTypeCode>(code)), expected[code - 1]) << code;
    }
}

TEST(BindingTypeCodeTest, OtherCodesHaveAnEmptyName)
{
    // These are the values next to both ends of the named range and two far outside it. The result
    // must be an empty string and not null, so a caller can print it unchecked.
    for (const uint32_t code : {0u, 20u, 255u, 0xFFFFFFFFu}) {
        EXPECT_STREQ(GetTypeCodeName(static_cast<BindingTypeCode>(code)), "") << code;
    }
}

TEST(BindingTypeCodeTest, AnUnsetReferenceHasCodeZero)
{
    const BindingTypeRef unset{};
    EXPECT_EQ(static_cast<uint32_t>(unset.code), 0u);
    EXPECT_FALSE(unset.IsSet());
    EXPECT_TRUE((BindingTypeRef{BindingTypeCode::Vector, BindingTypeCode::String, nullptr}).IsSet());
}

}  // namespace
}  // namespace Vorn

/*
 * Checks HashName against fixed FNV-1a results, including empty text, a null pointer and a basis
 * given by the caller.
 */
#include "binding/hash_name.h"

#include <gtest/gtest.h>

namespace Vorn {
namespace {

TEST(HashName, IsFnv1aOfTheUnsignedBytes)
{
    // The byte 0xFF would give a different hash if it were sign-extended.
    const struct {
        const char* text;
        uint32_t hash;
    } cases[] = {{"", 0x811C9DC5u}, {"a", 0xE40C292Cu}, {"foobar", 0xBF9CF968u}, {"\xFF", 0x7A0B824Eu}};
    for (const auto& c : cases) {
        EXPECT_EQ(HashName(c.text), c.hash) << c.text;
    }
    EXPECT_EQ(HashName(nullptr), kHashNameBasis);
    EXPECT_EQ(HashName("a", 0), 0x610098B3u) << "the basis is the caller's";
    static_assert(HashName("a") == 0xE40C292Cu, "usable in constant expressions");
}

}  // namespace
}  // namespace Vorn

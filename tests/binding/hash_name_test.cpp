#include "binding/hash_name.h"

#include <gtest/gtest.h>

#include <string>

namespace Vorn {
namespace {

TEST(HashName, IsFnv1aOfTheUnsignedBytes)
{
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

TEST(HashName, BoundedFormStopsAtTheSizeOrTheFirstNul)
{
    size_t length = 99;
    EXPECT_EQ(HashNameBounded("foobarbaz", 6, length), HashName("foobar"));
    EXPECT_EQ(length, 6u);
    const std::string withNul("foo\0bar", 7);
    EXPECT_EQ(HashNameBounded(withNul.data(), withNul.size(), length), HashName("foo"));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(HashNameBounded(nullptr, 5, length), kHashNameBasis);
    EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace Vorn

#include "binding/property_arena.h"

#include <gtest/gtest.h>

#include <string>

namespace Vorn {
namespace {

// Texts forced onto one hash: only their bytes can tell them apart, at every length and at every
// position a comparison might skip (first, middle and last byte).
TEST(PropertyArenaInterning, TextsSharingAHashStayApartAtEveryLengthAndPosition)
{
    constexpr uint32_t kHash = 0x9E3779B9u;
    for (size_t size = 1; size <= 40; ++size) {
        SCOPED_TRACE(size);
        PropertyArena arena;
        std::string base(size, 'k');
        for (size_t index = 0; index < size; ++index) {
            base[index] = static_cast<char>('a' + index % 26);
        }
        InternedKey* const original = arena.Intern(BindingKey::PreHashed(base, kHash));
        for (size_t position : {size_t{0}, size / 2, size - 1}) {
            std::string variant = base;
            variant[position] = '#';
            InternedKey* const other = arena.Intern(BindingKey::PreHashed(variant, kHash));
            EXPECT_NE(other, original) << "differs at " << position;
            EXPECT_EQ(other->GetView(), variant);
        }
        const std::string copy = base;  // another buffer: equality is by bytes, not by address
        EXPECT_EQ(arena.Intern(BindingKey::PreHashed(copy, kHash)), original);
        EXPECT_EQ(arena.InternedCount(), size == 1 ? 2u : size == 2 ? 3u : 4u);
    }
}

// A shorter text that is a prefix of an entry with the same hash is another text.
TEST(PropertyArenaInterning, PrefixWithTheSameHashIsAnotherText)
{
    constexpr uint32_t kHash = 7;
    PropertyArena arena;
    InternedKey* const longer = arena.Intern(BindingKey::PreHashed("summonerLeagues", kHash));
    InternedKey* const prefix = arena.Intern(BindingKey::PreHashed("summoner", kHash));
    EXPECT_NE(prefix, longer);
    EXPECT_EQ(prefix->GetView(), "summoner");
    EXPECT_EQ(arena.Intern(BindingKey::PreHashed("summonerLeagues", kHash)), longer);
}

}  // namespace
}  // namespace Vorn

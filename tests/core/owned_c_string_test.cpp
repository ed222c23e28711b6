/*
 * Pins down who owns the text of an OwnedCString: constructed and copied strings hold a buffer of
 * their own, borrowed ones point at the caller's text, and a move hands the buffer over. Ownership
 * shows in the capacity, which is odd for owned text and even for borrowed text. The tests observe
 * it through Data addresses and through the allocation counters, read after an inner scope has run
 * the destructors.
 */
#include "core/owned_c_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/memory.h"
#include "core/memory_counters.h"

namespace Vorn {
namespace {

TEST(OwnedCStringTest, CapacityIsTheLengthRoundedUpToEvenPlusOne)
{
    struct Case {
        const char* text;
        size_t capacity;
    };
    // Length 3 rounds up to 4 and gives 5, while length 2 is already even and gives 3. The odd
    // result leaves room for the terminator in both cases.
    for (const Case& c : {Case{"a", 3}, Case{"ab", 3}, Case{"abc", 5}, Case{"abcd", 5}, Case{"abcde", 7},
                          Case{"0123456789", 11}, Case{"0123456789a", 13}}) {
        SCOPED_TRACE(c.text);
        const OwnedCString text(c.text);
        EXPECT_EQ(text.Capacity(), c.capacity);
        EXPECT_EQ(OwnedCString::CapacityFor(std::strlen(c.text)), c.capacity);
        EXPECT_TRUE(text.IsOwned());
        EXPECT_EQ(text.Length(), std::strlen(c.text));
        EXPECT_STREQ(text.Data(), c.text);
        EXPECT_NE(text.Data(), c.text);
        // The block behind the text may be larger than the capacity, never smaller.
        EXPECT_GE(MemSize(text.Data()), text.Capacity());
    }
}

TEST(OwnedCStringTest, EmptyTextsAllocateNothing)
{
    const MemoryCounterValues before = ReadMemoryCounters();
    {
        const OwnedCString empty;
        const OwnedCString fromEmpty("");
        // The cast gives the null the type const char*; it is then treated like an empty text.
        const OwnedCString fromNull(static_cast<const char*>(nullptr));
        const OwnedCString copy(fromEmpty);
        EXPECT_STREQ(empty.Data(), "");
        EXPECT_STREQ(fromNull.Data(), "");
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_FALSE(fromEmpty.IsOwned());
    }
    const MemoryCounterValues after = ReadMemoryCounters();
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.frees, before.frees);
}

TEST(OwnedCStringTest, OwnedTextIsFreedOnceBorrowedTextNever)
{
    // Static storage, so the text outlives the string that borrows it.
    static const char kStatic[] = "lives forever";
    const MemoryCounterValues start = ReadMemoryCounters();
    {
        const OwnedCString borrowed = OwnedCString::Borrow(kStatic);
        EXPECT_EQ(borrowed.Data(), kStatic);
        EXPECT_FALSE(borrowed.IsOwned());
        EXPECT_EQ(borrowed.Capacity() & 1, 0u);
        EXPECT_EQ(borrowed.Length(), std::strlen(kStatic));
    }
    const MemoryCounterValues afterBorrowed = ReadMemoryCounters();
    {
        // Built from the same text as the borrowed string, but this one allocates once and frees
        // once within its scope.
        const OwnedCString owned(kStatic);
    }
    const MemoryCounterValues afterOwned = ReadMemoryCounters();

    EXPECT_EQ(afterBorrowed.allocations, start.allocations);
    EXPECT_EQ(afterBorrowed.frees, start.frees);
    EXPECT_EQ(afterOwned.allocations - afterBorrowed.allocations, 1u);
    EXPECT_EQ(afterOwned.frees - afterBorrowed.frees, 1u);
}

TEST(OwnedCStringTest, CopiesOwnTheirTextAndMovesTakeIt)
{
    const OwnedCString borrowed = OwnedCString::Borrow("borrowed");
    // Copying a borrowed string yields an owned one, so the copy no longer depends on the lifetime
    // of the source text.
    OwnedCString copy(borrowed);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_NE(copy.Data(), borrowed.Data());
    EXPECT_EQ(copy.View(), "borrowed");

    // This address is followed from copy to moved to assigned; if it stays the same, the moves did
    // not duplicate the text.
    const char* buffer = copy.Data();
    OwnedCString moved(std::move(copy));
    EXPECT_EQ(moved.Data(), buffer);
    EXPECT_TRUE(moved.IsOwned());
    EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_FALSE(copy.IsOwned());

    OwnedCString assigned("old text");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Data(), buffer);
    assigned = borrowed;
    EXPECT_EQ(assigned.View(), "borrowed");
    EXPECT_NE(assigned.Data(), borrowed.Data());
}

TEST(OwnedCStringTest, AssignFromItsOwnTextIsSafe)
{
    OwnedCString text("a longer text to cut");
    // The source lies inside the buffer being replaced, so it must be copied before that buffer
    // goes. Skipping "a " and taking 6 characters gives "longer", and the capacity drops to 6 + 1
    // = 7.
    text.Assign(text.Data() + 2, 6);
    EXPECT_EQ(text.View(), "longer");
    EXPECT_EQ(text.Capacity(), 7u);
    OwnedCString& alias = text;
    text = alias;
    EXPECT_EQ(text.View(), "longer");
}

TEST(OwnedCStringTest, KeepsTheGivenLengthIncludingInnerNul)
{
    // The array has no terminator, so the string must take the length from the argument and add
    // its own. Measuring the text would stop at 1.
    const char bytes[] = {'a', '\0', 'b'};
    const OwnedCString text(bytes, sizeof(bytes));
    EXPECT_EQ(text.Length(), 3u);
    // memcmp looks past the inner NUL, where a C string comparison would end.
    EXPECT_EQ(std::memcmp(text.Data(), bytes, 3), 0);
    EXPECT_EQ(text.Data()[3], '\0');
}

}  // namespace
}  // namespace Vorn

/*
 * Tests the ownership rules of NativeValue and NativeStatus: which kinds own their memory, who
 * frees it and what remains afterwards. Values are built with the setters or by hand, released
 * through FreeNativeValue or FreeNativeStatus, and then compared with the number of live blocks
 * taken beforehand. Setters and releases work on whatever the value already holds, so a value must
 * be zeroed before its first use.
 */
#include "binding/native_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "binding/native_test_support.h"
#include "core/memory.h"

namespace Vorn {
namespace {

using Testing::LiveBlocks;

// Looks at the raw bytes instead of single members, so a stale pointer or size left behind the
// kind is found as well.
bool IsAllZero(const NativeValue& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t index = 0; index < sizeof(NativeValue); ++index) {
        if (bytes[index] != 0) {
            return false;
        }
    }
    return true;
}

// The kinds are written as plain numbers, so renumbering them would break the test. Borrowed and
// owned variants share a name: 5 and 6 are both "string", 7 and 8 both "blob". Zero and anything
// from 11 up have an empty name.
TEST(NativeKindNameTest, NamesEveryKindAndNothingElse)
{
    const struct {
        uint32_t kind;
        const char* name;
    } cases[] = {
        {0, ""},       {1, "bool"},  {2, "signed"},      {3, "unsigned"},   {4, "float"},
        {5, "string"}, {6, "string"}, {7, "blob"},       {8, "blob"},       {9, "collection"},
        {10, "structure"}, {11, ""}, {0xFFFFFFFFu, ""},
    };
    for (const auto& entry : cases) {
        EXPECT_STREQ(GetNativeKindName(entry.kind), entry.name) << "kind " << entry.kind;
    }
}

TEST(FreeNativeValueTest, ReleasesANestedOwnedValueAndZeroesIt)
{
    const int64_t before = LiveBlocks();
    // {"a": ["x", blob], "b": 5} built by hand the way the plugin builds values.
    auto* elements = static_cast<NativeValue*>(MemAlloc(2 * sizeof(NativeValue)));
    // The setters release the old contents first. Without zeroing, they would take random bytes
    // for a kind and a pointer and try to free them.
    std::memset(static_cast<void*>(elements), 0, 2 * sizeof(NativeValue));
    ASSERT_TRUE(NativeValues::SetOwnedString(&elements[0], "x"));
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(NativeValues::SetOwnedBlob(&elements[1], bytes, sizeof bytes));
    auto* fields = static_cast<NativeField*>(MemAlloc(2 * sizeof(NativeField)));
    std::memset(static_cast<void*>(fields), 0, 2 * sizeof(NativeField));
    // This name comes from the plugin's allocator and is marked as owned, so the release has to
    // free it. The other field keeps the flag at 0 from the memset.
    fields[0].name.Set(MemStrdup("a"));
    fields[0].nameOwned = 1;
    // The array now belongs to the field's value and must not be freed separately.
    NativeValues::SetCollection(&fields[0].value, elements, 2);
    static char borrowedName[] = "b";
    fields[1].name.Set(borrowedName);  // not owned: must survive the release
    NativeValues::SetInt64(&fields[1].value, 5);
    NativeValue root{};
    NativeValues::SetStructure(&root, fields, 2);
    // Makes sure the blocks are counted at all, otherwise the equality after the release would
    // prove nothing.
    ASSERT_GT(LiveBlocks(), before);

    FreeNativeValue(&root);

    EXPECT_TRUE(IsAllZero(root));
    // One call on the root must give back five blocks: the two arrays, the text "x", the blob and
    // the name "a".
    EXPECT_EQ(LiveBlocks(), before);
    EXPECT_STREQ(borrowedName, "b");
}

TEST(FreeNativeValueTest, BorrowedKindsFreeNothing)
{
    static char text[] = "host text";
    static uint8_t bytes[] = {9, 8};
    for (const uint32_t kind : {uint32_t{NativeKindBorrowedString}, uint32_t{NativeKindBorrowedBlob}}) {
        NativeValue value{};
        value.kind.Set(kind);
        // Both kinds are filled in through the text member, which relies on text and blob having
        // the same layout. The static arrays did not come from the allocator, so they must not be
        // handed to it.
        value.text.data.Set(kind == NativeKindBorrowedString ? text : reinterpret_cast<char*>(bytes));
        value.text.size.Set(2);
        const int64_t before = LiveBlocks();
        FreeNativeValue(&value);
        EXPECT_EQ(LiveBlocks(), before) << "kind " << kind;
        EXPECT_TRUE(IsAllZero(value)) << "kind " << kind;
    }
    EXPECT_STREQ(text, "host text");
}

TEST(FreeNativeValueTest, ScalarsAndUnknownKindsAreOnlyZeroed)
{
    for (const uint32_t kind : {0u, 1u, 2u, 3u, 4u, 11u}) {
        NativeValue value{};
        value.kind.Set(kind);
        // The pattern fills the payload with something that is no valid pointer, so a release that
        // tried to free it would go wrong visibly. Kind 0 is included to show that leftovers
        // behind an empty value are cleared too.
        value.unsignedValue.Set(0x1122334455667788ull);
        FreeNativeValue(&value);
        EXPECT_TRUE(IsAllZero(value)) << "kind " << kind;
    }
    FreeNativeValue(nullptr);  // tolerated
}

TEST(FreeNativeValueTest, EmptyOwnedArraysAreFreed)
{
    const int64_t before = LiveBlocks();
    NativeValue value{};
    // The release has to go by the pointer and not by the count, since an array of zero elements
    // can still be a block of its own.
    NativeValues::SetStructure(&value, static_cast<NativeField*>(MemAlloc(0)), 0);
    FreeNativeValue(&value);
    NativeValues::SetCollection(&value, static_cast<NativeValue*>(MemAlloc(0)), 0);
    FreeNativeValue(&value);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(NativeValueSettersTest, EachSetterStoresItsKindAndPayload)
{
    NativeValue value{};
    // Any non-zero input is stored as 1, so 7 must not reach the boolean field.
    NativeValues::SetBool(&value, 7);
    EXPECT_EQ(value.kind.Get(), NativeKindBool);
    EXPECT_EQ(value.boolean, 1);
    NativeValues::SetInt64(&value, -42);
    EXPECT_EQ(value.kind.Get(), NativeKindSigned);
    EXPECT_EQ(value.signedValue.Get(), -42);
    NativeValues::SetUint64(&value, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(value.kind.Get(), NativeKindUnsigned);
    EXPECT_EQ(value.unsignedValue.Get(), 0xFFFFFFFFFFFFFFFFull);
    NativeValues::SetDouble(&value, 2.5);
    EXPECT_EQ(value.kind.Get(), NativeKindFloat);
    EXPECT_EQ(value.floatValue.Get(), 2.5);

    static const char source[] = "league";
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, source));
    EXPECT_EQ(value.kind.Get(), NativeKindOwnedString);
    EXPECT_NE(value.text.data.Get(), source);
    EXPECT_STREQ(value.text.data.Get(), "league");
    // "league" has six characters. The size leaves out the terminator, although the copy has one.
    EXPECT_EQ(value.text.size.Get(), 6u);

    // A null source gives an owned empty string with a real pointer, not an empty value.
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, nullptr));
    EXPECT_STREQ(value.text.data.Get(), "");
    EXPECT_EQ(value.text.size.Get(), 0u);

    const uint8_t bytes[] = {0, 255, 7};
    ASSERT_TRUE(NativeValues::SetOwnedBlob(&value, bytes, sizeof bytes));
    EXPECT_EQ(value.kind.Get(), NativeKindOwnedBlob);
    ASSERT_EQ(value.blob.size.Get(), 3u);
    EXPECT_EQ(std::memcmp(value.blob.data.Get(), bytes, 3), 0);

    // A null pointer with a non-zero size is refused. The blob set before is gone as well, and
    // since the value is then all zero, the test has nothing left to free.
    EXPECT_FALSE(NativeValues::SetOwnedBlob(&value, nullptr, 4));
    EXPECT_TRUE(IsAllZero(value));
}

TEST(NativeValueSettersTest, EverySetterReleasesTheOldContents)
{
    const int64_t before = LiveBlocks();
    NativeValue value{};
    // Each scalar setter below follows an owned text or blob, so a setter that only overwrote the
    // payload would leave a block behind. The last one stores a double, which owns nothing, so the
    // count must be back without a final release.
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, "first"));
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, "second"));
    const uint8_t byte = 1;
    ASSERT_TRUE(NativeValues::SetOwnedBlob(&value, &byte, 1));
    NativeValues::SetBool(&value, 1);
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, "third"));
    NativeValues::SetInt64(&value, 1);
    ASSERT_TRUE(NativeValues::SetOwnedBlob(&value, &byte, 1));
    NativeValues::SetUint64(&value, 1);
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, "fourth"));
    NativeValues::SetDouble(&value, 1.0);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(NativeValueSettersTest, AStringMayBeSetFromTheValuesOwnText)
{
    NativeValue value{};
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, "self"));
    // The source is the very buffer this call replaces. The copy has to be made before the old
    // text is released, or it would read freed memory.
    ASSERT_TRUE(NativeValues::SetOwnedString(&value, value.text.data.Get()));
    EXPECT_STREQ(value.text.data.Get(), "self");
    FreeNativeValue(&value);
}

TEST(NativeErrorTest, SetNativeErrorReleasesTheValueAndOwnsACopy)
{
    std::string text = "Invalid function";
    const int64_t before = LiveBlocks();
    NativeStatus status{};
    // Stands for a result that was already stored when the error occurs. Setting the error has to
    // release it.
    ASSERT_TRUE(NativeValues::SetOwnedString(&status.value, "partial"));
    SetNativeError(&status, text.c_str());
    EXPECT_EQ(status.value.kind.Get(), NativeKindEmpty);
    EXPECT_EQ(status.errorOwned, 1);
    EXPECT_NE(status.error.Get(), text.c_str());
    // Changing the source afterwards shows that the status doesn't refer to the caller's string.
    text[0] = 'X';
    EXPECT_STREQ(status.error.Get(), "Invalid function");
    FreeNativeStatus(&status);
    EXPECT_EQ(status.error.Get(), nullptr);
    EXPECT_EQ(status.errorOwned, 0);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(NativeErrorTest, ASecondErrorFreesTheFirstOne)
{
    const int64_t before = LiveBlocks();
    NativeStatus status{};
    SetNativeError(&status, "first");
    SetNativeError(&status, "second");
    // The message passed in is the one about to be freed, so it must be copied first.
    SetNativeError(&status, status.error.Get());  // its own text
    EXPECT_STREQ(status.error.Get(), "second");
    FreeNativeStatus(&status);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(NativeErrorTest, AnErrorNotOwnedIsLeftToItsOwner)
{
    static char hostText[] = "host error";
    NativeStatus status{};
    status.error.Set(hostText);
    // With the flag at 0 the text belongs to someone else. Replacing the error drops the pointer
    // without freeing it, and the new copy is then owned.
    status.errorOwned = 0;
    SetNativeError(&status, "mine");
    EXPECT_STREQ(hostText, "host error");
    EXPECT_STREQ(status.error.Get(), "mine");
    // A null message still sets an error, namely an owned empty text, so the pointer doesn't
    // become null.
    SetNativeError(&status, nullptr);
    EXPECT_STREQ(status.error.Get(), "");
    EXPECT_EQ(status.errorOwned, 1);
    FreeNativeStatus(&status);
    // A null status is ignored.
    SetNativeError(nullptr, "ignored");
}

}  // namespace
}  // namespace Vorn

/*
 * Checks an object that pairs a property value with a success flag. SetError turns the value into
 * a structure whose single member "error" holds the message, and GetError reads it back from
 * there, so value and message share storage. The tests go through construction, failure, editing
 * the value after a failure, clearing, and copying or moving. Comparing addresses with
 * SharedEmptyString proves that GetError returned the shared fallback and not some other empty
 * string.
 */
#include "binding/binding_result.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "binding/property_arena.h"

namespace Vorn {
namespace {

TEST(BindingResultState, DefaultIsOkAndEmpty)
{
    const BindingResult result;
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.GetValue().IsEmpty());
    EXPECT_TRUE(result.GetValue().OwnsArena());
    EXPECT_EQ(&result.GetError(), &SharedEmptyString);
}

TEST(BindingResultState, FromAValueCopiesItDeeply)
{
    BindingProperty value;
    value["a"].SetString("x");
    // The source is a member inside another value's tree, so the copy has to end up in an arena of
    // its own and not borrow the parent's.
    const BindingResult result(value["a"]);
    EXPECT_TRUE(result.IsOk());
    EXPECT_EQ(*result.GetValue().GetString(), "x");
    EXPECT_TRUE(result.GetValue().OwnsArena());
    EXPECT_NE(result.GetValue().GetArenaIfCreated(), value.GetArenaIfCreated());
}

TEST(BindingResultError, SetErrorReplacesTheWholeValue)
{
    BindingResult result;
    result.GetValue()["data"].SetSigned(1);
    result.GetValue()["error"].SetSigned(2);
    result.SetError("went wrong");
    EXPECT_FALSE(result.IsOk());
    const BindingProperty& value = result.GetValue();
    ASSERT_EQ(value.GetKind(), BindingPropertyKind::Structure);
    ASSERT_EQ(value.Size(), 1u);
    EXPECT_EQ(value.MembersBegin()->GetKey(), "error");
    EXPECT_EQ(*value.Find("error").GetString(), "went wrong");
    EXPECT_EQ(result.GetError(), "went wrong");
    // The key of a dropped member must also be released in the arena, or replaced values would
    // leave their keys behind.
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount("data"), 0u);
}

TEST(BindingResultError, GetErrorReadsOnlyAFailedResultsStringMember)
{
    BindingResult ok;
    ok.GetValue()["error"].SetString("not an error");
    EXPECT_EQ(&ok.GetError(), &SharedEmptyString) << "an ok result has no error";

    BindingResult failed;
    failed.SetError("x");
    // Editing the value does not touch the flag, so the result stays failed even though its
    // message can no longer be read.
    failed.GetValue()["error"].SetSigned(5);
    EXPECT_FALSE(failed.IsOk());
    EXPECT_EQ(&failed.GetError(), &SharedEmptyString) << "a member that is not a string";

    failed.GetValue().SetSigned(5);
    EXPECT_EQ(&failed.GetError(), &SharedEmptyString) << "a value that is not a structure";
}

TEST(BindingResultError, SetErrorWithItsOwnMessage)
{
    BindingResult result;
    result.SetError(std::string(50, 'e'));
    // The argument refers to text held by the value being replaced, so the message has to survive
    // the release of the old structure. A count of 1 below shows that the old reference was
    // dropped and one new one taken.
    result.SetError(result.GetError());
    EXPECT_EQ(result.GetError(), std::string(50, 'e'));
    EXPECT_EQ(result.GetValue().GetArenaIfCreated()->ReferenceCount(std::string(50, 'e')), 1u);
    result.SetError(result.GetError().c_str());
    EXPECT_EQ(result.GetError(), std::string(50, 'e'));
}

TEST(BindingResultError, ClearMakesItOkAndEmpty)
{
    BindingResult result;
    result.SetError("bad");
    result.Clear();
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.GetValue().IsEmpty());
    EXPECT_EQ(&result.GetError(), &SharedEmptyString);
}

TEST(BindingResultCopy, CopiesAndMovesCarryTheFlag)
{
    BindingResult failed;
    failed.SetError("broken");

    const BindingResult copied(failed);
    EXPECT_FALSE(copied.IsOk());
    EXPECT_EQ(copied.GetError(), "broken");
    EXPECT_NE(copied.GetValue().GetArenaIfCreated(), failed.GetValue().GetArenaIfCreated());

    BindingResult assigned;
    assigned = copied;
    EXPECT_FALSE(assigned.IsOk());
    EXPECT_EQ(assigned.GetError(), "broken");

    BindingResult moved(std::move(failed));
    EXPECT_FALSE(moved.IsOk());
    EXPECT_EQ(moved.GetError(), "broken");
    EXPECT_TRUE(failed.GetValue().IsEmpty());

    BindingResult target;
    target = std::move(moved);
    EXPECT_FALSE(target.IsOk());
    EXPECT_EQ(target.GetError(), "broken");

    BindingResult ok;
    // Assigning an ok result over a failed one must overwrite the flag along with the value.
    target = ok;
    EXPECT_TRUE(target.IsOk());
}

}  // namespace
}  // namespace Vorn

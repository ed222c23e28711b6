/*
 * Puts the form of the holder that carries no value through the same changes of state: it starts
 * as an empty failure, switches between success and failure, and hands its failure on when moved.
 * Success() and SetValue() only mark the state, since there is nothing to store.
 */
#include <gtest/gtest.h>

#include <utility>

#include "binding/failure.h"
#include "binding/maybe_type.h"

namespace Vorn {
namespace {

using Outcome = MaybeType<Failure, void>;

TEST(MaybeTypeVoidTest, StartsAsAnEmptyFailureLikeTheValuedForm)
{
    Outcome outcome;
    ASSERT_TRUE(outcome.IsFailure());
    EXPECT_EQ(outcome.GetFailure().GetMessage(), nullptr);
    EXPECT_EQ(outcome.GetFailure().GetCode(), 0);
}

TEST(MaybeTypeVoidTest, SuccessAndFailureReplaceEachOther)
{
    Outcome outcome = Outcome::Success();
    EXPECT_TRUE(outcome.HasValue());

    outcome.SetFailure(Failure("gone", 404));
    ASSERT_TRUE(outcome.IsFailure());
    EXPECT_STREQ(outcome.GetFailure().GetMessage(), "gone");

    outcome.SetValue();
    EXPECT_TRUE(outcome.HasValue());
    // A bare Failure can be assigned straight over a success, with the same effect as SetFailure.
    outcome = Failure("again");
    ASSERT_TRUE(outcome.IsFailure());
    outcome.InitWithEmptyFailure();
    ASSERT_TRUE(outcome.IsFailure());
    EXPECT_EQ(outcome.GetFailure().GetMessage(), nullptr);
}

TEST(MaybeTypeVoidTest, MovingCarriesTheFailure)
{
    Outcome source(Failure("moved", 7));
    Outcome target(std::move(source));
    ASSERT_TRUE(target.IsFailure());
    EXPECT_STREQ(target.GetFailure().GetMessage(), "moved");
    // Taken from the target, so the code 7 has survived two hand-overs by then.
    Failure taken = target.TakeFailure();
    EXPECT_EQ(taken.GetCode(), 7);
}

TEST(MaybeTypeVoidDeathTest, AskingASuccessForItsFailureIsFatal)
{
    Outcome outcome = Outcome::Success();
    EXPECT_DEATH((void)outcome.GetFailure(), "");
}

}  // namespace
}  // namespace Vorn

/*
 * Drives a holder of either a failure or a value through construction, moves, copies, replacement
 * and misuse, and checks after each step which side is held and what it contains. Tracked counts
 * its live instances, and the fixture compares that count before and after a test, so a held
 * object that is destroyed twice or not at all is noticed even when the content looks right.
 * Fragile throws on demand while it is being constructed, which shows what the holder keeps when a
 * replacement fails. Both rely on static state, which the fixture samples or resets around each
 * test.
 */
#include "binding/maybe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace Vorn {
namespace {

// Counts live instances, so a missed or doubled destruction shows up.
struct Tracked {
    static inline int live = 0;
    std::string text;

    explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
    Tracked(const Tracked& other) : text(other.text) { ++live; }
    // A moved-from object still gets destroyed later, so a move counts as one more live instance,
    // just like a copy.
    Tracked(Tracked&& other) noexcept : text(std::move(other.text)) { ++live; }
    // Assignment creates no object, so both assignment operators leave the count alone.
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) noexcept = default;
    ~Tracked() { --live; }
};

// A value whose copies can be made to throw.
struct Fragile {
    // One flag serves all instances and covers moves as well as copies, so a test raises it just
    // around the call that is to throw.
    static inline bool failCopies = false;
    int value;

    explicit Fragile(int v) : value(v) {}
    Fragile(const Fragile& other) : value(other.value)
    {
        if (failCopies) throw std::runtime_error("copy failed");
    }
    // Without noexcept this move is one that can fail, so a holder that relies on moves succeeding
    // would be caught out here.
    Fragile(Fragile&& other) : value(other.value)
    {
        if (failCopies) throw std::runtime_error("move failed");
    }
    // The assignments ignore the flag; only constructing a Fragile from another one can throw.
    Fragile& operator=(const Fragile&) = default;
    Fragile& operator=(Fragile&&) = default;
};

class MaybeTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        liveAtStart_ = Tracked::live;
        Fragile::failCopies = false;
    }
    void TearDown() override
    {
        // Runs after the test body's locals are gone, so each Tracked made there must have been
        // destroyed exactly once by now.
        EXPECT_EQ(Tracked::live, liveAtStart_);
        Fragile::failCopies = false;
    }

private:
    int liveAtStart_ = 0;
};

Failure Coded(const char* message, int32_t code)
{
    Failure failure(message, code);
    failure.SetField("url", FailureField::Text("/x"));
    return failure;
}

TEST_F(MaybeTypeTest, HoldsAFailureOrAValue)
{
    MaybeType<Failure, Tracked> failed(Coded("gone", 404));
    ASSERT_TRUE(failed.IsFailure());
    EXPECT_FALSE(failed.HasValue());
    EXPECT_STREQ(GetFailureMessage(failed.GetFailure()), "gone");
    EXPECT_EQ(failed.GetFailure().GetCode(), 404);

    MaybeType<Failure, Tracked> held(Tracked("league"));
    ASSERT_TRUE(held.HasValue());
    EXPECT_FALSE(held.IsFailure());
    EXPECT_EQ(held.GetValue().text, "league");

    const Tracked original("copied");
    MaybeType<Failure, Tracked> copied(original);
    EXPECT_EQ(copied.GetValue().text, "copied");
    EXPECT_EQ(original.text, "copied");
}

TEST_F(MaybeTypeTest, InitWithEmptyFailureHoldsADefaultFailure)
{
    MaybeType<Failure, Tracked> result(Tracked("value"));
    result.InitWithEmptyFailure();
    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 0);
    EXPECT_EQ(GetFailureMessage(result.GetFailure()), nullptr);
    EXPECT_TRUE(result.GetFailure().GetFields().empty());

    MaybeType<Failure, Tracked> fresh;
    ASSERT_TRUE(fresh.IsFailure());
    EXPECT_EQ(GetFailureMessage(fresh.GetFailure()), nullptr);
}

TEST_F(MaybeTypeTest, MovingAFailureLeavesTheSourceFailureWithoutFields)
{
    MaybeType<Failure, Tracked> source(Coded("gone", 404));
    MaybeType<Failure, Tracked> target(std::move(source));
    ASSERT_TRUE(target.IsFailure());
    // Coded sets only url itself; the other field comes from building the failure with a message
    // and a code.
    EXPECT_EQ(target.GetFailure().GetFields().size(), 2u);
    EXPECT_STREQ(GetFailureMessage(target.GetFailure()), "gone");
    // A move takes the content but does not switch sides: the source is still a failure, only an
    // emptied one.
    ASSERT_TRUE(source.IsFailure());
    EXPECT_TRUE(source.GetFailure().GetFields().empty());
}

TEST_F(MaybeTypeTest, MovingAValueMovesIt)
{
    MaybeType<Failure, std::unique_ptr<int>> source(std::make_unique<int>(5));
    MaybeType<Failure, std::unique_ptr<int>> target(std::move(source));
    ASSERT_TRUE(target.HasValue());
    EXPECT_EQ(*target.GetValue(), 5);
    // The same rule on the value side: the source still reports a value, which is now a null
    // pointer.
    ASSERT_TRUE(source.HasValue());
    EXPECT_EQ(source.GetValue(), nullptr);

    std::unique_ptr<int> taken = target.TakeValue();
    EXPECT_EQ(*taken, 5);
}

TEST_F(MaybeTypeTest, MoveAssignmentSwitchesBetweenFailureAndValue)
{
    struct AssignCase {
        const char* name;
        bool targetIsFailure;
        bool sourceIsFailure;
    };
    const AssignCase cases[] = {
        {"value onto value", false, false},
        {"failure onto value", false, true},
        {"value onto failure", true, false},
        {"failure onto failure", true, true},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [](bool failure, const char* text) {
            // Each branch names the full holder type, because Failure and Tracked share no common
            // type for the conditional.
            return failure ? MaybeType<Failure, Tracked>(Coded(text, 500)) : MaybeType<Failure, Tracked>(Tracked(text));
        };
        MaybeType<Failure, Tracked> target = make(c.targetIsFailure, "old");
        MaybeType<Failure, Tracked> source = make(c.sourceIsFailure, "new");
        target = std::move(source);
        ASSERT_EQ(target.IsFailure(), c.sourceIsFailure);
        if (c.sourceIsFailure) {
            EXPECT_STREQ(GetFailureMessage(target.GetFailure()), "new");
            EXPECT_EQ(target.GetFailure().GetCode(), 500);
        } else {
            EXPECT_EQ(target.GetValue().text, "new");
        }
        target = std::move(target);  // self-assignment keeps the content
        EXPECT_EQ(target.IsFailure(), c.sourceIsFailure);
    }
}

TEST_F(MaybeTypeTest, SetValueAndSetFailureReplaceTheContent)
{
    MaybeType<Failure, Tracked> result;
    result.SetValue(Tracked("first"));
    EXPECT_EQ(result.GetValue().text, "first");
    result.SetValue(Tracked("second"));
    EXPECT_EQ(result.GetValue().text, "second");
    result.SetFailure(Coded("late", 1));
    EXPECT_STREQ(GetFailureMessage(result.GetFailure()), "late");
    Failure taken = result.TakeFailure();
    EXPECT_EQ(taken.GetCode(), 1);
}

TEST_F(MaybeTypeTest, AThrowingValueLeavesTheFailureInPlace)
{
    MaybeType<Failure, Fragile> result(Coded("kept", 409));
    const Fragile value(3);
    // The value is built before the flag goes up, so the copy made inside SetValue is the one that
    // throws.
    Fragile::failCopies = true;
    EXPECT_THROW(result.SetValue(value), std::runtime_error);
    Fragile::failCopies = false;
    ASSERT_TRUE(result.IsFailure());
    EXPECT_STREQ(GetFailureMessage(result.GetFailure()), "kept");
    EXPECT_EQ(result.GetFailure().GetCode(), 409);
    // A failure rebuilt from its message and code alone would pass the checks above, but it would
    // lack this field.
    EXPECT_NE(result.GetFailure().FindField("url"), nullptr);

    MaybeType<Failure, Fragile> source(Fragile(4));
    Fragile::failCopies = true;
    // The target holds a failure, so there is no Fragile to assign to and one must be
    // move-constructed, which throws.
    EXPECT_THROW(result = std::move(source), std::runtime_error);
    Fragile::failCopies = false;
    ASSERT_TRUE(result.IsFailure());
    EXPECT_STREQ(GetFailureMessage(result.GetFailure()), "kept");

    // The holder stays usable after two failed replacements: the same value goes in once copying
    // works again.
    result.SetValue(value);
    ASSERT_TRUE(result.HasValue());
    EXPECT_EQ(result.GetValue().value, 3);
}

TEST_F(MaybeTypeTest, CopiesWhenBothMembersCanBeCopied)
{
    // The argument's type picks the side: a string makes a failure, an int makes a value.
    MaybeType<std::string, int> failure(std::string("bad"));
    MaybeType<std::string, int> copy(failure);
    EXPECT_EQ(copy.GetFailure(), "bad");
    EXPECT_EQ(failure.GetFailure(), "bad");

    MaybeType<std::string, int> value(7);
    copy = value;
    ASSERT_TRUE(copy.HasValue());
    EXPECT_EQ(copy.GetValue(), 7);
}

TEST_F(MaybeTypeTest, AskingForTheAbsentMemberStopsTheProcess)
{
    // This style runs the test binary afresh for each death check instead of continuing in a
    // forked copy, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MaybeType<Failure, int> failed(Failure("gone"));
    MaybeType<Failure, int> held(1);
    EXPECT_DEATH((void)failed.GetValue(), "GetValue on a failure");
    EXPECT_DEATH((void)held.GetFailure(), "GetFailure on a value");
}

}  // namespace
}  // namespace Vorn

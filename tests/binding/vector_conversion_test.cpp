/*
 * Exercises conversion between std::vector and BindingProperty collections in both directions.
 * Reading goes through AssignVectorFromProperty, which takes the element type's record from the
 * caller, or through FromBindingProperty, which is given just the registry. Writing goes through
 * NativeVectorToProperty, ToBindingProperty or a BindingConverter object. Results and errors
 * travel in a BindingResult, so each test checks the status as well as the target. Strings and
 * numbers pass a null record, while Tier and Series need the one registered in the fixture.
 */
#include "binding/vector_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"

namespace Vorn {
namespace {

using Testing::Series;
using Testing::Tier;

// Gives each test its own registry with Tier and Series registered in it. GoogleTest builds a new
// fixture object per test, so a registration made in one test can't be seen in the next.
class VectorConversionTest : public testing::Test {
protected:
    void SetUp() override
    {
        tier_ = Testing::RegisterTier(registry_);
        series_ = Testing::RegisterSeries(registry_);
    }

    BindingTypeRegistry registry_;
    // Record for the enum elements. It comes from registry_, so the two are used together in the
    // same call.
    const BindingTypeRecord* tier_ = nullptr;
    const BindingTypeRecord* series_ = nullptr;
};

TEST_F(VectorConversionTest, ClearsFirstAndTakesTheCollectionsSize)
{
    BindingProperty input;
    input.Append().SetString("one");
    // The target starts longer than the input, so an old entry that survived would show as a
    // second or third element.
    std::vector<std::string> target{"old", "older", "oldest"};
    BindingResult status;
    AssignVectorFromProperty(status, target, input, "tags", nullptr, &registry_);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(target, (std::vector<std::string>{"one"}));
}

TEST_F(VectorConversionTest, AnythingButACollectionFailsAndLeavesTheVectorEmpty)
{
    BindingProperty structure;
    structure["a"].SetString("x");
    BindingProperty text;
    // The comma matters: text that looks like a list is still one string and is not split into "a"
    // and "b".
    text.SetString("a,b");
    const std::initializer_list<const BindingProperty*> inputs{&SharedEmptyProperty, &structure, &text};
    for (const BindingProperty* input : inputs) {
        // Names the kind of the current input in failure output, because the three passes share
        // the same expectations.
        SCOPED_TRACE(GetPropertyKindName(input->GetKind()));
        std::vector<std::string> target{"old"};
        BindingResult status;
        AssignVectorFromProperty(status, target, *input, "tags", nullptr, &registry_);
        EXPECT_EQ(status.GetError(),
                  "Couldn't assign value to 'tags' of type vector because the input not a collection.");
        // The vector is emptied even though the call fails, so a caller loses the old contents on
        // this error and can't fall back to them.
        EXPECT_TRUE(target.empty());
    }
}

TEST_F(VectorConversionTest, EmptyElementsKeepTheDefault)
{
    BindingProperty input;
    input.Append()["wins"].SetSigned(4);
    // Appending without setting a value leaves an empty property. It still takes up index 1, so
    // the vector gets three entries and the middle one keeps wins 0 and an empty progress instead
    // of raising an error.
    input.Append();
    input.Append()["progress"].SetString("WW");
    std::vector<Series> target;
    BindingResult status;
    AssignVectorFromProperty(status, target, input, "history", series_, &registry_);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0].wins, 4);
    EXPECT_EQ(target[1].wins, 0);
    EXPECT_EQ(target[1].progress, "");
    EXPECT_EQ(target[2].progress, "WW");
}

TEST_F(VectorConversionTest, AFailingElementStopsTheRuleAndTheVectorKeepsItsFullSize)
{
    BindingProperty input;
    input.Append().SetString("a");
    // A number is not turned into text for a string element, so the conversion fails at index 1.
    input.Append().SetUnsigned(5);
    input.Append().SetString("c");
    std::vector<std::string> target;
    BindingResult status;
    AssignVectorFromProperty(status, target, input, "tags", nullptr, &registry_);
    EXPECT_EQ(status.GetError(), "Couldn't assign value to 'tags' because the input is not a string.");
    // The size comes from the collection before the elements are read. With three inputs, "a" is
    // stored, index 1 fails and stays empty, and "c" is never stored although its slot exists.
    // After an error, the size therefore doesn't tell how many elements were read.
    EXPECT_EQ(target, (std::vector<std::string>{"a", "", ""}));
}

TEST_F(VectorConversionTest, ReadsArgumentVectorsOfNumbersAndEnums)
{
    BindingProperty ids;
    ids.Append().SetString("1");
    ids.Append().SetUnsigned(2);
    // Number elements may be text or numeric in the same collection, and the text may be
    // hexadecimal: "0x3" becomes 3.
    ids.Append().SetString("0x3");
    std::vector<uint64_t> numbers;
    BindingResult status;
    AssignVectorFromProperty(status, numbers, ids, "summonerIds", nullptr, &registry_);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(numbers, (std::vector<uint64_t>{1, 2, 3}));

    // The collection now has four elements, the first three still valid, so the error comes from
    // the last one. A negative value is refused for uint64 and does not wrap to 2^64 - 1.
    ids.Append().SetString("-1");
    AssignVectorFromProperty(status, numbers, ids, "summonerIds", nullptr, &registry_);
    EXPECT_EQ(status.GetError(), "Value -1 for 'summonerIds' of type uint64 is out of range");

    BindingProperty names;
    names.Append().SetString("GOLD");
    // Enum elements can be given by name or by number: "GOLD" gives Tier::Gold and -2 gives
    // Tier::Negative.
    names.Append().SetSigned(-2);
    std::vector<Tier> tiers;
    BindingResult enumStatus;
    AssignVectorFromProperty(enumStatus, tiers, names, "queueTypes", tier_, &registry_);
    ASSERT_TRUE(enumStatus.IsOk()) << enumStatus.GetError();
    EXPECT_EQ(tiers, (std::vector<Tier>{Tier::Gold, Tier::Negative}));
}

TEST_F(VectorConversionTest, WritesCollectionsOfEachElementKind)
{
    BindingResult strings;
    // The element type is spelled out because a braced list gives the compiler nothing to deduce
    // it from.
    NativeVectorToProperty<std::string>(strings, {"a", "b"}, nullptr, &registry_);
    ASSERT_TRUE(strings.IsOk());
    ASSERT_EQ(strings.GetValue().GetKind(), BindingPropertyKind::Collection);
    EXPECT_EQ(*strings.GetValue().At(1).GetString(), "b");

    BindingResult none;
    NativeVectorToProperty<std::string>(none, {}, nullptr, &registry_);
    EXPECT_EQ(none.GetValue().GetKind(), BindingPropertyKind::Collection) << "an empty vector is an empty collection";
    EXPECT_EQ(none.GetValue().Size(), 0u);

    BindingResult records;
    NativeVectorToProperty<Series>(records, {{1, "W"}, {2, "WW"}}, series_, &registry_);
    ASSERT_TRUE(records.IsOk()) << records.GetError();
    // Reading the second record shows that each element is written from its own entry: index 1
    // holds 2 and not the 1 of the first.
    EXPECT_EQ(records.GetValue().At(1).Find("wins").GetSigned(), 2);

    BindingResult enums;
    NativeVectorToProperty<Tier>(enums, {Tier::Iron}, tier_, &registry_);
    // Enum elements keep a kind of their own and do not turn into plain strings or numbers.
    EXPECT_EQ(enums.GetValue().At(0).GetKind(), BindingPropertyKind::Enum);
}

TEST_F(VectorConversionTest, AFailingElementFailsTheWholeCollection)
{
    BindingResult out;
    // A structure can't be written without its record. The null record makes the single element
    // fail, and that element's error becomes the result of the whole call.
    NativeVectorToProperty<Series>(out, {{1, "W"}}, nullptr, &registry_);
    ASSERT_FALSE(out.IsOk());
    EXPECT_EQ(out.GetError(), "Couldn't convert native value because it's an unregistered structure.");
}

TEST_F(VectorConversionTest, TypedEntryPointsFindTheElementRecord)
{
    const std::vector<uint64_t> ids{7, 8};
    BindingResult out;
    // Numbers need no record, so the registry may be null here.
    ToBindingProperty(out, ids, nullptr);
    ASSERT_TRUE(out.IsOk());
    ASSERT_EQ(out.GetValue().Size(), 2u);
    EXPECT_EQ(out.GetValue().At(0).GetKind(), BindingPropertyKind::Unsigned);
    EXPECT_EQ(out.GetValue().At(1).GetUnsigned(), 8u);

    const std::vector<Series> history{{3, "L"}};
    BindingResult value;
    // No record is passed, only the registry, so the element record for Series has to be found
    // from the element type.
    ToBindingProperty(value, history, &registry_);
    ASSERT_TRUE(value.IsOk()) << value.GetError();

    std::vector<Series> back;
    BindingResult status;
    // Reads the written value back, so the two directions are checked against each other: {3, "L"}
    // has to survive the round trip.
    FromBindingProperty(status, back, value.GetValue(), "<value>", &registry_);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].wins, 3);
    EXPECT_EQ(back[0].progress, "L");
}

// Calls converters directly with neither record nor registry, as strings, numbers and ready-made
// properties need neither. One BindingResult is reused for all three conversions, so each must
// replace what the previous one left.
TEST(StandaloneConverters, ConvertHostArgumentsWithoutARecord)
{
    BindingResult out;
    // An error left in the result would make the IsOk check below fail if ToProperty did not clear
    // it first.
    out.SetError("left over");

    const std::string text = "payload";
    BindingConverter<std::string>().ToProperty(out, &text, nullptr, nullptr);
    ASSERT_TRUE(out.IsOk()) << "ToProperty starts from a cleared result";
    EXPECT_EQ(*out.GetValue().GetString(), "payload");

    // The top bit is set on purpose. Widening with the sign would give 0xFFFFFFFFFFFFFFF0 instead
    // of 0xFFFFFFF0.
    const uint32_t handle = 0xFFFFFFF0u;
    BindingConverter<uint32_t>().ToProperty(out, &handle, nullptr, nullptr);
    ASSERT_EQ(out.GetValue().GetKind(), BindingPropertyKind::Unsigned);
    EXPECT_EQ(out.GetValue().GetUnsigned(), 0xFFFFFFF0u) << "zero-extended";

    std::vector<BindingProperty> arguments(2);
    arguments[0]["id"].SetSigned(1);
    arguments[1].SetString("x");
    BindingConverter<std::vector<BindingProperty>>().ToProperty(out, &arguments, nullptr, nullptr);
    ASSERT_EQ(out.GetValue().Size(), 2u);
    EXPECT_EQ(out.GetValue().At(0).Find("id").GetSigned(), 1);
    EXPECT_EQ(*out.GetValue().At(1).GetString(), "x");
    EXPECT_EQ(arguments[1].GetKind(), BindingPropertyKind::String) << "elements are copied, not moved";
}

}  // namespace
}  // namespace Vorn

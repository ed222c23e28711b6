#include "serialization/json_serialize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"

namespace Vorn {
namespace {

using Testing::Orphan;
using Testing::Record;
using Testing::Series;
using Testing::Tier;

TEST(SerializeJson, WritesAListOfIdsAsAnArrayOfNumbers)
{
    const std::vector<uint64_t> ids = {21, 0, 18446744073709551615u};
    MaybeType<Failure, std::string> text = SerializeJson(ids, nullptr, nullptr);
    ASSERT_TRUE(text.HasValue());
    EXPECT_EQ(text.GetValue(), "[21,0,18446744073709551615]");
}

TEST(SerializeJson, WritesAnEmptyListAsAnEmptyArray)
{
    MaybeType<Failure, std::string> text = SerializeJson(std::vector<uint64_t>{}, nullptr, nullptr);
    ASSERT_TRUE(text.HasValue());
    EXPECT_EQ(text.GetValue(), "[]");
}

TEST(SerializeJson, IndentsWithTheGivenNewline)
{
    MaybeType<Failure, std::string> text = SerializeJson(std::vector<uint64_t>{1, 2}, nullptr, "\r\n");
    ASSERT_TRUE(text.HasValue());
    EXPECT_EQ(text.GetValue(), "[\r\n    1,\r\n    2\r\n]");
}

TEST(SerializeJson, WritesARegisteredStructWithEnumNames)
{
    BindingTypeRegistry registry;
    Testing::RegisterTier(registry);
    Testing::RegisterSeries(registry);
    std::vector<Tier> tiers = {Tier::Gold, static_cast<Tier>(42)};
    MaybeType<Failure, std::string> enums = SerializeJson(tiers, &registry, nullptr);
    ASSERT_TRUE(enums.HasValue());
    EXPECT_EQ(enums.GetValue(), R"(["GOLD",42])");

    Series series;
    series.wins = 2;
    series.progress = "WLN";
    MaybeType<Failure, std::string> text = SerializeJson(series, &registry, nullptr);
    ASSERT_TRUE(text.HasValue());
    EXPECT_EQ(text.GetValue(), R"({"progress":"WLN","wins":2})");
}

TEST(SerializeJson, FailsNamingTheTypeWhenTheConversionFails)
{
    BindingTypeRegistry registry;  // Orphan is not registered
    MaybeType<Failure, std::string> text = SerializeJson(Orphan{}, &registry, nullptr);
    ASSERT_TRUE(text.IsFailure());
    const Failure& failure = text.GetFailure();
    EXPECT_EQ(failure.GetCode(), 0);
    EXPECT_STREQ(failure.GetMessage(),
                 "Failed to convert type Vorn::Testing::Orphan to BindingProperty for serialization");
    const FailureField* type = failure.FindField("type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->text, "Vorn::Testing::Orphan");
}

}  // namespace
}  // namespace Vorn

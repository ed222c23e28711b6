// Reading, writing and reading again gives the same value; writing a value read from canonical
// text gives that text back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"

namespace Vorn {
namespace {

constexpr StaticTypeInfo kRoundTripEnumIdentity{0x70001084};

const char* const kCanonicalTexts[] = {
    "true",
    "0",
    "-1",
    "18446744073709551615",
    "-9223372036854775808",
    "0.1",
    "-2.5e-8",
    "1e21",
    "1.7976931348623157e308",
    "5e-324",
    "\"\"",
    R"("tab\there \"quoted\" back\\slash \u0001 / \u001F")",
    "\"\xC3\xA9\xF0\x9F\x98\x80\"",
    "[]",
    "{}",
    "[null,[],{},[null]]",
    R"({"":1,"A":2,"a":{"b":[1,-2,3.5,"s",true,false,null]},"z":null})",
};

class JsonRoundTripCanonical : public ::testing::TestWithParam<const char*> {};

TEST_P(JsonRoundTripCanonical, WritesTheSameTextBack)
{
    const BindingResult read = ParseJsonText(GetParam());
    ASSERT_TRUE(read.IsOk()) << read.GetError();
    const std::string written = ToJsonText(read.GetValue(), nullptr, nullptr);
    EXPECT_EQ(written, GetParam());

    const BindingResult again = ParseJson(written);
    ASSERT_TRUE(again.IsOk()) << again.GetError();
    EXPECT_TRUE(again.GetValue() == read.GetValue());
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonRoundTripCanonical, ::testing::ValuesIn(kCanonicalTexts));

TEST(JsonRoundTrip, IndentedTextReadsBackToTheSameValue)
{
    const BindingResult read = ParseJson(R"({"b":[1,{"c":[[]]},"x\ny"],"a":{},"d":-0.5})");
    ASSERT_TRUE(read.IsOk());
    for (const char* newline : {"\n", "\r\n", "\t"}) {
        const BindingResult again = ParseJson(ToJsonText(read.GetValue(), nullptr, newline));
        ASSERT_TRUE(again.IsOk()) << again.GetError();
        EXPECT_TRUE(again.GetValue() == read.GetValue()) << newline;
    }
}

// The reader converts numbers with RapidJSON's fast default, which can land one unit in the
// last place off for a few texts (1.0000000000000003 reads as the double after 1.0000000000000002);
// these samples are not among them.
TEST(JsonRoundTrip, DoublesComeBackExactly)
{
    const double samples[] = {0.1,
                              1.0 / 3.0,
                              2.0 / 3.0,
                              123456.789e-300,
                              6.02214076e23,
                              -1.0e-7,
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(),
                              9007199254740993.0,
                              static_cast<double>(0.3f)};
    for (const double sample : samples) {
        BindingProperty value;
        value.SetDouble(sample);
        const std::string text = ToJsonText(value, nullptr, nullptr);
        const BindingResult back = ParseJson(text);
        ASSERT_TRUE(back.IsOk()) << text;
        ASSERT_EQ(back.GetValue().GetKind(), BindingPropertyKind::Float) << text;
        EXPECT_EQ(back.GetValue().GetDouble(), sample) << text;
    }
}

TEST(JsonRoundTrip, WholeDoublesStayFloats)
{
    BindingProperty value;
    value.SetDouble(5.0);
    const BindingResult back = ParseJson(ToJsonText(value, nullptr, nullptr));
    ASSERT_TRUE(back.IsOk());
    EXPECT_EQ(back.GetValue().GetKind(), BindingPropertyKind::Float);
}

TEST(JsonRoundTrip, BlobComesBackAsItsBase64Text)
{
    BindingProperty value;
    value.SetBlob(std::vector<uint8_t>{'a', 'b', 'c'});
    const BindingResult back = ParseJson(ToJsonText(value, nullptr, nullptr));
    ASSERT_TRUE(back.IsOk());
    ASSERT_NE(back.GetValue().GetString(), nullptr);
    EXPECT_EQ(*back.GetValue().GetString(), "YWJj");
}

TEST(JsonRoundTrip, EnumComesBackAsItsNameOrItsNumber)
{
    BindingTypeRegistry registry;
    registry.RegisterType(4, "Mood", kRoundTripEnumIdentity, true).AddEnumValue("Calm", 2);
    BindingProperty value;
    value["named"].SetEnum(2, &kRoundTripEnumIdentity);
    value["unnamed"].SetEnum(-9, &kRoundTripEnumIdentity);

    const BindingResult withRegistry = ParseJson(ToJsonText(value, &registry, nullptr));
    ASSERT_TRUE(withRegistry.IsOk());
    ASSERT_NE(withRegistry.GetValue().Find("named").GetString(), nullptr);
    EXPECT_EQ(*withRegistry.GetValue().Find("named").GetString(), "Calm");
    EXPECT_EQ(withRegistry.GetValue().Find("unnamed").GetSigned(), -9);

    const BindingResult withoutRegistry = ParseJson(ToJsonText(value, nullptr, nullptr));
    ASSERT_TRUE(withoutRegistry.IsOk());
    EXPECT_EQ(withoutRegistry.GetValue().Find("named").GetUnsigned(), 2u);
    EXPECT_EQ(withoutRegistry.GetValue().Find("unnamed").GetSigned(), -9);
}

TEST(JsonRoundTrip, DeepestReadableValueSurvives)
{
    std::string text;
    for (int i = 0; i < 512; ++i) text += i % 2 == 0 ? "{\"k\":" : "[";
    text += "1";
    for (int i = 511; i >= 0; --i) text += i % 2 == 0 ? "}" : "]";
    const BindingResult read = ParseJson(text);
    ASSERT_TRUE(read.IsOk()) << read.GetError();
    EXPECT_EQ(ToJsonText(read.GetValue(), nullptr, nullptr), text);
    const BindingResult again = ParseJson(ToJsonText(read.GetValue(), nullptr, "\n"));
    ASSERT_TRUE(again.IsOk()) << again.GetError();
    EXPECT_TRUE(again.GetValue() == read.GetValue());
}

}  // namespace
}  // namespace Vorn

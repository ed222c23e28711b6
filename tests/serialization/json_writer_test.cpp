#include "serialization/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "binding/static_type_info.h"
#include "serialization/json_reader.h"

namespace Vorn {
namespace {

// Identities of enum types that exist only in these tests.
constexpr StaticTypeInfo kShadeIdentity{0x70001081};
constexpr StaticTypeInfo kUnregisteredIdentity{0x70001082};

struct TextCase {
    const char* name;
    std::function<BindingProperty()> value;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonWriterCompact : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonWriterCompact, WritesTheText)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(ToJsonText(c.value(), nullptr, nullptr), c.expected);
    EXPECT_EQ(ToJsonText(c.value(), nullptr, ""), c.expected);
}

BindingProperty Of(std::function<void(BindingProperty&)> fill)
{
    BindingProperty value;
    fill(value);
    return value;
}

const TextCase kScalarCases[] = {
    {"True", [] { return Of([](auto& v) { v.SetBool(true); }); }, "true"},
    {"False", [] { return Of([](auto& v) { v.SetBool(false); }); }, "false"},
    {"Unsigned", [] { return Of([](auto& v) { v.SetUnsigned(18446744073709551615u); }); }, "18446744073709551615"},
    {"Signed", [] { return Of([](auto& v) { v.SetSigned(std::numeric_limits<int64_t>::min()); }); },
     "-9223372036854775808"},
    {"WholeDouble", [] { return Of([](auto& v) { v.SetDouble(1.0); }); }, "1.0"},
    {"TenthDouble", [] { return Of([](auto& v) { v.SetDouble(0.1); }); }, "0.1"},
    {"LargeDouble", [] { return Of([](auto& v) { v.SetDouble(1e21); }); }, "1e21"},
    {"SmallDouble", [] { return Of([](auto& v) { v.SetDouble(1.5e-7); }); }, "1.5e-7"},
    {"NegativeZeroDouble", [] { return Of([](auto& v) { v.SetDouble(-0.0); }); }, "-0.0"},
    {"WidenedFloat", [] { return Of([](auto& v) { v.SetDouble(0.1f); }); }, "0.10000000149011612"},
    {"NaNRoot", [] { return Of([](auto& v) { v.SetDouble(std::nan("")); }); }, "null"},
    {"String", [] { return Of([](auto& v) { v.SetString("text"); }); }, "\"text\""},
    {"EmptyString", [] { return Of([](auto& v) { v.SetString(""); }); }, "\"\""},
    {"Escapes", [] { return Of([](auto& v) { v.SetString("\"\\\b\f\n\r\t\x01\x1f/\x7f\xc3\xa9"); }); },
     R"("\"\\\b\f\n\r\t\u0001\u001F/)"
     "\x7f\xc3\xa9\""},
    {"Blob", [] { return Of([](auto& v) {
                      v.SetBlob(std::vector<uint8_t>{'a', 'b', 'c'});
                  }); }, "\"YWJj\""},
    {"PaddedBlob", [] { return Of([](auto& v) {
                            v.SetBlob(std::vector<uint8_t>{0xff, 0});
                        }); }, "\"/wA=\""},
    {"EmptyBlob", [] { return Of([](auto& v) { v.SetBlob(std::vector<uint8_t>{}); }); }, "\"\""},
};

INSTANTIATE_TEST_SUITE_P(Scalars, JsonWriterCompact, ::testing::ValuesIn(kScalarCases),
                         [](const auto& info) { return std::string(info.param.name); });

const TextCase kContainerCases[] = {
    {"EmptyCollection", [] { return Of([](auto& v) { v.SetCollection(); }); }, "[]"},
    {"EmptyStructure", [] { return Of([](auto& v) { v.SetStructure(); }); }, "{}"},
    {"EmptyElementIsNull",
     [] {
         return Of([](auto& v) {
             v.Append();
             v.Append().SetUnsigned(2);
         });
     },
     "[null,2]"},
    {"EmptyMemberIsNull", [] { return Of([](auto& v) { v["a"]; }); }, R"({"a":null})"},
    {"MembersInByteOrder",
     [] {
         return Of([](auto& v) {
             v["b"].SetUnsigned(1);
             v["a"].SetUnsigned(2);
             v["\xC3\xA9"].SetUnsigned(3);
             v["B"].SetUnsigned(4);
             v[""].SetUnsigned(5);
         });
     },
     "{\"\":5,\"B\":4,\"a\":2,\"b\":1,\"\xC3\xA9\":3}"},
    {"NaNMemberAndInfiniteElements",
     [] {
         return Of([](auto& v) {
             v["a"].SetDouble(std::nan(""));
             BindingProperty& list = v["b"];
             list.Append().SetDouble(std::numeric_limits<double>::infinity());
             list.Append().SetDouble(-std::numeric_limits<double>::infinity());
             list.Append().SetUnsigned(1);
             v["c"].SetDouble(2.5);
         });
     },
     R"({"a":null,"b":[null,null,1],"c":2.5})"},
    {"EscapedKey", [] { return Of([](auto& v) { v["q\"\n"].SetBool(true); }); }, R"({"q\"\n":true})"},
    {"Nested",
     [] {
         return Of([](auto& v) {
             BindingProperty& list = v["list"];
             list.Append().SetCollection();
             list.Append()["z"].SetStructure();
             v["n"].SetSigned(-1);
         });
     },
     R"({"list":[[],{"z":{}}],"n":-1})"},
};

INSTANTIATE_TEST_SUITE_P(Containers, JsonWriterCompact, ::testing::ValuesIn(kContainerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonWriter, EmptyRootIsEmptyTextInEveryForm)
{
    const BindingProperty empty;
    EXPECT_EQ(ToJsonText(empty, nullptr, nullptr), "");
    EXPECT_EQ(ToJsonText(empty, nullptr, "\n"), "");
    EXPECT_EQ(ToJsonText(empty, nullptr, "\r\n"), "");
}

TEST(JsonWriter, NonFiniteNumbersStillGiveValidJson)
{
    BindingProperty value;
    value["x"].SetDouble(std::nan(""));
    value["y"].Append().SetDouble(std::numeric_limits<double>::infinity());
    value["y"].Append().SetDouble(std::nan(""));
    for (const char* newline : {static_cast<const char*>(nullptr), "\n", "\r\n"}) {
        const std::string text = ToJsonText(value, nullptr, newline);
        const BindingResult back = ParseJson(text);
        ASSERT_TRUE(back.IsOk()) << text << " -> " << back.GetError();
        EXPECT_TRUE(back.GetValue().HasMember("x"));
        EXPECT_TRUE(back.GetValue().Find("x").IsEmpty());
        EXPECT_EQ(back.GetValue().Find("y").Size(), 2u);
    }
}

BindingProperty IndentSample()
{
    BindingProperty value;
    BindingProperty& list = value["a"];
    list.Append().SetUnsigned(1);
    list.Append().SetStructure();
    list.Append()["k"].SetString("x\ny");
    value["b"].SetCollection();
    value["c"];
    return value;
}

constexpr char kIndentedSample[] =
    "{\n"
    "    \"a\": [\n"
    "        1,\n"
    "        {},\n"
    "        {\n"
    "            \"k\": \"x\\ny\"\n"
    "        }\n"
    "    ],\n"
    "    \"b\": [],\n"
    "    \"c\": null\n"
    "}";

TEST(JsonWriterIndented, IndentsByFourSpacesPerLevel)
{
    EXPECT_EQ(ToJsonText(IndentSample(), nullptr, "\n"), kIndentedSample);
}

TEST(JsonWriterIndented, EndsEveryLineWithTheGivenNewline)
{
    const std::string text = ToJsonText(IndentSample(), nullptr, "\r\n");
    std::string expected;
    for (const char c : std::string(kIndentedSample)) {
        if (c == '\n') expected += '\r';
        expected += c;
    }
    EXPECT_EQ(text, expected);
    // The line feed inside the string stays an escape.
    EXPECT_NE(text.find("\"x\\ny\""), std::string::npos);
}

TEST(JsonWriterIndented, ScalarRootHasNoLineEnd)
{
    BindingProperty value;
    value.SetUnsigned(7);
    EXPECT_EQ(ToJsonText(value, nullptr, "\n"), "7");
}

TEST(JsonWriterIndented, EmptyNewlineIsCompact)
{
    EXPECT_EQ(ToJsonText(IndentSample(), nullptr, ""), R"({"a":[1,{},{"k":"x\ny"}],"b":[],"c":null})");
}

class JsonWriterEnums : public ::testing::Test {
protected:
    JsonWriterEnums()
    {
        registry_.RegisterType(4, "Shade", kShadeIdentity, true)
            .AddEnumValue("Red", 1)
            .AddEnumValue("Crimson", 1)
            .AddEnumValue("Dark", -3);
    }

    static BindingProperty EnumValue(int32_t value, const StaticTypeInfo* type)
    {
        BindingProperty property;
        property.SetEnum(value, type);
        return property;
    }

    BindingTypeRegistry registry_;
};

TEST_F(JsonWriterEnums, WritesTheFirstNameInNameOrder)
{
    EXPECT_EQ(ToJsonText(EnumValue(1, &kShadeIdentity), &registry_, nullptr), "\"Crimson\"");
    EXPECT_EQ(ToJsonText(EnumValue(-3, &kShadeIdentity), &registry_, nullptr), "\"Dark\"");
}

TEST_F(JsonWriterEnums, WritesTheNumberWhenNoNameIsFound)
{
    EXPECT_EQ(ToJsonText(EnumValue(7, &kShadeIdentity), &registry_, nullptr), "7");
    EXPECT_EQ(ToJsonText(EnumValue(-3, &kShadeIdentity), nullptr, nullptr), "-3");
    EXPECT_EQ(ToJsonText(EnumValue(1, &kUnregisteredIdentity), &registry_, nullptr), "1");
    EXPECT_EQ(ToJsonText(EnumValue(1, nullptr), &registry_, nullptr), "1");
}

TEST_F(JsonWriterEnums, NamesEnumsInsideContainers)
{
    BindingProperty value;
    value["s"].SetEnum(1, &kShadeIdentity);
    value["l"].Append().SetEnum(-3, &kShadeIdentity);
    EXPECT_EQ(ToJsonText(value, &registry_, nullptr), R"({"l":["Dark"],"s":"Crimson"})");
    EXPECT_EQ(ToJsonText(value, &registry_, "\n"),
              "{\n    \"l\": [\n        \"Dark\"\n    ],\n    \"s\": \"Crimson\"\n}");
}

TEST(JsonWriter, WritesValuesFarDeeperThanAnyReaderAccepts)
{
    constexpr size_t kDepth = 100000;
    BindingProperty value;
    BindingProperty* at = &value;
    for (size_t i = 0; i < kDepth; ++i) at = &at->Append();
    at->SetUnsigned(1);

    const std::string text = ToJsonText(value, nullptr, nullptr);
    EXPECT_EQ(text, std::string(kDepth, '[') + "1" + std::string(kDepth, ']'));
}

TEST(JsonWriter, WritesLongStringsWhole)
{
    BindingProperty value;
    const std::string text(100000, 'x');
    value.SetString(text);
    EXPECT_EQ(ToJsonText(value, nullptr, nullptr), "\"" + text + "\"");
}

}  // namespace
}  // namespace Vorn

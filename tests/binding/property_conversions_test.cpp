/*
 * Tests the conversions from a BindingProperty to bool, integers, float, enums and strings,
 * pinning both the value and the exact error text. Most tests are tables: small helpers build an
 * input of one kind, a Case pairs it with a value or a message, and ExpectCases runs each row
 * through FromBindingProperty with a fresh status. Other tests call the PropertyTo functions
 * directly to vary the bounds, the type name, the registry or a status that has already failed. A
 * failed status is sticky: later conversions that share it return zero or empty and keep the first
 * message.
 */
#include "binding/property_conversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>


#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "binding/binding_type_code.h"
#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"
#include "support/comma_decimal_locale.h"

namespace Vorn {
namespace {

using Testing::Tier;

BindingProperty Signed(int64_t value)
{
    BindingProperty property;
    property.SetSigned(value);
    return property;
}

BindingProperty Unsigned(uint64_t value)
{
    BindingProperty property;
    property.SetUnsigned(value);
    return property;
}

// Holds a double, though the error messages name this kind "float".
BindingProperty Float(double value)
{
    BindingProperty property;
    property.SetDouble(value);
    return property;
}

BindingProperty Text(const char* text)
{
    BindingProperty property;
    property.SetString(text);
    return property;
}

BindingProperty Bool(bool value)
{
    BindingProperty property;
    property.SetBool(value);
    return property;
}

// The type pointer says which enum the value came from. Tests pass another type, or null, to see
// whether a conversion depends on it.
BindingProperty Enum(int32_t value, const StaticTypeInfo* type = &StaticTypeId<Tier>())
{
    BindingProperty property;
    property.SetEnum(value, type);
    return property;
}

BindingProperty Blob()
{
    BindingProperty property;
    property.SetBlob(std::vector<uint8_t>{1, 2});
    return property;
}

// Appending to an empty property turns it into a collection, so no separate SetCollection call is
// needed.
BindingProperty Collection()
{
    BindingProperty property;
    property.Append().SetSigned(1);
    return property;
}

// Indexing an empty property by name turns it into a structure.
BindingProperty Structure()
{
    BindingProperty property;
    property["a"].SetSigned(1);
    return property;
}

// One conversion of a member of type T named `name`: the value it gives, or its exact message.
template <typename T>
struct Case {
    const char* label;
    BindingProperty input;
    // Not read when error is set; Fails fills it with T{}.
    T expected;
    const char* error = nullptr;  // null: the conversion succeeds
};

// Builds a row that must fail, so that a table does not have to spell out an expected value that
// nobody compares.
template <typename T>
Case<T> Fails(const char* label, BindingProperty input, const char* error)
{
    return Case<T>{label, std::move(input), T{}, error};
}

// Runs each row on its own. A row that should succeed but fails ends the whole table, because
// ASSERT returns from this function, while a wrong value or message is recorded and the next row
// still runs.
template <typename T>
void ExpectCases(const std::vector<Case<T>>& cases, const char* name, const BindingTypeRegistry* registry)
{
    for (const Case<T>& c : cases) {
        // Adds the row's label to each failure reported below, since all rows share the same
        // source lines.
        SCOPED_TRACE(c.label);
        // Must be new for each row: a status that failed in one row would make the conversions
        // after it do nothing.
        BindingResult status;
        T target{};
        FromBindingProperty<T>(status, target, c.input, name, registry);
        if (c.error == nullptr) {
            ASSERT_TRUE(status.IsOk()) << status.GetError();
            // EXPECT_DOUBLE_EQ allows four steps between doubles. Neighbouring floats are far more
            // than four double steps apart, so for T = float this still asks for the same float.
            if constexpr (std::is_floating_point_v<T>) {
                EXPECT_DOUBLE_EQ(target, c.expected);
            } else {
                EXPECT_EQ(target, c.expected);
            }
        } else {
            ASSERT_FALSE(status.IsOk());
            EXPECT_EQ(status.GetError(), c.error);
        }
    }
}

// Gives each test its own registry with Tier registered, so a test may add further types without
// affecting the others.
class PropertyConversionsTest : public testing::Test {
protected:
    void SetUp() override { tier_ = Testing::RegisterTier(registry_); }

    BindingTypeRegistry registry_;
    // The record RegisterTier returned for Tier, for calls that take a record instead of a
    // registry.
    const BindingTypeRecord* tier_ = nullptr;
};

// The texts "1" and "0" are accepted while the numbers 1 and 0 are refused, whatever numeric kind
// holds them. Texts are compared whole: a leading blank makes " 1" fail here, although the integer
// conversions skip it.
TEST_F(PropertyConversionsTest, BoolAcceptsOnlyBoolsAndFourExactTexts)
{
    ExpectCases<bool>(
        {
            {"bool true", Bool(true), true},
            {"bool false", Bool(false), false},
            {"text 1", Text("1"), true},
            {"text true", Text("true"), true},
            {"text 0", Text("0"), false},
            {"text false", Text("false"), false},
            Fails<bool>("upper case", Text("TRUE"),
                        "Value TRUE for 'active' of type bool is in an incorrect format. Options are \"true\", "
                        "\"false\", \"1\", \"0\"."),
            Fails<bool>("yes", Text("yes"),
                        "Value yes for 'active' of type bool is in an incorrect format. Options are \"true\", "
                        "\"false\", \"1\", \"0\"."),
            Fails<bool>("blank before 1", Text(" 1"),
                        "Value  1 for 'active' of type bool is in an incorrect format. Options are \"true\", "
                        "\"false\", \"1\", \"0\"."),
            Fails<bool>("empty", BindingProperty(), "A value for 'active' is required."),
            Fails<bool>("unsigned number", Unsigned(1),
                        "Couldn't assign value to 'active' of type bool because the input is of an invalid type "
                        "unsigned."),
            Fails<bool>("signed number", Signed(0),
                        "Couldn't assign value to 'active' of type bool because the input is of an invalid type "
                        "signed."),
            Fails<bool>("float", Float(1.0),
                        "Couldn't assign value to 'active' of type bool because the input is of an invalid type "
                        "float."),
            Fails<bool>("enum", Enum(1),
                        "Couldn't assign value to 'active' of type bool because the input is of an invalid type "
                        "enum."),
            Fails<bool>("structure", Structure(),
                        "Couldn't assign value to 'active' of type bool because the input is of an invalid type "
                        "structure."),
        },
        "active", &registry_);
}

// A float is checked against the range before its fraction is cut off: 2147483647.5 is refused,
// although cutting it would give the valid 2147483647. Inside the range the fraction is dropped
// toward zero, so -2.9 gives -2 and not -3. Messages print a float with six significant digits,
// which is why 2147483647.5 appears as 2.14748e+09. NaN and infinity count as out of range, not as
// a wrong format.
TEST_F(PropertyConversionsTest, Int32HoldsItsRangeForEveryInputKind)
{
    ExpectCases<int32_t>(
        {
            {"largest", Signed(2147483647), 2147483647},
            {"lowest", Signed(-2147483648LL), std::numeric_limits<int32_t>::min()},
            Fails<int32_t>("one above", Signed(2147483648LL),
                           "Value 2147483648 for 'count' of type int32 is out of range"),
            Fails<int32_t>("one below", Signed(-2147483649LL),
                           "Value -2147483649 for 'count' of type int32 is out of range"),
            {"unsigned in range", Unsigned(7), 7},
            Fails<int32_t>("unsigned one above", Unsigned(2147483648ULL),
                           "Value 2147483648 for 'count' of type int32 is out of range"),
            {"float truncated toward zero", Float(-2.9), -2},
            {"float at the maximum", Float(2147483647.0), 2147483647},
            Fails<int32_t>("float just above", Float(2147483647.5),
                           "Value 2.14748e+09 for 'count' of type int32 is out of range"),
            Fails<int32_t>("NaN", Float(std::nan("")), "Value nan for 'count' of type int32 is out of range"),
            Fails<int32_t>("infinity", Float(HUGE_VAL), "Value inf for 'count' of type int32 is out of range"),
            Fails<int32_t>("text one above", Text("2147483648"),
                           "Value 2147483648 for 'count' of type int32 is out of range"),
            {"enum value", Enum(-2), -2},
            Fails<int32_t>("bool", Bool(true),
                           "Couldn't assign value to 'count' of type int32 because the input is of an invalid type "
                           "bool."),
            Fails<int32_t>("blob", Blob(),
                           "Couldn't assign value to 'count' of type int32 because the input is of an invalid type "
                           "blob."),
            Fails<int32_t>("collection", Collection(),
                           "Couldn't assign value to 'count' of type int32 because the input is of an invalid type "
                           "collection."),
            Fails<int32_t>("empty", BindingProperty(), "A value for 'count' is required."),
        },
        "count", &registry_);
}

// Base zero lets the prefix choose the base: "0x1F" is 16 + 15 = 31, and "010" is octal, so 8 and
// not 10. Blanks before the number are skipped, but anything left after it is a format error, so
// "12 " fails where " 12" passes. An empty text gives 0, while a text of blanks alone is refused.
TEST_F(PropertyConversionsTest, SignedTextsAreReadInBaseZeroAndWholly)
{
    ExpectCases<int32_t>(
        {
            {"hexadecimal", Text("0x1F"), 31},
            {"octal", Text("010"), 8},
            {"leading blank", Text(" 12"), 12},
            {"plus sign", Text("+5"), 5},
            {"negative hexadecimal", Text("-0x10"), -16},
            {"empty text reads as zero", Text(""), 0},
            Fails<int32_t>("trailing blank", Text("12 "),
                           "Value 12  for 'count' of type int32 is in an incorrect format"),
            Fails<int32_t>("blanks only", Text("   "),
                           "Value     for 'count' of type int32 is in an incorrect format"),
            Fails<int32_t>("letters", Text("abc"), "Value abc for 'count' of type int32 is in an incorrect format"),
            Fails<int32_t>("decimal point", Text("1.5"),
                           "Value 1.5 for 'count' of type int32 is in an incorrect format"),
        },
        "count", &registry_);
}

// The largest int64, 2^63 - 1, has no exact double and rounds up to 2^63. Comparing a double with
// "not above the maximum" would therefore let 2^63 through, and casting it to int64 is undefined;
// the upper bound has to exclude 2^63 itself. The lower bound -2^63 is an exact double and is
// accepted. The next double below it is 2048 further down, which is the refused row.
TEST_F(PropertyConversionsTest, Int64TakesTheFullRangeAndRefusesTwoToThe63)
{
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    ExpectCases<int64_t>(
        {
            {"lowest", Signed(kMin), kMin},
            {"largest unsigned that fits", Unsigned(9223372036854775807ULL), kMax},
            Fails<int64_t>("unsigned 2^63", Unsigned(9223372036854775808ULL),
                           "Value 9223372036854775808 for 'big' of type int64 is out of range"),
            Fails<int64_t>("float 2^63", Float(9223372036854775808.0),
                           "Value 9.22337e+18 for 'big' of type int64 is out of range"),
            {"float -2^63", Float(-9223372036854775808.0), kMin},
            Fails<int64_t>("float below -2^63", Float(-9223372036854777856.0),
                           "Value -9.22337e+18 for 'big' of type int64 is out of range"),
            {"lowest text", Text("-9223372036854775808"), kMin},
            Fails<int64_t>("text past the range", Text("9223372036854775808"),
                           "Value 9223372036854775808 for 'big' of type int64 is out of range"),
        },
        "big", &registry_);
}

// The sign is tested before the fraction is dropped: -0.5 is refused, although cutting it would
// give 0. A negative enum value is refused as well instead of wrapping to a large unsigned number.
TEST_F(PropertyConversionsTest, UInt32RefusesNegativesAndValuesPastItsMaximum)
{
    ExpectCases<uint32_t>(
        {
            {"largest", Unsigned(4294967295ULL), 4294967295u},
            Fails<uint32_t>("one above", Unsigned(4294967296ULL),
                            "Value 4294967296 for 'small' of type uint32 is out of range"),
            {"signed in range", Signed(5), 5u},
            Fails<uint32_t>("negative signed", Signed(-1), "Value -1 for 'small' of type uint32 is out of range"),
            {"float at the maximum", Float(4294967295.0), 4294967295u},
            Fails<uint32_t>("negative float", Float(-0.5), "Value -0.5 for 'small' of type uint32 is out of range"),
            Fails<uint32_t>("negative enum", Enum(-2), "Value -2 for 'small' of type uint32 is out of range"),
            {"enum", Enum(4), 4u},
            Fails<uint32_t>("text one above", Text("4294967296"),
                            "Value 4294967296 for 'small' of type uint32 is out of range"),
            Fails<uint32_t>("structure", Structure(),
                            "Couldn't assign value to 'small' of type uint32 because the input is of an invalid type "
                            "structure."),
        },
        "small", &registry_);
}

// The C library's unsigned parsers accept a minus sign and wrap, so "-1" would turn into 2^64 - 1.
// The conversion has to look for the sign itself, past leading blanks and tabs, and it refuses
// even "-0". The format is judged first: "-x" holds no number and is reported as badly formatted,
// not as out of range.
TEST_F(PropertyConversionsTest, UnsignedTextsWithAMinusSignAreOutOfRange)
{
    ExpectCases<uint64_t>(
        {
            Fails<uint64_t>("minus one", Text("-1"), "Value -1 for 'huge' of type uint64 is out of range"),
            Fails<uint64_t>("blank before the sign", Text(" -1"),
                            "Value  -1 for 'huge' of type uint64 is out of range"),
            Fails<uint64_t>("tab before the sign", Text("\t-5"), "Value \t-5 for 'huge' of type uint64 is out of range"),
            Fails<uint64_t>("minus zero", Text("-0"), "Value -0 for 'huge' of type uint64 is out of range"),
            Fails<uint64_t>("not a number after the sign", Text("-x"),
                            "Value -x for 'huge' of type uint64 is in an incorrect format"),
            {"plus sign", Text("+9"), 9u},
            {"hexadecimal maximum", Text("0xFFFFFFFFFFFFFFFF"), std::numeric_limits<uint64_t>::max()},
            {"decimal maximum", Text("18446744073709551615"), std::numeric_limits<uint64_t>::max()},
            Fails<uint64_t>("past the maximum", Text("18446744073709551616"),
                            "Value 18446744073709551616 for 'huge' of type uint64 is out of range"),
            {"empty text", Text(""), 0u},
        },
        "huge", &registry_);
}

// Doubles just below 2^64 are 2048 apart, so 18446744073709549568 is the largest one that fits.
// The maximum of uint64 rounds up to 2^64 as a double, so the upper bound must exclude that value.
// The same maximum held as an unsigned number takes no detour through a double and passes
// unchanged.
TEST_F(PropertyConversionsTest, UInt64FromFloatsStopsBelowTwoToThe64)
{
    ExpectCases<uint64_t>(
        {
            {"largest double below 2^64", Float(18446744073709549568.0), 18446744073709549568ULL},
            Fails<uint64_t>("2^64", Float(18446744073709551616.0),
                            "Value 1.84467e+19 for 'huge' of type uint64 is out of range"),
            Fails<uint64_t>("NaN", Float(std::nan("")), "Value nan for 'huge' of type uint64 is out of range"),
            Fails<uint64_t>("minus infinity", Float(-HUGE_VAL),
                            "Value -inf for 'huge' of type uint64 is out of range"),
            {"largest unsigned", Unsigned(std::numeric_limits<uint64_t>::max()), std::numeric_limits<uint64_t>::max()},
        },
        "huge", &registry_);
}

// The limits are FLT_MAX written as a double, so both ends of the range are included. The texts
// "nan" and "inf" parse as numbers and are then refused by the range, not by the format. "1e-400"
// is too small even for a double and counts as out of range instead of becoming 0. A failing text
// is quoted as it was given, "1e39", while a float input is printed afresh, as "1e+40".
TEST_F(PropertyConversionsTest, FloatHoldsTheFloatRangeAndRefusesNaNAndInfinities)
{
    ExpectCases<float>(
        {
            {"float maximum", Float(3.4028234663852886e38), FLT_MAX},
            {"float lowest", Float(-3.4028234663852886e38), -FLT_MAX},
            Fails<float>("1e40", Float(1e40), "Value 1e+40 for 'ratio' of type float is out of range"),
            Fails<float>("NaN", Float(std::nan("")), "Value nan for 'ratio' of type float is out of range"),
            Fails<float>("minus infinity", Float(-HUGE_VAL), "Value -inf for 'ratio' of type float is out of range"),
            {"signed", Signed(-5), -5.0f},
            {"unsigned", Unsigned(7), 7.0f},
            {"enum", Enum(3), 3.0f},
            {"text", Text("1.5"), 1.5f},
            {"exponent text", Text(" 2.5e2"), 250.0f},
            {"empty text", Text(""), 0.0f},
            Fails<float>("text nan", Text("nan"), "Value nan for 'ratio' of type float is out of range"),
            Fails<float>("text inf", Text("inf"), "Value inf for 'ratio' of type float is out of range"),
            Fails<float>("text past the float range", Text("1e39"),
                         "Value 1e39 for 'ratio' of type float is out of range"),
            Fails<float>("text underflow", Text("1e-400"), "Value 1e-400 for 'ratio' of type float is out of range"),
            Fails<float>("text with a trailing letter", Text("1.5x"),
                         "Value 1.5x for 'ratio' of type float is in an incorrect format"),
            Fails<float>("bool", Bool(false),
                         "Couldn't assign value to 'ratio' of type float because the input is of an invalid type "
                         "bool."),
            Fails<float>("empty", BindingProperty(), "A value for 'ratio' is required."),
        },
        "ratio", &registry_);
}

// Uses a bool as input because each numeric type refuses it, which yields a message that contains
// the type's name. The registry is null: the numeric conversions get this far without one.
template <typename T>
std::string InvalidTypeMessage()
{
    BindingResult status;
    T target{};
    FromBindingProperty(status, target, Bool(true), "x", nullptr);
    return status.GetError();
}

// Ties the type names written in the conversion messages to GetTypeCodeName, so that changing a
// name in one place but not the other fails here.
TEST_F(PropertyConversionsTest, TypeNamesInMessagesAreTheRegistryCodeNames)
{
    const auto expected = [](BindingTypeCode code) {
        return std::string("Couldn't assign value to 'x' of type ") + GetTypeCodeName(code) +
               " because the input is of an invalid type bool.";
    };
    EXPECT_EQ(InvalidTypeMessage<int32_t>(), expected(BindingTypeCode::Int32));
    EXPECT_EQ(InvalidTypeMessage<uint32_t>(), expected(BindingTypeCode::UInt32));
    EXPECT_EQ(InvalidTypeMessage<int64_t>(), expected(BindingTypeCode::Int64));
    EXPECT_EQ(InvalidTypeMessage<uint64_t>(), expected(BindingTypeCode::UInt64));
    EXPECT_EQ(InvalidTypeMessage<float>(), expected(BindingTypeCode::Float));
}

// Names must match in letter case; a text that is no name is then read as an integer, so "0x4"
// gives Platinum. Each integer has to equal a registered enumerator: 2 lies between valid values
// and still fails. 4294967297 is 2^32 + 1, whose low 32 bits are 1, the value of Iron, so the
// check must come before any narrowing to int32. An enum input counts by its value whatever its
// type, while a float is refused even when it is whole. Messages give the registered name,
// TestTier.
TEST_F(PropertyConversionsTest, EnumAcceptsExactNamesAndEnumeratorValues)
{
    ExpectCases<Tier>(
        {
            {"exact name", Text("GOLD"), Tier::Gold},
            Fails<Tier>("name in other letter case", Text("gold"),
                        "gold is not a valid TestTier enumeration value for 'tier'."),
            {"digits of a value", Text("3"), Tier::Gold},
            {"hexadecimal text of a value", Text("0x4"), Tier::Platinum},
            Fails<Tier>("digits of no value", Text("2"), "2 is not a valid TestTier enumeration value for 'tier'."),
            Fails<Tier>("text past int32", Text("4294967297"),
                        "4294967297 is not a valid TestTier enumeration value for 'tier'."),
            {"unsigned value", Unsigned(3), Tier::Gold},
            {"negative value", Signed(-2), Tier::Negative},
            Fails<Tier>("signed of no value", Signed(2), "2 is not a valid TestTier enumeration value for 'tier'."),
            Fails<Tier>("2^32 + 1 is not truncated to 1", Unsigned(4294967297ULL),
                        "4294967297 is not a valid TestTier enumeration value for 'tier'."),
            Fails<Tier>("signed 2^32 + 1", Signed(4294967297LL),
                        "4294967297 is not a valid TestTier enumeration value for 'tier'."),
            {"enum value of another type", Enum(1, &StaticTypeId<bool>()), Tier::Iron},
            Fails<Tier>("enum of no value", Enum(7), "7 is not a valid TestTier enumeration value for 'tier'."),
            Fails<Tier>("float", Float(3.0),
                        "Couldn't assign value to 'tier' of enum type because the input is of an invalid type "
                        "float."),
            Fails<Tier>("bool", Bool(true),
                        "Couldn't assign value to 'tier' of enum type because the input is of an invalid type bool."),
            Fails<Tier>("blob", Blob(),
                        "Couldn't assign value to 'tier' of enum type because the input is of an invalid type blob."),
            Fails<Tier>("empty", BindingProperty(), "A value for 'tier' is required."),
        },
        "tier", &registry_);
}

// Covers both ways to lack a record: a null record passed straight to PropertyToEnum, and a
// registry without Tier passed to FromBindingProperty. Both must end in the same message.
TEST_F(PropertyConversionsTest, EnumOfAnUnregisteredTypeFailsWithoutARecord)
{
    BindingResult status;
    EXPECT_EQ(PropertyToEnum(status, Text("GOLD"), "tier", nullptr), 0);
    ASSERT_FALSE(status.IsOk());
    EXPECT_EQ(status.GetError(), "Couldn't assign value to 'tier' of enum type because the enum type is unregistered.");

    BindingTypeRegistry empty;
    BindingResult member;
    Tier target = Tier::Iron;
    FromBindingProperty(member, target, Unsigned(3), "tier", &empty);
    ASSERT_FALSE(member.IsOk());
    EXPECT_EQ(member.GetError(),
              "Couldn't assign value to 'tier' of enum type because the enum type is unregistered.");
}

// An enum value becomes a string through its own type's record, so the property's type pointer,
// the registry and a name for the value are all needed. If one is missing, the message shows the
// number. Numbers and bools are not turned into text.
TEST_F(PropertyConversionsTest, StringTakesTextsAndEnumeratorNames)
{
    BindingTypeRegistry unregistered;
    const struct {
        const char* label;
        BindingProperty input;
        // Set for each row, so that the same enum value can be tried with its type registered,
        // with its type unknown, and with no registry at all.
        const BindingTypeRegistry* registry;
        const char* expected;
        const char* error;
    } cases[] = {
        {"text", Text("Gold league"), &registry_, "Gold league", nullptr},
        {"empty text", Text(""), &registry_, "", nullptr},
        {"enum value by name", Enum(3), &registry_, "GOLD", nullptr},
        {"enum value without a name", Enum(2), &registry_, nullptr, "2 is not a valid enumeration value for 'title'."},
        {"enum of an unregistered type", Enum(3), &unregistered, nullptr,
         "3 is not a valid enumeration value for 'title'."},
        {"enum without a registry", Enum(-2), nullptr, nullptr, "-2 is not a valid enumeration value for 'title'."},
        {"enum without a type", Enum(3, nullptr), &registry_, nullptr,
         "3 is not a valid enumeration value for 'title'."},
        {"number", Unsigned(5), &registry_, nullptr,
         "Couldn't assign value to 'title' because the input is not a string."},
        {"bool", Bool(true), &registry_, nullptr,
         "Couldn't assign value to 'title' because the input is not a string."},
        {"collection", Collection(), &registry_, nullptr,
         "Couldn't assign value to 'title' because the input is not a string."},
        {"empty", BindingProperty(), &registry_, nullptr, "A value for 'title' is required."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BindingResult status;
        const std::string text = PropertyToString(status, c.input, "title", c.registry);
        if (c.error == nullptr) {
            ASSERT_TRUE(status.IsOk()) << status.GetError();
            // Read on this path alone: rows that fail hold null in expected, and comparing a
            // std::string with a null character pointer is undefined.
            EXPECT_EQ(text, c.expected);
        } else {
            ASSERT_FALSE(status.IsOk());
            EXPECT_EQ(status.GetError(), c.error);
            EXPECT_EQ(text, "");
        }
    }
}

// "B" is added before "A" with the same value 1, and "A" is the result: the choice follows the
// order of the names, not the order of registration.
TEST_F(PropertyConversionsTest, StringOfAnEnumValueSharedByTwoNamesIsTheFirstByName)
{
    registry_.RegisterType(4, "Shared", StaticTypeInfo(0x71000101), true).AddEnumValue("B", 1).AddEnumValue("A", 1);
    // This is a different object from the temporary given to RegisterType, with the same id. The
    // type is still found, so the lookup goes by id and not by address.
    static constexpr StaticTypeInfo kShared(0x71000101);
    BindingResult status;
    EXPECT_EQ(PropertyToString(status, Enum(1, &kShared), "title", &registry_), "A");
}

// Each block starts from a status that already holds "earlier" and gives an input that would
// otherwise convert to something other than zero or empty. The zero result can then come from
// nothing but the failed status.
TEST_F(PropertyConversionsTest, AFailedStatusReturnsZeroAndKeepsItsMessage)
{
    const auto failed = [] {
        BindingResult status;
        status.SetError("earlier");
        return status;
    };
    {
        BindingResult status = failed();
        EXPECT_FALSE(PropertyToBool(status, Bool(true), "x"));
        EXPECT_EQ(status.GetError(), "earlier");
    }
    {
        BindingResult status = failed();
        EXPECT_EQ(PropertyToSigned(status, Signed(5), "x", -10, 10, "int32"), 0);
        // This text would fail by itself, so it shows that a second error does not replace the
        // first message.
        EXPECT_EQ(PropertyToSigned(status, Text("oops"), "x", -10, 10, "int32"), 0);
        EXPECT_EQ(status.GetError(), "earlier");
    }
    {
        BindingResult status = failed();
        EXPECT_EQ(PropertyToUnsigned(status, Unsigned(5), "x", 10, "uint64"), 0u);
        EXPECT_EQ(status.GetError(), "earlier");
    }
    {
        BindingResult status = failed();
        // 2.5 lies within the bounds, so the 0.0 is not the result of a range failure.
        EXPECT_EQ(PropertyToFloat(status, Float(2.5), "x", -10, 10, "float"), 0.0);
        EXPECT_EQ(status.GetError(), "earlier");
    }
    {
        BindingResult status = failed();
        EXPECT_EQ(PropertyToEnum(status, Text("GOLD"), "x", tier_), 0);
        EXPECT_EQ(status.GetError(), "earlier");
    }
    {
        BindingResult status = failed();
        EXPECT_EQ(PropertyToString(status, Text("abc"), "x", &registry_), "");
        EXPECT_EQ(status.GetError(), "earlier");
    }
    {
        BindingResult status = failed();
        // The starting text tells a member left untouched apart from one overwritten with an empty
        // string.
        std::string member = "kept";
        FromBindingProperty(status, member, Text("abc"), "x", &registry_);
        EXPECT_EQ(member, "kept") << "a member is left alone once the status has failed";
    }
}

// The bounds and the name in the message come from the caller's arguments, not from a C++ type: -7
// fits -10 to 10, and 11 fails as type "tiny".
TEST_F(PropertyConversionsTest, DirectCallsTakeTheirOwnBoundsAndTypeName)
{
    BindingResult status;
    EXPECT_EQ(PropertyToSigned(status, Text("-7"), "level", -10, 10, "tiny"), -7);
    EXPECT_TRUE(status.IsOk());
    EXPECT_EQ(PropertyToSigned(status, Signed(11), "level", -10, 10, "tiny"), 0);
    EXPECT_EQ(status.GetError(), "Value 11 for 'level' of type tiny is out of range");

    // A new status is needed because the previous call failed; reusing that one would give zero
    // and the old message.
    BindingResult unsignedStatus;
    EXPECT_EQ(PropertyToUnsigned(unsignedStatus, Text("12"), "level", 10, "tiny"), 0u);
    EXPECT_EQ(unsignedStatus.GetError(), "Value 12 for 'level' of type tiny is out of range");

    BindingResult floatStatus;
    // The 0.0 returned on failure lies outside the requested range of 0.5 to 1.0, so a caller has
    // to check the status and not the value.
    EXPECT_EQ(PropertyToFloat(floatStatus, Float(0.25), "level", 0.5, 1.0, "unit"), 0.0);
    EXPECT_EQ(floatStatus.GetError(), "Value 0.25 for 'level' of type unit is out of range");
}

using NumberTextLocaleTest = CommaDecimalLocaleTest;

// Under such a locale the C library's strtod stops at the point in "1.5" and reads "1,5" as one
// and a half. The conversion must do the opposite, so that the same text means the same number
// whatever locale the process has set.
TEST_F(NumberTextLocaleTest, ReadsThePointAsDecimalSeparatorUnderACommaLocale)
{
    // The test needs a comma-decimal locale installed on the machine; without one it is skipped
    // instead of passing without having tested anything.
    if (!IsReady()) {
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    BindingResult status;
    EXPECT_DOUBLE_EQ(PropertyToFloat(status, Text("1.5"), "ratio", -10.0, 10.0, "float"), 1.5);
    EXPECT_TRUE(status.IsOk()) << status.GetError();
    // The status is still good after the first call, so it can be used again, and the format error
    // is this call's own.
    EXPECT_EQ(PropertyToFloat(status, Text("1,5"), "ratio", -10.0, 10.0, "float"), 0.0);
    EXPECT_EQ(status.GetError(), "Value 1,5 for 'ratio' of type float is in an incorrect format");
}

}  // namespace
}  // namespace Vorn

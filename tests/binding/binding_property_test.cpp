/*
 * Checks a variant-like value that holds one of ten kinds, from empty and scalars to collections
 * and structures, along with its member keys and the shared empty objects that failed lookups
 * return. Values are filled through setters, Append and the index operators, then read back
 * through typed getters, conversions and lookups. Storage is observed from outside: comparing
 * addresses shows whether something was moved, copied or shared, and the arena's reference counts
 * show whether texts are held once and released. A helper builds one sample per kind, and several
 * tests loop over it so that a rule is checked against every kind at once.
 */
#include "binding/binding_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/property_arena.h"
#include "support/member_keys.h"

namespace Vorn {
namespace {

using Kind = BindingPropertyKind;

using Testing::KeysOf;

// One value of every kind.
struct KindSample {
    // Must equal the name GetPropertyKindName gives for the value's kind, because one test
    // compares the two. Elsewhere it only tells which sample failed.
    const char* label;
    BindingProperty value;
};

// A sample's position equals the numeric code of its kind: 0 is empty, 5 is string, 9 is
// structure. The size test pairs its expected values with these samples by position, so a new kind
// has to be added at the matching place in both.
std::vector<KindSample> OneOfEachKind()
{
    // Sample 0 is never assigned below, so its default-constructed value serves as the empty kind.
    std::vector<KindSample> samples(10);
    const char* labels[] = {"empty",  "bool", "signed", "unsigned",   "float",
                            "string", "blob", "enum",   "collection", "structure"};
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i].label = labels[i];
    }
    samples[1].value.SetBool(true);
    samples[2].value.SetSigned(-2);
    samples[3].value.SetUnsigned(3);
    samples[4].value.SetDouble(4.5);
    samples[5].value.SetString("five");
    samples[6].value.SetBlob(std::vector<uint8_t>{6, 6});
    samples[7].value.SetEnum(7, &StaticTypeId<int32_t>());
    // No SetCollection or SetStructure is needed here: Append turns an empty value into a
    // collection, and indexing by name turns one into a structure.
    samples[8].value.Append().SetSigned(8);
    samples[9].value["nine"].SetSigned(9);
    return samples;
}

TEST(BindingPropertyKindName, NamesEveryKindAndNothingElse)
{
    // The codes 10 and 255 lie past the last kind and must give an empty text. A null pointer
    // would fail, since EXPECT_STREQ tells null apart from "".
    const struct {
        uint8_t code;
        const char* name;
    } cases[] = {{0, "empty"}, {1, "bool"}, {2, "signed"},     {3, "unsigned"},  {4, "float"}, {5, "string"},
                 {6, "blob"},  {7, "enum"}, {8, "collection"}, {9, "structure"}, {10, ""},     {255, ""}};
    for (const auto& c : cases) {
        // The cast to int makes a failure print the code as a number; a uint8_t would be streamed
        // as a character.
        EXPECT_STREQ(GetPropertyKindName(static_cast<Kind>(c.code)), c.name) << int(c.code);
    }
}

TEST(BindingPropertyKindName, MatchesTheKindOfEachSetter)
{
    for (const KindSample& sample : OneOfEachKind()) {
        EXPECT_STREQ(GetPropertyKindName(sample.value.GetKind()), sample.label);
    }
}

TEST(BindingPropertyConstruction, DefaultIsAnEmptyRootWithoutArena)
{
    const BindingProperty value;
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(value.GetKind(), Kind::Empty);
    // Owning an arena means being a root value, not having storage already: OwnsArena is true
    // while no arena has been created. Elements inside a collection report false, as the growth
    // test checks.
    EXPECT_TRUE(value.OwnsArena());
    EXPECT_EQ(value.GetArenaIfCreated(), nullptr);
    EXPECT_EQ(value.Size(), 0u);
}

TEST(BindingPropertyConstruction, ScalarsAndEmptyTextsNeedNoArena)
{
    BindingProperty value;
    value.SetBool(true);
    value.SetSigned(-1);
    value.SetUnsigned(1);
    value.SetDouble(1.5);
    // Empty text is covered in each form it can arrive in: a literal, a null pointer, an empty
    // std::string and the hashed setter. Each must leave the value a string whose GetString is
    // non-null and points to empty text, which differs from an empty value, where GetString
    // returns null.
    value.SetString("");
    EXPECT_EQ(value.GetKind(), Kind::String);
    value.SetString(static_cast<const char*>(nullptr));
    value.SetString(std::string());
    value.SetStringHashed(std::string());
    EXPECT_EQ(value.GetKind(), Kind::String);
    EXPECT_EQ(*value.GetString(), "");
    EXPECT_EQ(value.GetArenaIfCreated(), nullptr);
}

TEST(BindingPropertyConstruction, StorageKindsCreateTheArenaOnce)
{
    BindingProperty value;
    value.SetString("x");
    // The pointer is taken after the first text that needs storage. The later changes of kind must
    // all go on using this arena, and so must the value after Reset.
    PropertyArena* const arena = value.GetArenaIfCreated();
    ASSERT_NE(arena, nullptr);
    value.SetBlob(std::vector<uint8_t>{1});
    value.SetEnum(1, nullptr);
    value.SetCollection();
    value.SetStructure();
    value.Reset();
    EXPECT_EQ(value.GetArenaIfCreated(), arena) << "resetting keeps the arena";
}

TEST(BindingPropertySetters, BlobsAreMovedOrCopiedIn)
{
    std::vector<uint8_t> bytes(100, 0xAB);
    // The address is remembered before the move. Finding the same address in the value afterwards
    // proves that the heap block was handed over and the 100 bytes were not copied.
    const uint8_t* const buffer = bytes.data();
    BindingProperty value;
    value.SetBlob(std::move(bytes));
    EXPECT_TRUE(bytes.empty()) << "the source vector is left empty";
    EXPECT_EQ(value.GetBlob().data(), buffer);

    const std::vector<uint8_t> kept = {1, 2, 3};
    value.SetBlob(kept);
    EXPECT_EQ(value.GetBlob(), kept);
    EXPECT_NE(value.GetBlob().data(), kept.data());

    const uint8_t raw[] = {9, 8};
    value.SetBlob(raw, sizeof raw);
    EXPECT_EQ(value.GetBlob(), (std::vector<uint8_t>{9, 8}));
    // Null with length zero is accepted and gives a blob of size 0, not an empty value.
    value.SetBlob(nullptr, 0);
    EXPECT_EQ(value.GetKind(), Kind::Blob);
    EXPECT_EQ(value.Size(), 0u);
}

TEST(BindingPropertySetters, EnumKeepsValueAndType)
{
    BindingProperty value;
    // The type is a tag stored next to the number and does not convert it: -4 stays -4 although
    // the type is an unsigned one.
    value.SetEnum(BindingEnumValue{-4, &StaticTypeId<uint64_t>()});
    EXPECT_EQ(value.GetKind(), Kind::Enum);
    EXPECT_EQ(value.GetEnum().value, -4);
    EXPECT_EQ(value.GetEnum().type, &StaticTypeId<uint64_t>());
    EXPECT_EQ(value.GetInt64(99), 99) << "an enum is no integer for the 64-bit reads";
}

TEST(BindingPropertySize, FollowsTheKind)
{
    // Listed in the order of OneOfEachKind. Empty counts 0, scalars and enums count 1, "five" has
    // 4 bytes, the blob has 2, and the last two count their single element or member.
    const size_t expected[] = {0, 1, 1, 1, 1, 4, 2, 1, 1, 1};
    std::vector<KindSample> samples = OneOfEachKind();
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].value.Size(), expected[i]) << samples[i].label;
    }
    BindingProperty text;
    // The accented letter takes two bytes in UTF-8, so the size is 1 + 2 + 3 = 6 for five visible
    // characters.
    text.SetString("h\xC3\xA9llo");
    EXPECT_EQ(text.Size(), 6u) << "bytes, not characters";
}

// Typed getters do not convert. Each one returns content for exactly one kind and the caller's
// fallback for the other nine.
TEST(BindingPropertyGetters, ReturnContentOnlyForTheirOwnKind)
{
    const StaticTypeInfo& type = StaticTypeId<int32_t>();
    const std::string fallbackText = "fallback";
    const std::vector<uint8_t> fallbackBlob = {9};
    for (const KindSample& sample : OneOfEachKind()) {
        SCOPED_TRACE(sample.label);
        const BindingProperty& v = sample.value;
        const Kind kind = v.GetKind();
        // The only bool sample holds true and the fallback is false, so the result is true exactly
        // when the kind is Bool.
        EXPECT_EQ(v.GetBool(false), kind == Kind::Bool);
        // No sample holds 42, so reading 42 can only mean that the default came back. The signed 8
        // and 9 sit inside the collection and the structure and must not show through.
        EXPECT_EQ(v.GetSigned(42), kind == Kind::Signed ? -2 : 42);
        EXPECT_EQ(v.GetUnsigned(42), kind == Kind::Unsigned ? 3u : 42u);
        EXPECT_EQ(v.GetDouble(42.0), kind == Kind::Float ? 4.5 : 42.0);
        if (kind == Kind::String) {
            ASSERT_NE(v.GetString(&fallbackText), nullptr);
            EXPECT_EQ(*v.GetString(&fallbackText), "five");
        } else {
            // Addresses are compared because the fallback is returned as the same object, not as a
            // copy. A caller must therefore keep its fallback alive for as long as it uses the
            // result; the same goes for the blob fallback below.
            EXPECT_EQ(v.GetString(&fallbackText), &fallbackText);
            EXPECT_EQ(v.GetString(), nullptr);
        }
        if (kind == Kind::Blob) {
            EXPECT_EQ(v.GetBlob(fallbackBlob), (std::vector<uint8_t>{6, 6}));
        } else {
            EXPECT_EQ(&v.GetBlob(fallbackBlob), &fallbackBlob);
            EXPECT_EQ(&v.GetBlob(), &SharedEmptyBlob);
        }
        const BindingEnumValue fallbackEnum{-5, nullptr};
        const BindingEnumValue got = v.GetEnum(fallbackEnum);
        if (kind == Kind::Enum) {
            EXPECT_EQ(got.value, 7);
            EXPECT_EQ(got.type, &type);
        } else {
            EXPECT_EQ(got.value, -5);
            EXPECT_EQ(got.type, nullptr);
        }
    }
}

// Contrasts the two integer reads. GetSigned accepts only the signed kind and so gives 17, while
// GetInt64 takes the stored 64 bits as they are, which turns 2^64 - 1 into -1.
TEST(BindingPropertyGetters, GetSignedOfTheLargestUnsignedIsTheDefault)
{
    BindingProperty value;
    value.SetUnsigned(std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(value.GetSigned(17), 17);
    EXPECT_EQ(value.GetInt64(17), -1);
}

TEST(BindingPropertyGetters, Int64ReadsOfEveryNumberKind)
{
    // 2^63 is one more than INT64_MAX and, as a power of two, is exact as a double. It is the
    // smallest positive double that must saturate, whereas -2^63 is INT64_MIN itself and still
    // fits.
    constexpr double kTwo63 = 9223372036854775808.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int64_t expected;
    } floats[] = {{1.9, 1},
                  {-1.9, -1},
                  {-0.5, 0},
                  {nan, 77},  // the default
                  {inf, INT64_MAX},
                  {-inf, INT64_MIN},
                  {1e30, INT64_MAX},
                  {-1e30, INT64_MIN},
                  {kTwo63, INT64_MAX},
                  {-kTwo63, INT64_MIN},
                  {9007199254740992.0, 9007199254740992}};
    // Fractions are cut toward zero, so 1.9 gives 1 and -1.9 gives -1. Values out of range stop at
    // the nearest limit, and only NaN, which has no nearest integer, gives the default.
    for (const auto& c : floats) {
        BindingProperty value;
        value.SetDouble(c.value);
        EXPECT_EQ(value.GetInt64(77), c.expected) << c.value;
    }
    BindingProperty value;
    value.SetSigned(INT64_MIN);
    EXPECT_EQ(value.GetInt64(), INT64_MIN);
    // Unsigned values keep their bit pattern instead of saturating as floats do: 2^63 has only the
    // top bit set, which reads as INT64_MIN.
    value.SetUnsigned(uint64_t{1} << 63);
    EXPECT_EQ(value.GetInt64(), INT64_MIN);
    value.SetBool(true);
    // A bool is not a number kind for this read, so the default comes back and not 1.
    EXPECT_EQ(value.GetInt64(77), 77);
    value.SetString("12");
    EXPECT_EQ(value.GetInt64(77), 77) << "texts are not parsed";
}

TEST(BindingPropertyGetters, UInt64ReadsOfEveryNumberKind)
{
    constexpr double kTwo63 = 9223372036854775808.0;
    // 2^64 is the first double above the unsigned range, so it must give UINT64_MAX. Values from
    // 2^63 up to it still have to convert exactly: 2^63 times 1.5 is 2^63 + 2^62.
    constexpr double kTwo64 = 18446744073709551616.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        uint64_t expected;
    } floats[] = {{1.9, 1},
                  {0.5, 0},
                  {-0.5, 0},
                  {-1.5, 0},
                  {nan, 77},  // the default
                  {inf, UINT64_MAX},
                  {-inf, 0},
                  {kTwo63, uint64_t{1} << 63},
                  {kTwo63 * 1.5, (uint64_t{1} << 63) + (uint64_t{1} << 62)},
                  {kTwo64, UINT64_MAX},
                  {1e300, UINT64_MAX}};
    // Negative floats stop at 0, including -1.5 and minus infinity, whereas the signed integer -1
    // below keeps its bits and becomes UINT64_MAX. The two source kinds follow different rules on
    // purpose of range and must not share one path.
    for (const auto& c : floats) {
        BindingProperty value;
        value.SetDouble(c.value);
        EXPECT_EQ(value.GetUInt64(77), c.expected) << c.value;
    }
    BindingProperty value;
    value.SetSigned(-1);
    EXPECT_EQ(value.GetUInt64(), UINT64_MAX) << "the same 64 bits";
    value.SetUnsigned(UINT64_MAX);
    EXPECT_EQ(value.GetUInt64(), UINT64_MAX);
    value.SetEnum(3, nullptr);
    EXPECT_EQ(value.GetUInt64(77), 77u);
}

TEST(BindingPropertyToBool, FollowsTheKindRules)
{
    BindingProperty value;
    EXPECT_FALSE(value.ToBool());

    // Only the exact texts "true" and "1" count as true. Case is not folded and spaces are not
    // trimmed, so "True" and " 1" are both false.
    const struct {
        const char* text;
        bool expected;
    } texts[] = {{"true", true}, {"1", true}, {"True", false}, {"TRUE", false}, {" 1", false},
                 {"1 ", false},  {"", false}, {"yes", false},  {"0", false},    {"false", false}};
    for (const auto& c : texts) {
        value.SetString(c.text);
        EXPECT_EQ(value.ToBool(), c.expected) << '"' << c.text << '"';
    }

    // The rule is "not equal to zero". Negative zero equals zero and is false, while NaN is
    // unequal to everything and is therefore true.
    const struct {
        double number;
        bool expected;
    } floats[] = {{0.0, false}, {-0.0, false}, {0.1, true}, {std::numeric_limits<double>::quiet_NaN(), true}};
    for (const auto& c : floats) {
        value.SetDouble(c.number);
        EXPECT_EQ(value.ToBool(), c.expected) << c.number;
    }

    value.SetBool(false);
    EXPECT_FALSE(value.ToBool());
    value.SetBool(true);
    EXPECT_TRUE(value.ToBool());
    value.SetSigned(0);
    EXPECT_FALSE(value.ToBool());
    value.SetSigned(-1);
    EXPECT_TRUE(value.ToBool());
    value.SetUnsigned(0);
    EXPECT_FALSE(value.ToBool());
    value.SetUnsigned(2);
    EXPECT_TRUE(value.ToBool());
    value.SetEnum(0, nullptr);
    EXPECT_FALSE(value.ToBool());
    value.SetEnum(-1, nullptr);
    EXPECT_TRUE(value.ToBool());
    value.SetBlob(std::vector<uint8_t>{});
    EXPECT_FALSE(value.ToBool());
    // A blob is judged by its size and not its content, so a single zero byte is already true.
    value.SetBlob(std::vector<uint8_t>{0});
    EXPECT_TRUE(value.ToBool());
    value.Reset();
    value.SetCollection();
    EXPECT_FALSE(value.ToBool());
    value.Append();
    EXPECT_TRUE(value.ToBool()) << "one empty element is an element";
    value.Reset();
    value.SetStructure();
    EXPECT_FALSE(value.ToBool());
    // Indexing by name is enough to insert the member, even though nothing is assigned to it.
    value["only"];
    EXPECT_TRUE(value.ToBool()) << "a structure with one empty member";
}

TEST(BindingPropertyToString, WritesEachKind)
{
    BindingProperty value;
    EXPECT_EQ(value.ToString(), "");
    // Floats are written with six decimals and no exponent, so small values lose their digits:
    // 1e-7 becomes "0.000000". The text is not suited to restoring the number.
    const struct {
        double number;
        const char* text;
    } floats[] = {{0.1, "0.100000"}, {1.5, "1.500000"}, {-2.0, "-2.000000"}, {1e-7, "0.000000"}};
    for (const auto& c : floats) {
        value.SetDouble(c.number);
        EXPECT_EQ(value.ToString(), c.text);
    }
    value.SetBool(true);
    EXPECT_EQ(value.ToString(), "true");
    value.SetBool(false);
    EXPECT_EQ(value.ToString(), "false");
    value.SetSigned(INT64_MIN);
    EXPECT_EQ(value.ToString(), "-9223372036854775808");
    value.SetSigned(42);
    EXPECT_EQ(value.ToString(), "42");
    value.SetUnsigned(UINT64_MAX);
    EXPECT_EQ(value.ToString(), "18446744073709551615");
    value.SetEnum(-3, nullptr);
    EXPECT_EQ(value.ToString(), "-3");
    value.SetString("text");
    EXPECT_EQ(value.ToString(), "text");
    value.SetBlob(std::vector<uint8_t>{'a', 'b', 'c', 'd'});
    // Blobs are written as Base64: the first three bytes give "YWJj", and the single byte left
    // over gives "ZA" with two padding signs.
    EXPECT_EQ(value.ToString(), "YWJjZA==");
    value.Reset();
    value.Append().SetSigned(1);
    // Collections and structures give an empty text, whatever they contain.
    EXPECT_EQ(value.ToString(), "");
    value.Reset();
    value["a"].SetSigned(1);
    EXPECT_EQ(value.ToString(), "");
}

// The largest double is about 1.797e308, so its text is 309 + 7 = 316 characters long. Checking
// the length, the first digits and the last seven characters shows that neither end has been cut
// off.
TEST(BindingPropertyToString, HugeFloatsAreWrittenInFull)
{
    BindingProperty value;
    value.SetDouble(std::numeric_limits<double>::max());
    const std::string text = value.ToString();
    ASSERT_EQ(text.size(), 309u + 7u);  // 309 integer digits, the point and six decimals
    EXPECT_EQ(text.substr(0, 6), "179769");
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");
    value.SetDouble(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(value.ToString(), "-inf");
}

TEST(BindingPropertyElements, AtNeverGrowsAndMissesGiveTheSharedEmpty)
{
    BindingProperty value;
    for (int i = 0; i < 3; ++i) {
        value.Append().SetSigned(i);
    }
    EXPECT_EQ(&value.At(5), &SharedEmptyProperty);
    // Index 3 is the first one past the three elements, so it covers the boundary that index 5
    // alone would leave open.
    EXPECT_EQ(&value.At(3), &SharedEmptyProperty);
    EXPECT_EQ(value.At(2).GetSigned(), 2);
    EXPECT_EQ(value.Size(), 3u);
    BindingProperty scalar;
    scalar.SetSigned(1);
    EXPECT_EQ(&scalar.At(0), &SharedEmptyProperty);
    EXPECT_EQ(scalar.GetKind(), Kind::Signed);
}

TEST(BindingPropertyElements, IndexPastTheEndAppendsEmptyElements)
{
    BindingProperty value;
    for (int i = 0; i < 3; ++i) {
        value.Append().SetSigned(i);
    }
    // Indexes 0 to 2 exist, so this adds 3 and 4 as empty elements and 5 for the assignment, which
    // makes the size 6.
    value[5].SetSigned(5);
    ASSERT_EQ(value.Size(), 6u);
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_TRUE(value.At(i).IsEmpty()) << i;
    }
    EXPECT_EQ(value.At(0).GetSigned(), 0);
    EXPECT_EQ(value.At(5).GetSigned(), 5);
    value[1].SetString("changed");
    EXPECT_EQ(value.Size(), 6u) << "an index inside the collection does not grow it";
}

TEST(BindingPropertyElements, ElementOperationsTurnOtherKindsIntoCollections)
{
    for (KindSample& sample : OneOfEachKind()) {
        SCOPED_TRACE(sample.label);
        // The sample that is already a collection has its element 8 overwritten; the other kinds
        // first lose their content. All ten therefore end with exactly one element.
        sample.value[0].SetString("first");
        ASSERT_EQ(sample.value.GetKind(), Kind::Collection);
        EXPECT_EQ(sample.value.Size(), 1u);
        EXPECT_EQ(*sample.value.At(0).GetString(), "first");
    }
    BindingProperty text;
    text.SetString("gone");
    text.Append().SetBool(true);
    ASSERT_EQ(text.GetKind(), Kind::Collection);
    EXPECT_EQ(text.Size(), 1u);
    // Changing the kind must give the old text back to the arena. A count above zero would mean
    // that the replaced string still held its reference.
    EXPECT_EQ(text.GetArenaIfCreated()->ReferenceCount("gone"), 0u);
}

TEST(BindingPropertyElements, ElementsSpanTheCollectionOnly)
{
    BindingProperty value;
    EXPECT_TRUE(value.Elements().empty());
    value.Append().SetSigned(1);
    value.Append().SetSigned(2);
    int64_t sum = 0;
    for (BindingProperty& element : value.Elements()) {
        sum += element.GetSigned();
        // Elements gives access to the stored values, not to copies, so writing through the
        // reference changes the collection.
        element.SetSigned(0);
    }
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(value.At(1).GetSigned(), 0);
    // Indexing by name replaces the two elements with a structure. Its member is not an element,
    // so the span is empty again.
    value["k"];
    EXPECT_TRUE(value.Elements().empty());
}

TEST(BindingPropertyElements, SetCollectionKeepsElementsOfACollection)
{
    BindingProperty value;
    value.Append().SetSigned(1);
    value.SetCollection();
    EXPECT_EQ(value.Size(), 1u);
    // Switching to a scalar drops the element, so the next SetCollection starts from an empty
    // collection. Only a value that is a collection at the time of the call keeps its elements.
    value.SetSigned(3);
    value.SetCollection();
    EXPECT_EQ(value.GetKind(), Kind::Collection);
    EXPECT_EQ(value.Size(), 0u);
}

TEST(BindingPropertyElements, IndexesAtOrPastTheLimitFailWithoutChangingTheValue)
{
    // An index N needs N + 1 elements, so kMaxElements itself is already refused. For SIZE_MAX
    // that sum would wrap around to 0, so the index has to be checked before one is added to it.
    const size_t indexes[] = {BindingProperty::kMaxElements, BindingProperty::kMaxElements + 1, SIZE_MAX};
    for (size_t index : indexes) {
        BindingProperty value;
        value.Append().SetSigned(1);
        EXPECT_THROW(value[index], std::length_error) << index;
        ASSERT_EQ(value.Size(), 1u);
        EXPECT_EQ(value.At(0).GetSigned(), 1);
    }
    BindingProperty scalar;
    scalar.SetUnsigned(9);
    // A negative index is refused like a huge one and does not count from the end. The check has
    // to come before the change to a collection, or the stored 9 would be lost although the call
    // failed.
    EXPECT_THROW(scalar[-1], std::length_error);
    EXPECT_EQ(scalar.GetUnsigned(), 9u) << "the kind does not change either";
}

TEST(BindingPropertyElements, ReserveIsForCollectionsOnlyAndBounded)
{
    BindingProperty scalar;
    scalar.SetSigned(4);
    scalar.Reserve(10);
    EXPECT_EQ(scalar.GetSigned(), 4);
    scalar.Reserve(BindingProperty::kMaxElements + 1);  // other kinds are left alone
    EXPECT_EQ(scalar.GetSigned(), 4);

    BindingProperty list;
    list.SetCollection();
    EXPECT_THROW(list.Reserve(BindingProperty::kMaxElements + 1), std::length_error);
    list.Reserve(100);
    EXPECT_EQ(list.Size(), 0u);
    // The reference is held across the next 99 appends, which together with this one fill the
    // reserved 100 places. Beyond the reserved room a held element reference must not be relied
    // on.
    BindingProperty& first = list.Append();
    for (int i = 1; i < 100; ++i) {
        list.Append();
    }
    EXPECT_EQ(&list.At(0), &first) << "no reallocation within the reserved room";
}

TEST(BindingPropertyElements, GrowthKeepsElementsChildrenOfTheSameArena)
{
    BindingProperty value;
    for (int i = 0; i < 1000; ++i) {
        // The reference is used only until the next Append, since without a Reserve the elements
        // may move as the collection grows.
        BindingProperty& element = value.Append();
        if (i % 2 == 0) {
            element.SetString("item " + std::to_string(i));
        } else {
            element["n"].SetSigned(i);
        }
    }
    PropertyArena* const arena = value.GetArenaIfCreated();
    ASSERT_NE(arena, nullptr);
    for (int i = 0; i < 1000; ++i) {
        const BindingProperty& element = value.At(i);
        EXPECT_FALSE(element.OwnsArena());
        EXPECT_EQ(element.GetArenaIfCreated(), arena);
        if (i % 2 == 0) {
            EXPECT_EQ(*element.GetString(), "item " + std::to_string(i));
            // A count of exactly 1 shows that moving an element during growth neither takes a
            // second reference to its text nor releases the one it has.
            EXPECT_EQ(arena->ReferenceCount("item " + std::to_string(i)), 1u);
        } else {
            EXPECT_EQ(element.Find("n").GetSigned(), i);
            EXPECT_EQ(element.Find("n").GetArenaIfCreated(), arena);
        }
    }
    // The 500 odd elements each have a member named "n". They share one text entry, which is
    // counted once per member.
    EXPECT_EQ(arena->ReferenceCount("n"), 500u);
}

TEST(BindingPropertyMembers, KeysAreInByteOrder)
{
    BindingProperty value;
    for (const char* name : {"b", "B", "a", "ab", ""}) {
        value[name];
    }
    EXPECT_EQ(KeysOf(value), (std::vector<std::string>{"", "B", "a", "ab", "b"}));

    BindingProperty high;
    for (const char* name : {"\x80", "~", "zz", "\xFF", "A", "\x7F"}) {
        high[name];
    }
    // In byte order these are 0x41, 0x7A, 0x7E, 0x7F, 0x80 and 0xFF. If the bytes were compared as
    // signed char, the last two would be negative and come first.
    EXPECT_EQ(KeysOf(high), (std::vector<std::string>{"A", "zz", "~", "\x7F", "\x80", "\xFF"}));
}

TEST(BindingPropertyMembers, ANameGivenTwiceIsOneMember)
{
    BindingProperty value;
    value["x"].SetSigned(1);
    BindingProperty& again = value["x"];
    EXPECT_EQ(again.GetSigned(), 1);
    again.SetSigned(2);
    EXPECT_EQ(value.Size(), 1u);
    EXPECT_EQ(value.Find("x").GetSigned(), 2);
    // Finding an existing member must not take another reference to its name.
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount("x"), 1u);
}

TEST(BindingPropertyMembers, AnyInsertionOrderGivesSortedUniqueMembers)
{
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::set<std::string> expected;  // std::string compares bytes as unsigned values
    BindingProperty value;
    for (int i = 0; i < 3000; ++i) {
        std::string name;
        // Lengths from 0 to 5 make repeated names certain over 3000 rounds, the empty name among
        // them, so duplicates are tested as well as order.
        const int length = static_cast<int>(random() % 6);
        for (int c = 0; c < length; ++c) {
            // Gives bytes from 1 to 255. NUL is left out because a name ends at its first NUL, and
            // the set, which keeps whole strings, would then disagree with the value.
            name.push_back(static_cast<char>(1 + random() % 255));
        }
        expected.insert(name);
        value[name].SetString(name);
    }
    ASSERT_EQ(value.Size(), expected.size());
    EXPECT_EQ(KeysOf(value), std::vector<std::string>(expected.begin(), expected.end()));
    for (const std::string& name : expected) {
        ASSERT_TRUE(value.HasMember(name));
        EXPECT_EQ(*value.Find(name).GetString(), name);
    }
}

TEST(BindingPropertyMembers, MemberReferencesSurviveLaterInsertions)
{
    BindingProperty value;
    BindingProperty& middle = value["m"];
    middle.SetSigned(1);
    // All 400 names begin with "k" or "a" and so sort before "m". Members must keep their address
    // even when others are inserted ahead of them, a promise that collection elements do not have.
    for (int i = 0; i < 200; ++i) {
        value["k" + std::to_string(i)];
        value["a" + std::to_string(i)];
    }
    EXPECT_EQ(&value.Find("m"), &middle);
    EXPECT_EQ(middle.GetSigned(), 1);
}

TEST(BindingPropertyMembers, NamesEndAtTheirFirstNul)
{
    BindingProperty value;
    // The explicit length carries the NUL into the key; a plain literal would already stop there.
    // Both names are cut to "a", so the second write replaces the 1 with 2 in the same member.
    value[std::string("a\0b", 3)].SetSigned(1);
    value[std::string_view("a\0c", 3)].SetSigned(2);
    EXPECT_EQ(KeysOf(value), (std::vector<std::string>{"a"}));
    EXPECT_EQ(value.Find("a").GetSigned(), 2);
    EXPECT_TRUE(value.HasMember(std::string("a\0zzz", 5)));
}

TEST(BindingPropertyMembers, MemberOperatorReplacesOtherKinds)
{
    BindingProperty value;
    value.SetUnsigned(7);
    value["k"];
    ASSERT_EQ(value.GetKind(), Kind::Structure);
    EXPECT_EQ(KeysOf(value), (std::vector<std::string>{"k"}));
    EXPECT_TRUE(value.Find("k").IsEmpty());
    EXPECT_EQ(value.GetUnsigned(99), 99u);

    value.SetStructure();
    EXPECT_EQ(value.Size(), 1u) << "SetStructure keeps the members of a structure";
}

TEST(BindingPropertyMembers, LookupsNeverInsert)
{
    BindingProperty value;
    value["present"].SetBool(true);
    EXPECT_EQ(&value.Find("absent"), &SharedEmptyProperty);
    EXPECT_EQ(&value.Find(std::string("absent")), &SharedEmptyProperty);
    // FindMutable reports a failed lookup with null, unlike Find, because the shared empty value
    // is const and cannot be handed out for writing.
    EXPECT_EQ(value.FindMutable("absent"), nullptr);
    EXPECT_FALSE(value.HasMember("absent"));
    EXPECT_TRUE(value.HasMember("present"));
    EXPECT_TRUE(value.Find(BindingKey("present")).GetBool());
    ASSERT_NE(value.FindMutable("present"), nullptr);
    value.FindMutable("present")->SetBool(false);
    EXPECT_FALSE(value.Find("present").GetBool());
    EXPECT_EQ(value.Size(), 1u);

    BindingProperty list;
    list.Append();
    EXPECT_EQ(&list.Find("present"), &SharedEmptyProperty);
    EXPECT_FALSE(list.HasMember("present"));
    EXPECT_EQ(list.GetKind(), Kind::Collection);
}

TEST(BindingPropertyMembers, PositionsAreNullForOtherKinds)
{
    for (KindSample& sample : OneOfEachKind()) {
        const BindingProperty& constant = sample.value;
        if (sample.value.GetKind() == Kind::Structure) {
            EXPECT_NE(sample.value.MembersBegin(), sample.value.MembersEnd());
            EXPECT_EQ(sample.value.MembersBegin()->GetKey(), "nine");
            EXPECT_EQ(constant.MembersBegin().GetValue().GetSigned(), 9);
        } else {
            // For other kinds both positions equal a default-constructed iterator and so each
            // other, which makes a loop over the members run zero times.
            EXPECT_EQ(sample.value.MembersBegin(), BindingMemberIterator()) << sample.label;
            EXPECT_EQ(sample.value.MembersEnd(), BindingMemberIterator()) << sample.label;
            EXPECT_EQ(constant.MembersBegin(), constant.MembersEnd()) << sample.label;
        }
    }
}

TEST(BindingPropertyMembers, EmptyNameIsAMemberThatSortsFirst)
{
    BindingProperty value;
    value["a"];
    value[""].SetSigned(5);
    EXPECT_EQ(KeysOf(value), (std::vector<std::string>{"", "a"}));
    EXPECT_EQ(value.Find("").GetSigned(), 5);
    EXPECT_EQ(value.Find(static_cast<const char*>(nullptr)).GetSigned(), 5) << "a null name is the empty name";
}

TEST(BindingKeyOrder, ComparesUnsignedBytesWithPrefixesFirst)
{
    const struct {
        const char* left;
        const char* right;
        bool less;
    } cases[] = {{"", "a", true},      {"a", "", false},        {"a", "ab", true},
                 {"ab", "b", true},    {"B", "a", true},        {"z", "\x80", true},
                 {"\x80", "z", false}, {"same", "same", false}, {"\x7F", "\x80", true}};
    for (const auto& c : cases) {
        // The pairs that appear in both directions and the pair of equal texts check that this is
        // a strict order, as sorted members need: "same" is not less than itself.
        EXPECT_EQ(BindingKey(c.left) < BindingKey(c.right), c.less) << c.left << " < " << c.right;
    }
    EXPECT_EQ(BindingKey("abc"), BindingKey(std::string("abc")));
    EXPECT_FALSE(BindingKey("abc") == BindingKey("abd"));
    EXPECT_EQ(BindingKey("abc").GetHash(), HashText("abc"));
    // Keys that compare equal must have equal hashes, so the hash may cover only the text before
    // the NUL.
    EXPECT_EQ(BindingKey(std::string_view("abc\0d", 5)).GetHash(), HashText("abc")) << "the hash ends at the NUL too";
    EXPECT_EQ(BindingKey(static_cast<const char*>(nullptr)), BindingKey(""));
}

TEST(BindingPropertyEquality, ComparesKindAndContentAcrossArenas)
{
    BindingProperty left;
    left["list"].Append().SetString("x");
    left["list"].Append().SetDouble(0.5);
    left["blob"].SetBlob(std::vector<uint8_t>{1, 2});
    left["enum"].SetEnum(3, &StaticTypeId<int32_t>());
    // The copy gets an arena of its own, so equality cannot rest on shared text entries and has to
    // compare the content.
    BindingProperty right(left);
    EXPECT_NE(left.GetArenaIfCreated(), right.GetArenaIfCreated());
    EXPECT_TRUE(left == right);

    right["list"][0].SetString("y");
    EXPECT_FALSE(left == right);
    right["list"][0].SetString("x");
    EXPECT_TRUE(left == right);

    right["enum"].SetEnum(3, &StaticTypeId<uint32_t>());
    EXPECT_FALSE(left == right) << "enum types differ";
    right["enum"].SetEnum(3, &StaticTypeIdNamed<int32_t>());
    EXPECT_TRUE(left == right) << "types compare by id";

    right["extra"];
    EXPECT_FALSE(left == right);

    BindingProperty signedOne;
    signedOne.SetSigned(1);
    BindingProperty unsignedOne;
    unsignedOne.SetUnsigned(1);
    EXPECT_FALSE(signedOne == unsignedOne) << "kinds differ";

    BindingProperty nan;
    nan.SetDouble(std::nan(""));
    // The copy holds the same NaN, yet the two are unequal, because floats are compared as numbers
    // and NaN equals nothing.
    EXPECT_FALSE(nan == BindingProperty(nan));
}

TEST(SharedEmpties, AreEmptyAndHoldNoStorage)
{
    static_assert(std::is_same_v<decltype(SharedEmptyProperty), const BindingProperty&>);
    static_assert(std::is_same_v<decltype(std::declval<const BindingProperty&>().At(0)), const BindingProperty&>);
    // Find gives a const reference even when called on a mutable value. Without that, a caller
    // could write into the one empty value that all failed lookups share.
    static_assert(std::is_same_v<decltype(std::declval<BindingProperty&>().Find("")), const BindingProperty&>);
    EXPECT_TRUE(SharedEmptyProperty.IsEmpty());
    EXPECT_TRUE(SharedEmptyProperty.OwnsArena());
    EXPECT_EQ(SharedEmptyProperty.GetArenaIfCreated(), nullptr);
    EXPECT_TRUE(SharedEmptyString.empty());
    EXPECT_TRUE(SharedEmptyBlob.empty());
    EXPECT_TRUE(SharedEmptyKey.GetText().empty());
    EXPECT_EQ(SharedEmptyKey.GetHash(), BindingKey("").GetHash());

    BindingProperty value;
    // An empty text and an empty name both use the shared key entry. Its count must stay 0 while
    // they are in use and again after Reset, so neither taking nor releasing it may touch the
    // counter.
    value["a"].SetString("");
    value[""].SetString("");
    EXPECT_EQ(SharedEmptyKey.GetCount(), 0u) << "the shared entry is never counted";
    value.Reset();
    EXPECT_EQ(SharedEmptyKey.GetCount(), 0u);
}

}  // namespace
}  // namespace Vorn

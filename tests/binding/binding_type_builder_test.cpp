#include "binding/binding_type_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/hash_name.h"
#include "binding/registry_test_support.h"

namespace Vorn {
namespace {

using Testing::kColorIdentity;
using Testing::kPointIdentity;
using Testing::MakeCountingConverter;

// Members are destroyed in reverse order of declaration, so registry_ goes first and the
// converters it frees can still write to converters_.
class BindingTypeBuilderTest : public testing::Test {
protected:
    int converters_ = 0;  // destroyed converters; outlives the registry that owns them
    BindingTypeRegistry registry_;
};

TEST_F(BindingTypeBuilderTest, AddFieldAppendsMembersInRegistrationOrder)
{
    const BindingTypeRecord* color = registry_.RegisterType(4, "Color", kColorIdentity, true).GetRecord();
    BindingTypeBuilder builder = registry_.RegisterType(16, "Point", kPointIdentity, false);
    const BindingTypeRef colorRef{BindingTypeCode::Enum, BindingTypeCode::None, color};
    const BindingTypeRef stringOverride{BindingTypeCode::String};
    builder.AddField("y", "vertical", 4, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr, 0x2,
                     MakeCountingConverter(converters_), false);
    // The identity is a temporary that ends with this statement, and the override is passed by
    // pointer to a local. The record must hold copies of both, which the value comparisons below
    // confirm.
    builder.AddField("x", "", 0, StaticTypeInfo(0x12345678), colorRef, &stringOverride, 0,
                     MakeCountingConverter(converters_), true);

    const BindingTypeRecord* record = builder.GetRecord();
    ASSERT_EQ(record->fields.size(), 2u);
    const BindingFieldRecord& y = record->fields[0];
    EXPECT_EQ(y.name, "y");
    EXPECT_EQ(y.nameHash, HashName("y"));
    EXPECT_EQ(y.description, "vertical");
    EXPECT_EQ(y.offset, 4u);
    EXPECT_EQ(y.memberIdentity.GetId(), StaticTypeId<int32_t>().GetId());
    EXPECT_EQ(y.type.code, BindingTypeCode::Int32);
    EXPECT_FALSE(y.overrideType.IsSet());
    // Without an override the effective type is the field's own type, returned by reference and
    // not as a copy. For x the override wins over the enum type.
    EXPECT_EQ(&y.GetEffectiveType(), &y.type);
    EXPECT_EQ(y.flags, 0x2u);
    EXPECT_NE(y.converter, nullptr);
    EXPECT_EQ(y.owner, record);
    EXPECT_FALSE(y.optional);

    const BindingFieldRecord& x = record->fields[1];
    EXPECT_EQ(x.type, colorRef);
    EXPECT_EQ(x.overrideType, stringOverride);
    EXPECT_EQ(x.GetEffectiveType(), stringOverride);
    EXPECT_STREQ(x.memberIdentity.GetName(), "#12345678") << "the identity built on the spot is copied";
    EXPECT_TRUE(x.optional);
    EXPECT_EQ(converters_, 0);
}

TEST_F(BindingTypeBuilderTest, FieldsAreKeptInKeyOrderWithTheRunsOfOneKeyMarked)
{
    BindingTypeBuilder builder = registry_.RegisterType(16, "Point", kPointIdentity, false);
    const auto add = [&](std::string_view name) {
        builder.AddField(name, "", 0, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr, 0,
                         MakeCountingConverter(converters_), false);
    };
    const BindingTypeRecord* record = builder.GetRecord();
    add("y");
    add("x");
    add("yz");
    EXPECT_EQ(record->keyOrder, (std::vector<uint32_t>{1, 0, 2}));
    EXPECT_EQ(record->keyRunEnds, (std::vector<uint32_t>{1, 2, 3})) << "a key that begins another is not it";
    add(std::string_view("x\0tail", 6));
    add("y");
    EXPECT_EQ(record->keyOrder, (std::vector<uint32_t>{1, 3, 0, 4, 2})) << "a key ends at its NUL";
    EXPECT_EQ(record->keyRunEnds, (std::vector<uint32_t>{2, 4, 5}));
}

TEST_F(BindingTypeBuilderTest, AnUnsetOverrideIsNotKept)
{
    BindingTypeBuilder builder = registry_.RegisterType(8, "Point", kPointIdentity, false);
    // The first code decides whether a reference is set. This one is None but carries a stray
    // second code, and the stored override must equal a fully empty reference, not keep that
    // leftover.
    const BindingTypeRef unset{BindingTypeCode::None, BindingTypeCode::String, nullptr};
    builder.AddField("x", "", 0, StaticTypeId<int64_t>(), {BindingTypeCode::Int64}, &unset, 0,
                     MakeCountingConverter(converters_), false);
    EXPECT_EQ(builder.GetRecord()->fields[0].overrideType, BindingTypeRef{});
}

TEST_F(BindingTypeBuilderTest, FieldsOwnTheirConverters)
{
    // A local counter and registry are used because the fixture's registry lives until after the
    // test body, too late to check what its destruction frees.
    int converters = 0;
    {
        BindingTypeRegistry registry;
        BindingTypeBuilder builder = registry.RegisterType(8, "Point", kPointIdentity, false);
        for (int i = 0; i < 20; ++i) {  // enough to move the field vector several times
            builder.AddField("f" + std::to_string(i), "", 0, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr,
                             0, MakeCountingConverter(converters), false);
        }
        EXPECT_EQ(converters, 0) << "growing the field list moves converters, it frees none";
    }
    EXPECT_EQ(converters, 20);
}

TEST_F(BindingTypeBuilderTest, AddEnumValueOverwritesAnEnumeratorOfTheSameName)
{
    BindingTypeBuilder builder = registry_.RegisterType(4, "Color", kColorIdentity, true);
    // The second call replaces value and description in place, so there is still one entry. Value
    // 1 must no longer be known afterwards, as no enumerator carries it any more.
    builder.AddEnumValue("Red", 1, "first").AddEnumValue("Red", 5, "second");
    const BindingTypeRecord* record = builder.GetRecord();
    ASSERT_EQ(record->enumerators.size(), 1u);
    const BindingEnumerator* red = record->FindEnumerator("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->value, 5);
    EXPECT_EQ(red->name, "Red");
    EXPECT_EQ(red->description, "second");
    EXPECT_EQ(red->owner, record);
    EXPECT_TRUE(record->HasEnumValue(5));
    EXPECT_FALSE(record->HasEnumValue(1));
}

TEST_F(BindingTypeBuilderTest, EnumeratorsAreOrderedByTheBytesOfTheirNames)
{
    BindingTypeBuilder builder = registry_.RegisterType(4, "Color", kColorIdentity, true);
    // The names are added out of order on purpose. Bytes compare as unsigned: 'B' is 0x42, 'Z'
    // 0x5A and 'a' 0x61, so upper case comes first. 0xC3 is 195 and sorts last, while as a signed
    // char it would be -61 and sort before the letters. A prefix such as "a" comes before "ab".
    for (const char* name : {"b", "B", "a", "ab", "", "\xC3\xA9", "Z"}) {
        builder.AddEnumValue(name, 0);
    }
    std::vector<std::string> order;
    for (const auto& [name, enumerator] : builder.GetRecord()->enumerators) {
        order.push_back(enumerator.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"", "B", "Z", "a", "ab", "b", "\xC3\xA9"}));
}

TEST_F(BindingTypeBuilderTest, HasEnumValueLooksAtEveryEnumerator)
{
    BindingTypeBuilder builder = registry_.RegisterType(4, "Color", kColorIdentity, true);
    // In name order the values run 3, -1, 7, which is not sorted. A search that relied on ordered
    // values, or stopped at the first entry, would fail here.
    builder.AddEnumValue("A", 3).AddEnumValue("M", -1).AddEnumValue("Z", 7);
    const BindingTypeRecord* record = builder.GetRecord();
    for (const int32_t value : {3, -1, 7}) {
        EXPECT_TRUE(record->HasEnumValue(value)) << value;
    }
    for (const int32_t value : {0, 1, 8, INT32_MIN}) {
        EXPECT_FALSE(record->HasEnumValue(value)) << value;
    }
}

TEST_F(BindingTypeBuilderTest, AddTagSkipsEmptyTextsButAddTagsKeepsThem)
{
    BindingTypeBuilder builder = registry_.RegisterType(8, "Point", kPointIdentity, false);
    builder.AddTag("one").AddTag("").AddTag("two");
    EXPECT_EQ(builder.GetRecord()->tags, (std::vector<std::string>{"one", "two"}));

    const std::vector<std::string> pluginTags{"Plugins", "", "Plugin yev-leagues"};
    // A list is appended entry by entry as given, so the two tags already there become five, with
    // the empty one kept in its position.
    builder.AddTags(pluginTags);
    EXPECT_EQ(builder.GetRecord()->tags, (std::vector<std::string>{"one", "two", "Plugins", "", "Plugin yev-leagues"}));
}

TEST_F(BindingTypeBuilderTest, DescriptionAndNameSpaceAreSet)
{
    BindingTypeBuilder builder = registry_.RegisterType(8, "Point", kPointIdentity, false);
    builder.SetDescription("A point.").SetNameSpace("Geometry");
    EXPECT_EQ(builder.GetRecord()->description, "A point.");
    EXPECT_EQ(builder.GetRecord()->nameSpace, "Geometry");
}

TEST_F(BindingTypeBuilderTest, MovingABuilderClearsTheSourceRecord)
{
    BindingTypeBuilder source = registry_.RegisterType(8, "Point", kPointIdentity, false);
    BindingTypeRecord* record = source.GetRecord();
    BindingTypeBuilder moved(std::move(source));
    EXPECT_EQ(moved.GetRecord(), record);
    EXPECT_EQ(moved.GetRegistry(), &registry_);
    EXPECT_FALSE(moved.IsInert());
    EXPECT_EQ(source.GetRecord(), nullptr);
    EXPECT_TRUE(source.IsInert());

    // The source has no record left, so each setter has to return before touching it, and still
    // return the builder for chaining.
    source.AddTag("ignored").AddEnumValue("X", 1).SetDescription("ignored");
    source.AddField("x", "", 0, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr, 0,
                    MakeCountingConverter(converters_), false);
    // The field was refused, but the converter had already been handed over, so the builder has to
    // destroy it instead of leaking it.
    EXPECT_EQ(converters_, 1);
    EXPECT_TRUE(record->tags.empty());
    EXPECT_TRUE(record->fields.empty());
    EXPECT_TRUE(record->description.empty());

    BindingTypeBuilder assigned = registry_.RegisterType(4, "Color", kColorIdentity, true);
    // The target already stands on the Color record. Assignment makes it point at the Point record
    // and leaves the source without one, as move construction does.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetRecord(), record);
    EXPECT_EQ(moved.GetRecord(), nullptr);
}

}  // namespace
}  // namespace Vorn

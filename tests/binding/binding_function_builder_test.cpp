/*
 * Tests how a function record gets its parameters and tags. Parameter data arrives by two routes
 * that meet in the same slots: the static SetParameterType stores type, optional flag and owner at
 * a given index, and a builder walks the slots in order to add names, descriptions and override
 * types. The builder writes straight into the record it was given, so the tests read the results
 * there.
 */
#include "binding/binding_function_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/hash_name.h"
#include "binding/registry_test_support.h"

namespace Vorn {
namespace {

class BindingFunctionBuilderTest : public testing::Test {
protected:
    BindingTypeRegistry registry_;
};

TEST_F(BindingFunctionBuilderTest, AddParameterNamesParametersInOrderAndGrowsWhenNeeded)
{
    BindingFunctionRecord* record = registry_.AddFunction("F", 1);
    const BindingTypeRef stringType{BindingTypeCode::String};
    BindingFunctionBuilder builder(record, 0, false);
    // The record starts with one slot, so the first call fills it and the second has to add
    // another.
    builder.AddParameter("summonerId", "the player").AddParameter("queue", "", &stringType);

    EXPECT_EQ(builder.GetNextParameterIndex(), 2u);
    ASSERT_EQ(record->parameters.size(), 2u);
    // Both references are taken after the last AddParameter, since growing the list could move its
    // elements.
    const BindingParameterRecord& first = record->parameters[0];
    EXPECT_EQ(first.name, "summonerId");
    EXPECT_EQ(first.nameHash, HashName("summonerId"));
    EXPECT_EQ(first.description, "the player");
    EXPECT_FALSE(first.overrideType.IsSet());
    EXPECT_EQ(first.owner, record);
    const BindingParameterRecord& second = record->parameters[1];
    EXPECT_EQ(second.name, "queue");
    EXPECT_EQ(second.overrideType, stringType);
    // The override is what counts here; the slot's own type was not set through SetParameterType.
    EXPECT_EQ(second.GetEffectiveType(), stringType);
}

TEST_F(BindingFunctionBuilderTest, AddParameterKeepsTheTypeSetFromTheSignature)
{
    BindingFunctionRecord* record = registry_.AddFunction("F", 1);
    const BindingTypeRef uint64Type{BindingTypeCode::UInt64};
    ASSERT_TRUE(BindingFunctionBuilder::SetParameterType(record, 0, uint64Type, false));
    BindingFunctionBuilder(record, 0, false).AddParameter("id");
    EXPECT_EQ(record->parameters[0].type, uint64Type);
    EXPECT_EQ(record->parameters[0].name, "id");
    // Comparing addresses shows that without an override the stored type itself is returned, not a
    // copy.
    EXPECT_EQ(&record->parameters[0].GetEffectiveType(), &record->parameters[0].type);
}

TEST_F(BindingFunctionBuilderTest, AnInertBuilderChangesNothingButStillAdvancesItsIndex)
{
    BindingFunctionRecord* record = registry_.AddFunction("F", 2);
    BindingFunctionBuilder(record, 0, false).AddParameter("first").AddParameter("second").AddTags({"Plugins"});

    BindingFunctionBuilder inert(record, 0, true);
    EXPECT_TRUE(inert.IsInert());
    // Three calls meet two slots: the index reaches 3, yet nothing is renamed, no slot is added
    // and the tag is dropped.
    inert.AddParameter("other").AddParameter("names").AddParameter("beyond").AddTags({"More"});
    EXPECT_EQ(inert.GetNextParameterIndex(), 3u);
    ASSERT_EQ(record->parameters.size(), 2u);
    EXPECT_EQ(record->parameters[0].name, "first");
    EXPECT_EQ(record->parameters[1].name, "second");
    EXPECT_EQ(record->tags, std::vector<std::string>{"Plugins"});
}

TEST_F(BindingFunctionBuilderTest, SetParameterTypeSetsTypeOptionalAndOwner)
{
    BindingFunctionRecord* record = registry_.AddFunction("F", 2);
    const BindingTypeRecord* queue = registry_.RegisterType(4, "Queue", Testing::kColorIdentity, true).GetRecord();
    const BindingTypeRef queues{BindingTypeCode::Vector, BindingTypeCode::Enum, queue};
    EXPECT_TRUE(BindingFunctionBuilder::SetParameterType(record, 1, queues, true));
    EXPECT_EQ(record->parameters[1].type, queues);
    EXPECT_TRUE(record->parameters[1].optional);
    EXPECT_EQ(record->parameters[1].owner, record);
    EXPECT_FALSE(record->parameters[0].type.IsSet());
}

TEST_F(BindingFunctionBuilderTest, SetParameterTypeIgnoresIndicesPastTheLastParameter)
{
    BindingFunctionRecord* record = registry_.AddFunction("F", 2);
    const BindingTypeRef type{BindingTypeCode::String};
    // With two slots, 2 is the first index out of range, and 0xFFFFFFFF would wrap to 0 if one
    // were added to it in 32 bits before the check. Unlike AddParameter, this call does not grow
    // the list.
    for (const uint32_t index : {2u, 3u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(BindingFunctionBuilder::SetParameterType(record, index, type, false)) << index;
    }
    EXPECT_FALSE(BindingFunctionBuilder::SetParameterType(nullptr, 0, type, false));
    EXPECT_EQ(record->parameters.size(), 2u);
}

TEST_F(BindingFunctionBuilderTest, AddTagsAppendsEveryTag)
{
    BindingFunctionRecord* record = registry_.AddFunction("F", 0);
    const std::vector<std::string> tags{"Plugins", "", "Plugin yev-leagues"};
    // One call takes a vector and the next a braced list; both append in order, and the empty tag
    // is kept.
    BindingFunctionBuilder(record, 0, false).AddTags(tags).AddTags({"extra"});
    EXPECT_EQ(record->tags, (std::vector<std::string>{"Plugins", "", "Plugin yev-leagues", "extra"}));
}

}  // namespace
}  // namespace Vorn

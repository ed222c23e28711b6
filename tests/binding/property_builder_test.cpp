/*
 * Checks that filling a BindingProperty through a PropertyBuilder's stream of calls gives the same
 * tree as indexing and appending by hand. Each test opens a builder on a root property, sends
 * start, key, value and end calls in document order, and lets the builder go out of scope before
 * it inspects the root. The checks cover member order, repeated keys, empty containers, and the
 * texts the root's arena still counts once members were replaced or the builder was left open.
 */
#include "binding/property_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/property_arena.h"
#include "support/member_keys.h"

namespace Vorn {
namespace {

using Kind = BindingPropertyKind;

using Testing::KeysOf;

TEST(PropertyBuilder, MembersInAnyOrderGiveWhatIndexingInTheSameOrderGives)
{
    // The fixed seed makes every run draw the same names, so a failure can be repeated.
    std::mt19937 random(99);
    // Few distinct names, so most arrive again, in no order; past the size sorted by insertion.
    for (int count : {5, 31, 40, 3000}) {
        BindingProperty indexed;
        indexed.SetStructure();
        BindingProperty built;
        {
            PropertyBuilder builder(built);
            builder.StartStructure();
            for (int i = 0; i < count; ++i) {
                // One to three letters out of twelve allow 12 + 144 + 1728 = 1884 names, so 3000
                // draws must repeat some.
                std::string name(1 + random() % 3, '\0');
                for (char& c : name) c = static_cast<char>('a' + random() % 12);
                // Indexing an existing name overwrites its value, so the last i wins; the builder
                // has to settle repeated keys the same way.
                indexed[name].SetSigned(i);
                builder.Key(BindingKey(name));
                builder.Signed(i);
            }
            builder.EndStructure();
            EXPECT_EQ(builder.GetDepth(), 0u);
        }
        ASSERT_EQ(built.GetKind(), Kind::Structure);
        EXPECT_EQ(KeysOf(built), KeysOf(indexed)) << count;
        EXPECT_TRUE(built == indexed) << count;
    }
}

// Found by fuzzing ("{}" read as JSON): ordering the members of an empty structure stepped past
// the scratch stack's null array.
TEST(PropertyBuilder, EmptyAndSingleMemberStructuresAreBuilt)
{
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartCollection();
        builder.StartStructure();
        builder.EndStructure();
        builder.StartStructure();
        builder.Key(BindingKey("only"));
        builder.Signed(1);
        builder.EndStructure();
        builder.EndCollection();
    }
    ASSERT_EQ(built.GetKind(), Kind::Collection);
    ASSERT_EQ(built.Size(), 2u);
    EXPECT_EQ(built.At(0).GetKind(), Kind::Structure);
    // With no members to show its kind, the structure must still come out as a structure, not as
    // an empty property.
    EXPECT_EQ(built.At(0).Size(), 0u);
    EXPECT_EQ(KeysOf(built.At(1)), (std::vector<std::string>{"only"}));
}

TEST(PropertyBuilder, BuildsNestedContainersAndScalarsAtTheirFinalSize)
{
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartCollection();
        builder.Null();
        builder.Bool(true);
        builder.Double(2.5);
        builder.String(BindingKey("text"));
        builder.StartStructure();
        builder.Key(BindingKey("z"));
        builder.StartCollection();
        builder.EndCollection();
        builder.Key(BindingKey("a"));
        builder.Unsigned(7);
        builder.EndStructure();
        builder.EndCollection();
    }
    BindingProperty expected;
    // An appended element that is given no value stands for what Null() builds.
    expected.Append();
    expected.Append().SetBool(true);
    expected.Append().SetDouble(2.5);
    expected.Append().SetString("text");
    BindingProperty& last = expected.Append();
    last["z"].SetCollection();
    last["a"].SetUnsigned(7);
    EXPECT_TRUE(built == expected);
    EXPECT_EQ(built.Elements().size(), 5u);
    // "z" was sent before "a", yet "a" comes first: members end up ordered by key, not by arrival.
    EXPECT_EQ(built.At(4).MembersBegin()->GetKey(), "a");
}

TEST(PropertyBuilder, ReplacedMembersGiveBackTheirTexts)
{
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartStructure();
        builder.Key(BindingKey("k"));
        builder.String(BindingKey("gone"));
        builder.Key(BindingKey("z"));
        builder.String(BindingKey("stays"));
        // The second "k" replaces a text with a whole structure, and the third replaces that
        // structure with a text, so both kinds of value have to be released.
        builder.Key(BindingKey("k"));
        builder.StartStructure();
        builder.Key(BindingKey("inner"));
        builder.String(BindingKey("deep"));
        builder.EndStructure();
        builder.Key(BindingKey("k"));
        builder.String(BindingKey("kept"));
        builder.EndStructure();
    }
    EXPECT_EQ(KeysOf(built), (std::vector<std::string>{"k", "z"}));
    EXPECT_EQ(*built.Find("k").GetString(), "kept");
    const PropertyArena& arena = *built.GetArenaIfCreated();
    // "inner" is a key and "deep" a value inside the replaced structure, so the release must reach
    // nested members too.
    for (const char* text : {"gone", "inner", "deep"}) {
        EXPECT_EQ(arena.ReferenceCount(text), 0u) << text;
    }
    // Three "k" keys were sent; the two that lost must each have returned their reference.
    EXPECT_EQ(arena.ReferenceCount("k"), 1u);
    EXPECT_EQ(arena.InternedCount(), 4u);  // k, z, stays, kept
}

TEST(PropertyBuilder, ABuilderLeftOpenGivesBackEverythingItHeld)
{
    BindingProperty root;
    {
        PropertyBuilder builder(root);
        builder.StartStructure();
        builder.Key(BindingKey("list"));
        builder.StartCollection();
        builder.String(BindingKey("element"));
        builder.StartStructure();
        builder.Key(BindingKey("closed"));
        builder.String(BindingKey("value"));
        builder.EndStructure();
        builder.Key(BindingKey("pending key"));  // inside a collection: never used
        // The structure inside the list is closed and no longer counts, which leaves the outer
        // structure and the list.
        EXPECT_EQ(builder.GetDepth(), 2u);
    }
    // The outermost structure was not ended, so nothing reached the root.
    EXPECT_TRUE(root.IsEmpty());
    ASSERT_NE(root.GetArenaIfCreated(), nullptr);
    EXPECT_EQ(root.GetArenaIfCreated()->InternedCount(), 0u);
}

}  // namespace
}  // namespace Vorn

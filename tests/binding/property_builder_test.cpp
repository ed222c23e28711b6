#include "binding/property_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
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

// Lists of structures repeat their key sequences; each structure must still get its own order,
// whichever sequences came before it and however many.
TEST(PropertyBuilder, StructuresRepeatingKeySequencesAreOrderedLikeIndexing)
{
    const std::vector<std::vector<std::string>> sequences = {
        {"tier", "rank", "wins", "losses"},
        {"tier", "rank", "wins", "losses"},
        {"rank", "tier", "losses", "wins"},  // the same keys, another order
        {"tier", "rank", "wins"},            // a prefix
        {"tier", "rank", "wins", "losses", "tier"},  // a repeated key: the later stays
        {"b", "a"}, {"c", "a"}, {"d", "a"}, {"e", "a"}, {"f", "a"}, {"g", "a"}, {"h", "a"}, {"i", "a"},
        {"tier", "rank", "wins", "losses"},  // after more sequences than are remembered
        {"b", "a"},
        {"", "z", "y"},                      // the empty key is shared, not counted
        {"", "z", "y"},
    };
    BindingProperty indexed;
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartCollection();
        for (size_t round = 0; round < 3; ++round) {
            for (size_t at = 0; at < sequences.size(); ++at) {
                BindingProperty& element = indexed.Append();
                element.SetStructure();
                builder.StartStructure();
                int value = 0;
                for (const std::string& key : sequences[at]) {
                    element[key].SetSigned(++value);
                    builder.Key(BindingKey(key));
                    builder.Signed(value);
                }
                builder.EndStructure();
            }
        }
        builder.EndCollection();
    }
    ASSERT_EQ(built.Size(), indexed.Size());
    for (size_t at = 0; at < built.Size(); ++at) {
        EXPECT_EQ(KeysOf(built.At(at)), KeysOf(indexed.At(at))) << at;
    }
    EXPECT_TRUE(built == indexed);
    EXPECT_EQ(built.GetArenaIfCreated()->ReferenceCount("tier"), 3u * 6u);  // six structures a round hold it
}

// A remembered order is found by the addresses of its keys: while it is remembered, keys whose
// members were all dropped must not be freed, or new texts could take their addresses and the
// next structure the wrong order.
TEST(PropertyBuilder, KeysOfARememberedOrderOutliveTheirMembers)
{
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartCollection();
        builder.StartStructure();
        builder.Key(BindingKey("x"));
        builder.StartStructure();
        builder.Key(BindingKey("b"));
        builder.Signed(1);
        builder.Key(BindingKey("a"));
        builder.Signed(2);
        builder.EndStructure();
        builder.Key(BindingKey("x"));  // drops the structure above, and with it "a" and "b"
        builder.Signed(0);
        builder.EndStructure();
        builder.StartStructure();
        builder.Key(BindingKey("c"));
        builder.Signed(3);
        builder.Key(BindingKey("d"));
        builder.Signed(4);
        builder.EndStructure();
        builder.EndCollection();
    }
    ASSERT_EQ(built.Size(), 2u);
    EXPECT_EQ(KeysOf(built.At(1)), (std::vector<std::string>{"c", "d"}));
    // The builder gave its references back when it went.
    const PropertyArena& arena = *built.GetArenaIfCreated();
    EXPECT_EQ(arena.ReferenceCount("a"), 0u);
    EXPECT_EQ(arena.ReferenceCount("b"), 0u);
    EXPECT_EQ(arena.ReferenceCount("c"), 1u);
    EXPECT_EQ(arena.InternedCount(), 3u);  // x, c, d
}

// A structure follows the remembered order of the one closed before it at its depth. When a
// structure inside it brings a new key sequence and the memo, full, gives it that very order's
// place, the outer structure must go on without it (under the address sanitizer, any use of the
// replaced order's keys is an error).
TEST(PropertyBuilder, AStructureWhoseOrderIsReplacedWhileOpenIsReadAsGiven)
{
    const std::vector<std::vector<std::string>> filling = {
        {"s0", "a"}, {"s1", "a"}, {"s2", "a"}, {"s3", "a"}, {"s4", "a"}, {"s5", "a"}, {"s6", "a"}, {"s7", "a"},
    };
    const std::vector<std::string> inner = {"q", "p", "o", "n", "m", "l", "k", "j"};
    BindingProperty indexed;
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartCollection();
        const auto flat = [&](const std::vector<std::string>& keys) {
            BindingProperty& expected = indexed.Append();
            expected.SetStructure();
            builder.StartStructure();
            for (const std::string& key : keys) {
                expected[key].SetSigned(1);
                builder.Key(std::string_view(key));
                builder.Signed(1);
            }
            builder.EndStructure();
        };
        for (const std::vector<std::string>& keys : filling) {
            flat(keys);
        }
        flat(filling[0]);  // the hint of the next structure: the oldest remembered order
        BindingProperty& expected = indexed.Append();
        expected.SetStructure();
        builder.StartStructure();
        builder.Key(std::string_view("s0"));
        expected["s0"].SetStructure();
        builder.StartStructure();
        for (const std::string& key : inner) {
            expected["s0"][key].SetSigned(2);
            builder.Key(std::string_view(key));
            builder.Signed(2);
        }
        builder.EndStructure();
        expected["a"].SetSigned(3);
        builder.Key(std::string_view("a"));
        builder.Signed(3);
        builder.EndStructure();
        flat(filling[0]);
        builder.EndCollection();
    }
    ASSERT_EQ(built.Size(), indexed.Size());
    for (size_t at = 0; at < built.Size(); ++at) {
        EXPECT_EQ(KeysOf(built.At(at)), KeysOf(indexed.At(at))) << at;
    }
    EXPECT_TRUE(built == indexed);
}

// Lists of nested structures whose key sequences mostly repeat, now and then change, and are
// more than the memo keeps: every structure must come out as indexing builds it, whatever the
// remembered orders its keys were matched against.
TEST(PropertyBuilder, NestedListsOfVaryingKeySequencesAreReadAsGiven)
{
    std::mt19937 random(7);
    const std::vector<std::vector<std::string>> sequences = {
        {"id", "name", "tier"}, {"id", "name", "tier", "rank"}, {"name", "id"}, {"a"}, {"b", "a"},
        {"previousDayLeaguePosition", "id"}, {"id", "name", "id"}, {"x", "y", "z"}, {"z", "y", "x"},
        {"q", "r"}, {"r", "q", "s"}, {"t"},
    };
    BindingProperty indexed;
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        // One structure at `depth` below the root's list, given as indexing builds it.
        const auto structure = [&](auto& self, BindingProperty& expected, int depth) -> void {
            expected.SetStructure();
            builder.StartStructure();
            const std::vector<std::string>& keys = random() % 4 == 0 ? sequences[random() % sequences.size()]
                                                                      : sequences[static_cast<size_t>(depth)];
            for (const std::string& key : keys) {
                builder.Key(std::string_view(key));
                if (depth < 3 && random() % 3 == 0) {
                    BindingProperty nested;
                    self(self, nested, depth + 1);
                    expected[key] = nested;
                } else {
                    const int64_t value = static_cast<int64_t>(random() % 100);
                    expected[key].SetSigned(value);
                    builder.Signed(value);
                }
            }
            builder.EndStructure();
        };
        builder.StartCollection();
        for (int at = 0; at < 400; ++at) {
            BindingProperty element;
            structure(structure, element, 0);
            indexed.Append() = element;
        }
        builder.EndCollection();
    }
    ASSERT_EQ(built.Size(), indexed.Size());
    for (size_t at = 0; at < built.Size(); ++at) {
        ASSERT_TRUE(built.At(at) == indexed.At(at)) << at;
    }
}

// Of the values given for one key, which stays: the last, or under LastNonEmptyStays the last
// that is not Null; the values that do not stay give back their texts.
// A list's structures are read against the keys of the one before at each position: keys that
// only start alike, run longer, hold a NUL or come in another order must still be read as given.
TEST(PropertyBuilder, KeysNearTheLastStructuresKeysAreReadAsGiven)
{
    using namespace std::string_literals;
    const std::vector<std::vector<std::string>> structures = {
        {"id", "name", "tier"},
        {"id", "name", "tier"},
        {"id", "nam", "tier"},
        {"id", "names", "tier"},
        {"id", "name", "tier\0x"s},
        {"tier", "id", "name"},
        {"", "name", "tier"},
        {"id", "name", "tier", "rank"},
        {"id", "name"},
        // Long keys that share their first and last eight bytes, differing only in between.
        {"previousDayLeaguePosition", "timeUntilInactivityStatusChanges"},
        {"previousDayLeaguePosition", "timeUntilInactivityStatusChanges"},
        {"previousDayXeaguePosition", "timeUntilInactivityXtatusChanges"},
    };
    BindingProperty indexed;
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartCollection();
        for (size_t at = 0; at < structures.size(); ++at) {
            BindingProperty& expected = indexed[at];
            expected.SetStructure();
            builder.StartStructure();
            for (size_t member = 0; member < structures[at].size(); ++member) {
                const std::string& key = structures[at][member];
                expected[std::string_view(key)].SetUnsigned(member);
                builder.Key(std::string_view(key));
                builder.Unsigned(member);
            }
            builder.EndStructure();
        }
        builder.EndCollection();
    }
    for (size_t at = 0; at < structures.size(); ++at) {
        EXPECT_EQ(KeysOf(built.At(at)), KeysOf(indexed.At(at))) << at;
    }
    EXPECT_TRUE(built == indexed);
}

TEST(PropertyBuilder, RepeatedKeysKeepTheValueTheirRuleNames)
{
    using Rule = PropertyBuilder::RepeatedKeys;
    enum class Given { Null, Text, Blob, Structure };
    struct Case {
        std::vector<Given> values;  // each given for key "k", the n-th as the n-th of its kind
        Rule rule;
        Kind expected;
    };
    const std::vector<Case> cases{
        {{Given::Text, Given::Null}, Rule::LastStays, Kind::Empty},
        {{Given::Text, Given::Null}, Rule::LastNonEmptyStays, Kind::String},
        {{Given::Structure, Given::Null, Given::Null}, Rule::LastNonEmptyStays, Kind::Structure},
        {{Given::Null, Given::Blob}, Rule::LastNonEmptyStays, Kind::Blob},
        {{Given::Blob, Given::Null, Given::Text}, Rule::LastNonEmptyStays, Kind::String},
        {{Given::Null, Given::Null}, Rule::LastNonEmptyStays, Kind::Empty},
        {{Given::Text, Given::Blob}, Rule::LastStays, Kind::Blob},
    };
    for (size_t at = 0; at < cases.size(); ++at) {
        const Case& c = cases[at];
        BindingProperty built;
        {
            PropertyBuilder builder(built, c.rule);
            builder.StartStructure();
            builder.Key(BindingKey("other"));
            builder.Signed(1);
            for (const Given given : c.values) {
                builder.Key(BindingKey("k"));
                switch (given) {
                case Given::Null:
                    builder.Null();
                    break;
                case Given::Text:
                    builder.String(BindingKey("text"));
                    break;
                case Given::Blob: {
                    const uint8_t bytes[] = {1, 2, 3};
                    builder.Blob(bytes, sizeof(bytes));
                    break;
                }
                case Given::Structure:
                    builder.StartStructure();
                    builder.Key(BindingKey("inner"));
                    builder.String(BindingKey("deep"));
                    builder.EndStructure();
                    break;
                }
            }
            builder.EndStructure();
        }
        SCOPED_TRACE(at);
        ASSERT_EQ(KeysOf(built), (std::vector<std::string>{"k", "other"}));
        const BindingProperty& kept = built.Find("k");
        EXPECT_EQ(kept.GetKind(), c.expected);
        if (c.expected == Kind::Blob) {
            EXPECT_EQ(kept.GetBlob(), (std::vector<uint8_t>{1, 2, 3}));
        }
        const PropertyArena& arena = *built.GetArenaIfCreated();
        EXPECT_EQ(arena.ReferenceCount("text"), c.expected == Kind::String ? 1u : 0u);
        EXPECT_EQ(arena.ReferenceCount("deep"), c.expected == Kind::Structure ? 1u : 0u);
    }
}

// A built structure holds its members and their first array in one block; members added later
// must leave the built ones where they are, and every member must go back exactly once.
TEST(PropertyBuilder, BuiltStructuresGrowMemberByMemberWithoutMovingTheirMembers)
{
    BindingProperty built;
    {
        PropertyBuilder builder(built);
        builder.StartStructure();
        builder.Key(BindingKey("d"));
        builder.String(BindingKey("four"));
        builder.Key(BindingKey("b"));
        builder.Signed(2);
        builder.EndStructure();
    }
    BindingProperty& b = built["b"];
    BindingProperty& d = built["d"];
    for (const char* key : {"a", "c", "e", "f", "g", "h", "i", "j", "k"}) {
        built[key].SetString(key);
    }
    EXPECT_EQ(&built["b"], &b);
    EXPECT_EQ(&built["d"], &d);
    EXPECT_EQ(b.GetSigned(), 2);
    EXPECT_EQ(*d.GetString(), "four");
    EXPECT_EQ(KeysOf(built), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}));

    BindingProperty copy = built;
    EXPECT_TRUE(copy == built);
    // Replacing the structure gives back every text, the built members' and the added ones'.
    built.SetSigned(0);
    const PropertyArena& arena = *built.GetArenaIfCreated();
    EXPECT_EQ(arena.ReferenceCount("four"), 0u);
    EXPECT_EQ(arena.ReferenceCount("k"), 0u);
    EXPECT_EQ(arena.InternedCount(), 0u);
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

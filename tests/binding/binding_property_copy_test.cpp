// Copy and move of values: deep copies into the right arena, moves between roots and out of
// trees, and the cases where source and destination lie inside one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "binding/property_arena.h"

namespace Vorn {
namespace {

using Kind = BindingPropertyKind;

// {"a": {"b": "text", "c": [1, "text"]}, "d": 3}
BindingProperty MakeSample()
{
    // The tests count on this layout: a missing member is created when it is first indexed, and
    // Append turns an empty value into a collection. The arena ends up with five texts, the keys
    // a, b, c and d plus "text", which is referenced twice.
    BindingProperty value;
    value["a"]["b"].SetString("text");
    value["a"]["c"].Append().SetSigned(1);
    value["a"]["c"].Append().SetString("text");
    value["d"].SetUnsigned(3);
    return value;
}

// {"b": "text", "c": [1, "text"]}
BindingProperty MakeInner()
{
    // Equals member a of MakeSample but is built as a root of its own, so the two functions have
    // to be changed together.
    BindingProperty value;
    value["b"].SetString("text");
    value["c"].Append().SetSigned(1);
    value["c"].Append().SetString("text");
    return value;
}

TEST(BindingPropertyCopy, CopyConstructorMakesANewRootWithItsOwnArena)
{
    const BindingProperty source = MakeSample();
    const BindingProperty copy(source);
    // The two trees use different arenas, so equality has to rest on content and not on shared
    // text entries.
    EXPECT_TRUE(copy == source);
    EXPECT_TRUE(copy.OwnsArena());
    ASSERT_NE(copy.GetArenaIfCreated(), nullptr);
    EXPECT_NE(copy.GetArenaIfCreated(), source.GetArenaIfCreated());
    EXPECT_EQ(copy.Find("a").GetArenaIfCreated(), copy.GetArenaIfCreated());
    EXPECT_EQ(copy.GetArenaIfCreated()->ReferenceCount("text"), 2u) << "texts are interned again in the copy";
    EXPECT_EQ(source.GetArenaIfCreated()->ReferenceCount("text"), 2u);
}

TEST(BindingPropertyCopy, CopyingAChildOutGivesARoot)
{
    // The source is not const because operator[] may add a member; the size check at the end shows
    // that indexing an existing one adds nothing.
    BindingProperty source = MakeSample();
    const BindingProperty copy(source["a"]);
    EXPECT_TRUE(copy.OwnsArena());
    EXPECT_TRUE(copy == MakeInner());
    EXPECT_EQ(source.Size(), 2u);
}

TEST(BindingPropertyCopy, AssignmentCopiesIntoTheDestinationArena)
{
    const BindingProperty source = MakeSample();
    BindingProperty target;
    target["x"]["old"].SetString("old text");
    // Assigning to a member replaces its content but leaves it part of the tree. The former key
    // and string are released from the target's arena, and the two uses of "text" are counted
    // there instead.
    target["x"] = source;
    PropertyArena* const arena = target.GetArenaIfCreated();
    EXPECT_TRUE(target.Find("x") == source);
    EXPECT_FALSE(target.Find("x").OwnsArena());
    EXPECT_EQ(target.Find("x").Find("a").Find("c").At(1).GetArenaIfCreated(), arena);
    EXPECT_EQ(arena->ReferenceCount("old text"), 0u);
    EXPECT_EQ(arena->ReferenceCount("old"), 0u);
    EXPECT_EQ(arena->ReferenceCount("text"), 2u);
}

TEST(BindingPropertyCopy, EveryKindSurvivesARoundTrip)
{
    BindingProperty source;
    source["bool"].SetBool(true);
    source["signed"].SetSigned(-5);
    source["unsigned"].SetUnsigned(5);
    source["float"].SetDouble(2.5);
    source["string"].SetString(std::string(100, 's'));
    source["emptyString"].SetString("");
    source["blob"].SetBlob(std::vector<uint8_t>{0, 255});
    source["enum"].SetEnum(-9, &StaticTypeId<int64_t>());
    // An empty collection and an empty structure hold no elements, so only their kind tells them
    // apart from each other and from an empty value.
    source["collection"].SetCollection();
    source["structure"].SetStructure();
    // Indexing alone creates the member, which stays empty.
    source["empty"];
    const BindingProperty copy(source);
    ASSERT_TRUE(copy == source);
    // The enum type is identified by the address of its type id, so the copy must carry the same
    // pointer.
    EXPECT_EQ(copy.Find("enum").GetEnum().type, &StaticTypeId<int64_t>());
    EXPECT_EQ(copy.Find("collection").GetKind(), Kind::Collection);
    EXPECT_EQ(copy.Find("structure").GetKind(), Kind::Structure);
    EXPECT_EQ(copy.Find("emptyString").GetKind(), Kind::String);
    EXPECT_EQ(copy.Find("empty").GetKind(), Kind::Empty);
    EXPECT_NE(copy.Find("blob").GetBlob().data(), source.Find("blob").GetBlob().data());
}

TEST(BindingPropertyCopy, SelfAssignmentChangesNothing)
{
    BindingProperty value = MakeSample();
    BindingProperty& alias = value;
    value = alias;
    EXPECT_TRUE(value == MakeSample());
    // Both sides name the same member, so clearing the destination first would lose the value.
    value["a"] = value["a"];
    EXPECT_TRUE(value == MakeSample());
    // Moving from another value leaves the source empty, but here source and destination are one
    // object and the content must stay.
    value = std::move(alias);
    EXPECT_TRUE(value == MakeSample());
}

TEST(BindingPropertyAliasing, AssigningAMemberToItsParent)
{
    BindingProperty value = MakeSample();
    // The source lies inside the destination, so it must be read before the old content is
    // destroyed. Afterwards "text" is counted 2 and not 4, and the keys a and d are gone with the
    // outer structure.
    value = value["a"];
    EXPECT_TRUE(value == MakeInner());
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount("text"), 2u);
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount("a"), 0u);
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount("d"), 0u);

    BindingProperty list;
    // This builds [["deep"]]; the first assignment peels it to ["deep"], the second to the string
    // itself.
    list.Append().Append().SetString("deep");
    list = list[0];
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(*list.At(0).GetString(), "deep");
    list = list[0];
    EXPECT_EQ(*list.GetString(), "deep");
}

TEST(BindingPropertyAliasing, MovingAMemberIntoItsParent)
{
    BindingProperty value = MakeSample();
    // The member must be detached or copied before its parent lets go of the old members, since it
    // would be destroyed with them.
    value = std::move(value["a"]);
    EXPECT_TRUE(value == MakeInner());
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount("text"), 2u);
    EXPECT_EQ(value.GetArenaIfCreated()->InternedCount(), 3u) << "b, c and text";

    BindingProperty list;
    list.Append()["k"].SetString("v");
    list = std::move(list[0]);
    EXPECT_EQ(*list.Find("k").GetString(), "v");

    BindingProperty text;
    text["s"].SetString(std::string(30, 't'));
    // The string entry has to survive the release of the structure that referenced it: its count
    // ends at 1, while the key s drops to 0.
    text = std::move(text["s"]);
    EXPECT_EQ(*text.GetString(), std::string(30, 't'));
    EXPECT_EQ(text.GetArenaIfCreated()->ReferenceCount(std::string(30, 't')), 1u);
    EXPECT_EQ(text.GetArenaIfCreated()->ReferenceCount("s"), 0u);
}

TEST(BindingPropertyAliasing, AssigningAValueToItsOwnMember)
{
    BindingProperty value;
    value["a"].SetSigned(1);
    value["self"] = value;
    // The member exists (empty) when the copy is taken, so the copy holds it empty.
    BindingProperty expected;
    expected["a"].SetSigned(1);
    expected["self"]["a"].SetSigned(1);
    expected["self"]["self"];
    EXPECT_TRUE(value == expected);

    BindingProperty list;
    list.Append().SetString("x");
    // From ["x"], element 0 is replaced by a copy of the whole list, giving [["x"]]. The copy has
    // to be complete before the element changes, or it would contain itself.
    list[0] = list;
    BindingProperty expectedList;
    expectedList.Append().Append().SetString("x");
    EXPECT_TRUE(list == expectedList);
}

TEST(BindingPropertyAliasing, MovingAValueIntoItsOwnMemberLeavesNothingBehind)
{
    BindingProperty value = MakeSample();
    // The destination is part of the source. Emptying the source after the move also destroys the
    // member that received the value, so no text stays interned.
    value["a"] = std::move(value);
    EXPECT_TRUE(value.IsEmpty()) << "the source ends empty, and the member went with it";
    ASSERT_NE(value.GetArenaIfCreated(), nullptr);
    EXPECT_EQ(value.GetArenaIfCreated()->InternedCount(), 0u);

    BindingProperty nested = MakeSample();
    // The same one level down: a is emptied and takes b with it, but a itself remains as a member,
    // so the size is still 2.
    nested["a"]["b"] = std::move(nested["a"]);
    EXPECT_EQ(nested.Size(), 2u);
    EXPECT_TRUE(nested.Find("a").IsEmpty());
    EXPECT_EQ(nested.Find("d").GetUnsigned(), 3u);
    EXPECT_EQ(nested.GetArenaIfCreated()->ReferenceCount("text"), 0u);
}

TEST(BindingPropertyAliasing, SettingAValueFromItsOwnContent)
{
    BindingProperty value;
    value.SetString(std::string(40, 'q'));
    // The argument refers to the very text that the value is about to release, so the new
    // reference must be taken before the old one is dropped.
    value.SetString(*value.GetString());
    EXPECT_EQ(*value.GetString(), std::string(40, 'q'));
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount(std::string(40, 'q')), 1u);

    // The view points into the current text and must be read before that text is released.
    value.SetString(std::string_view(*value.GetString()).substr(0, 3));
    EXPECT_EQ(*value.GetString(), "qqq");

    value.SetBlob(std::vector<uint8_t>(64, 7));
    value.SetBlob(value.GetBlob());
    EXPECT_EQ(value.GetBlob(), std::vector<uint8_t>(64, 7));

    BindingProperty tree;
    tree["a"].SetString("member text");
    // Turning the tree into a string destroys its members, including the one that holds the
    // argument.
    tree.SetString(*tree.Find("a").GetString());
    EXPECT_EQ(*tree.GetString(), "member text");
}

// The name is interned before the value turns into a structure, which releases the old text.
TEST(BindingPropertyAliasing, NamingAMemberAfterTheValuesOwnText)
{
    const std::string text(40, 'k');
    BindingProperty value;
    value.SetString(text);
    value[*value.GetString()].SetUnsigned(1);
    ASSERT_EQ(value.GetKind(), Kind::Structure);
    ASSERT_EQ(value.Size(), 1u);
    EXPECT_EQ(value.Find(text).GetUnsigned(), 1u);
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount(text), 1u) << "only the key holds the text";

    BindingProperty list;
    list.Append().SetString("short");
    list.Append().SetString(text);
    list[*list.At(1).GetString()].SetSigned(-2);
    ASSERT_EQ(list.GetKind(), Kind::Structure);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Find(text).GetSigned(), -2);
    EXPECT_EQ(list.GetArenaIfCreated()->ReferenceCount(text), 1u);
    EXPECT_EQ(list.GetArenaIfCreated()->ReferenceCount("short"), 0u);
}

TEST(BindingPropertyMove, RootIntoRootTakesTheArenaWithoutCopying)
{
    BindingProperty source = MakeSample();
    PropertyArena* const arena = source.GetArenaIfCreated();
    // The address of a member is kept so that it can be compared after the move; a copy would
    // place the member elsewhere.
    const BindingProperty* const memberA = &source.Find("a");
    BindingProperty target(std::move(source));
    EXPECT_EQ(target.GetArenaIfCreated(), arena);
    EXPECT_EQ(&target.Find("a"), memberA) << "nothing was copied";
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_TRUE(source.OwnsArena());

    BindingProperty other;
    other["old"].SetString("old");
    PropertyArena* const otherArena = other.GetArenaIfCreated();
    // Both sides are roots, so they exchange arenas, and the one handed to the source has already
    // been cleared of the old content.
    other = std::move(target);
    EXPECT_EQ(other.GetArenaIfCreated(), arena);
    EXPECT_TRUE(other == MakeSample());
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.GetArenaIfCreated(), otherArena) << "the source takes the former arena, emptied";
    EXPECT_EQ(otherArena->InternedCount(), 0u);
}

TEST(BindingPropertyMove, MovingAMemberOutCopiesAndLeavesItEmptyButPresent)
{
    BindingProperty source = MakeSample();
    // A member uses its root's arena and cannot take it along, so the content is copied into a new
    // arena and then cleared in the source. The key a stays.
    BindingProperty taken(std::move(source["a"]));
    EXPECT_TRUE(taken == MakeInner());
    EXPECT_NE(taken.GetArenaIfCreated(), source.GetArenaIfCreated());
    EXPECT_TRUE(source.HasMember("a"));
    EXPECT_TRUE(source.Find("a").IsEmpty());
    EXPECT_EQ(source.GetArenaIfCreated()->ReferenceCount("text"), 0u);
}

TEST(BindingPropertyMove, MovingARootIntoAChildCopiesIntoTheTree)
{
    BindingProperty source = MakeInner();
    BindingProperty tree;
    // The nodes of a tree share the arena of its root, so the incoming content is copied into it
    // and the source's own arena is left empty.
    tree["slot"] = std::move(source);
    EXPECT_TRUE(tree.Find("slot") == MakeInner());
    EXPECT_EQ(tree.Find("slot").Find("c").GetArenaIfCreated(), tree.GetArenaIfCreated());
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(source.GetArenaIfCreated()->InternedCount(), 0u);
}

TEST(BindingPropertyMove, MovingBetweenSiblings)
{
    BindingProperty tree = MakeSample();
    // Since C++17 the right side of an assignment is evaluated first, so the reference to a exists
    // before tree["z"] adds a member. The result relies on that insertion leaving the reference
    // valid.
    tree["z"] = std::move(tree["a"]);
    EXPECT_TRUE(tree.Find("z") == MakeInner());
    EXPECT_TRUE(tree.HasMember("a"));
    EXPECT_TRUE(tree.Find("a").IsEmpty());
    EXPECT_EQ(tree.GetArenaIfCreated()->ReferenceCount("text"), 2u);
}

TEST(BindingPropertyMove, MovingIntoAStdVectorKeepsValuesIntact)
{
    std::vector<BindingProperty> values;
    for (int i = 0; i < 100; ++i) {
        BindingProperty value;
        value["i"].SetSigned(i);
        // As the vector grows it moves or copies the values already stored, and each must come
        // through as a root with its own arena.
        values.push_back(std::move(value));
    }
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(values[i].Find("i").GetSigned(), i);
        EXPECT_TRUE(values[i].OwnsArena());
    }
}

TEST(BindingPropertyInterning, SharedTextsAreCountedPerTree)
{
    BindingProperty tree;
    tree["one"].SetString("same");
    tree["two"].SetString("same");
    PropertyArena* const arena = tree.GetArenaIfCreated();
    EXPECT_EQ(arena->ReferenceCount("same"), 2u);
    // The three entries are the keys one and two and the shared string.
    EXPECT_EQ(arena->InternedCount(), 3u);
    // Reset empties the value but leaves it in the tree, so its key stays counted.
    tree["one"].Reset();
    EXPECT_EQ(arena->ReferenceCount("same"), 1u);
    tree["two"].Reset();
    EXPECT_EQ(arena->ReferenceCount("same"), 0u);
    EXPECT_EQ(arena->InternedCount(), 2u) << "only the keys one and two are left";
}

TEST(BindingPropertyInterning, KeysAndStringsShareEntries)
{
    BindingProperty tree;
    tree["k"].SetString("k");
    tree["list"].Append()["k"].SetString("k");
    PropertyArena* const arena = tree.GetArenaIfCreated();
    // Two keys and two strings spell k, at two levels of the tree, and all four count on one
    // entry.
    EXPECT_EQ(arena->ReferenceCount("k"), 4u);
    tree.Reset();
    EXPECT_EQ(arena->InternedCount(), 0u);
    EXPECT_EQ(tree.GetArenaIfCreated(), arena);
}

TEST(BindingPropertyInterning, SetStringHashedTakesTheCallersTextOnlyWhenNew)
{
    BindingProperty value;
    std::string text(64, 'h');
    // The address is read before the move. With 64 characters the text is too long for the inline
    // buffer of the common std::string implementations, so moving it hands over the heap buffer; a
    // short text would be copied to a new address.
    const char* const buffer = text.data();
    value["a"].SetStringHashed(std::move(text));
    EXPECT_EQ(value.Find("a").GetString()->data(), buffer) << "the new entry holds the caller's buffer";

    std::string again(64, 'h');
    value["b"].SetStringHashed(std::move(again));
    EXPECT_EQ(value.Find("b").GetString()->data(), buffer) << "the existing entry is shared";
    EXPECT_EQ(value.GetArenaIfCreated()->ReferenceCount(std::string(64, 'h')), 2u);

    // The explicit length carries the NUL into the string, and the stored text is cut there.
    value["c"].SetStringHashed(std::string("cut\0here", 8));
    EXPECT_EQ(*value.Find("c").GetString(), "cut");
}

TEST(BindingPropertyInterning, TextsEndAtTheirFirstNul)
{
    BindingProperty value;
    value.SetString(std::string("ab\0cd", 5));
    EXPECT_EQ(*value.GetString(), "ab");
    value.SetString(std::string_view("\0x", 2));
    EXPECT_EQ(*value.GetString(), "");
}

TEST(BindingPropertyInterning, ManyDistinctTextsGrowTheSet)
{
    BindingProperty value;
    for (int i = 0; i < 500; ++i) {
        value.Append().SetString("text number " + std::to_string(i));
    }
    PropertyArena* const arena = value.GetArenaIfCreated();
    // Collection elements have no keys, so the 500 strings are the only entries.
    EXPECT_EQ(arena->InternedCount(), 500u);
    EXPECT_GE(arena->BucketCount(), arena->InternedCount()) << "load factor at most 1";
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(arena->ReferenceCount("text number " + std::to_string(i)), 1u);
    }
    value.Reset();
    EXPECT_EQ(arena->InternedCount(), 0u);
}

TEST(PropertyArenaInterning, StartsWithEightBucketsAndNeverCountsTheEmptyText)
{
    PropertyArena arena;
    EXPECT_EQ(arena.BucketCount(), 8u);
    // The empty text gets one shared entry outside the arena's count, and releasing that entry
    // leaves the count at zero.
    InternedKey* const empty = arena.Intern(BindingKey(""));
    EXPECT_EQ(empty, &SharedEmptyKey);
    arena.Release(empty);
    EXPECT_EQ(arena.InternedCount(), 0u);

    InternedKey* const first = arena.Intern(BindingKey("word"));
    InternedKey* const second = arena.Intern(BindingKey(std::string("word")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetCount(), 2u);
    EXPECT_EQ(first->GetHash(), HashText("word"));
    EXPECT_EQ(arena.Find(BindingKey("word")), first);
    // Each Intern needs its own Release; the entry disappears when the second one takes the count
    // from 1 to 0.
    arena.Release(first);
    arena.Release(second);
    EXPECT_EQ(arena.Find(BindingKey("word")), nullptr);
}

// A few texts stay in the inline buckets, a few dozen grow the set twice at most, and a large set
// keeps between 2 and 4 buckets per text.
TEST(PropertyArenaInterning, TheSetGrowsSeldomForSmallTreesAndStaysNearItsNeed)
{
    struct Case {
        int texts;
        int mostGrowths;
        uint32_t mostBucketsPerText;
    };
    const Case cases[] = {{4, 0, 2}, {64, 2, 4}, {5000, 12, 4}};
    for (const Case& test : cases) {
        PropertyArena arena;
        std::vector<InternedKey*> entries;
        int growths = 0;
        for (int i = 0; i < test.texts; ++i) {
            const size_t buckets = arena.BucketCount();
            entries.push_back(arena.Intern(BindingKey("text " + std::to_string(i))));
            growths += arena.BucketCount() != buckets ? 1 : 0;
        }
        EXPECT_LE(growths, test.mostGrowths) << test.texts;
        EXPECT_GE(arena.BucketCount(), 2u * arena.InternedCount()) << test.texts;
        EXPECT_LE(arena.BucketCount(), test.mostBucketsPerText * arena.InternedCount()) << test.texts;
        for (int i = 0; i < test.texts; ++i) {
            EXPECT_EQ(arena.Find(BindingKey("text " + std::to_string(i))), entries[static_cast<size_t>(i)]);
            arena.Release(entries[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(arena.InternedCount(), 0u);
    }
}

TEST(PropertyArenaInterning, ReleasesInAnyOrderKeepTheOtherTextsFindable)
{
    PropertyArena arena;
    std::vector<std::string> texts;
    std::vector<InternedKey*> entries;
    for (int i = 0; i < 2000; ++i) {
        // 7919 shares no factor with 2000, so the products modulo 2000 hit each number from 0 to
        // 1999 once, in mixed order: i = 1 gives t1919, i = 2 gives t1838. The texts are thus
        // distinct, and a single release removes an entry.
        texts.push_back("t" + std::to_string(i * 7919 % 2000));
        entries.push_back(arena.Intern(BindingKey(texts.back())));
    }
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(5);
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (size_t step = 0; step < order.size(); ++step) {
        arena.Release(entries[order[step]]);
        ASSERT_EQ(arena.Find(BindingKey(texts[order[step]])), nullptr) << texts[order[step]];
        // Checking all remaining texts after each release would take quadratic time, so this runs
        // only at every 97th step, from 0 to 1940.
        if (step % 97 == 0) {
            // Every text still held is found at its own entry.
            for (size_t later = step + 1; later < order.size(); ++later) {
                ASSERT_EQ(arena.Find(BindingKey(texts[order[later]])), entries[order[later]]);
            }
        }
    }
    EXPECT_EQ(arena.InternedCount(), 0u);
}

TEST(BindingPropertyDeepValue, NestedCollectionsDestroyCopyAndCompare)
{
    // At this depth, code that recursed once per level could exhaust the call stack when it
    // destroys, copies or compares the value.
    constexpr int kDepth = 100000;
    BindingProperty root;
    BindingProperty* current = &root;
    for (int i = 0; i < kDepth; ++i) {
        current = &current->Append();
    }
    current->SetString("bottom");

    BindingProperty copy(root);
    EXPECT_TRUE(copy == root);
    // Changing the original at the bottom shows that the copy shares no nodes with it, and that
    // comparison reaches the deepest level.
    current->SetString("changed");
    EXPECT_FALSE(copy == root);

    BindingProperty taken(std::move(root[0]));  // a child: deep copy
    EXPECT_EQ(root.Size(), 1u);
    EXPECT_TRUE(root.At(0).IsEmpty());

    const BindingProperty* walk = &taken;
    int depth = 0;
    while (walk->GetKind() == Kind::Collection) {
        walk = &walk->At(0);
        ++depth;
    }
    // The root held 100000 nested collections above the string; taking its first element drops the
    // outermost, which leaves 99999.
    EXPECT_EQ(depth, kDepth - 1);
    EXPECT_EQ(*walk->GetString(), "changed");

    copy.Reset();
    EXPECT_EQ(copy.GetArenaIfCreated()->InternedCount(), 0u);
}

TEST(BindingPropertyDeepValue, NestedStructuresDestroyCopyAndCompare)
{
    constexpr int kDepth = 100000;
    BindingProperty root;
    BindingProperty* current = &root;
    for (int i = 0; i < kDepth; ++i) {
        // The keys alternate, starting with even, so each of the two is used 50000 times.
        current = &(*current)[i % 2 == 0 ? "even" : "odd"];
    }
    current->SetUnsigned(1);

    BindingProperty copy;
    copy["inside"] = root;
    EXPECT_TRUE(copy.Find("inside") == root);
    EXPECT_EQ(copy.GetArenaIfCreated()->ReferenceCount("even"), kDepth / 2u);
    // This drops the outermost key, so even falls to 49999 while odd stays at 50000.
    root = std::move(root["even"]);  // move a child into its root
    EXPECT_EQ(root.GetArenaIfCreated()->ReferenceCount("odd"), kDepth / 2u);
    EXPECT_EQ(root.GetArenaIfCreated()->ReferenceCount("even"), kDepth / 2u - 1);
}

}  // namespace
}  // namespace Vorn

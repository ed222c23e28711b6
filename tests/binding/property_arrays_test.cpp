// Element and member arrays: small ones come from the tree's pool, large ones from the general
// allocator, and growing, copying, resetting and destroying a tree must agree on which is which.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/property_arena.h"
#include "binding/property_builder.h"
#include "core/memory_counters.h"
#include "core/small_object_pool.h"
#include "support/member_keys.h"

namespace Vorn {
namespace {

using Kind = BindingPropertyKind;
using Testing::KeysOf;

std::string Name(int index)
{
    return "m" + std::to_string(100 + index);
}

// A structure of `count` members m100.. holding their index, and a collection of `count` elements.
BindingProperty SmallTree(int count)
{
    BindingProperty tree;
    for (int index = 0; index < count; ++index) {
        tree["members"][Name(index)].SetSigned(index);
        tree["elements"].Append().SetSigned(index);
    }
    return tree;
}

// The same shape through the readers' builder, which makes each container at its final size.
BindingProperty BuiltTree(int count)
{
    BindingProperty tree;
    PropertyBuilder builder(tree);
    builder.StartStructure();
    builder.Key(BindingKey("members"));
    builder.StartStructure();
    for (int index = count - 1; index >= 0; --index) {
        builder.Key(BindingKey(Name(index)));
        builder.Signed(index);
    }
    builder.EndStructure();
    builder.Key(BindingKey("elements"));
    builder.StartCollection();
    for (int index = 0; index < count; ++index) {
        builder.Signed(index);
    }
    builder.EndCollection();
    builder.EndStructure();
    return tree;
}

void ExpectCounted(const BindingProperty& tree, int count)
{
    const BindingProperty& members = tree.Find("members");
    const BindingProperty& elements = tree.Find("elements");
    ASSERT_EQ(members.Size(), static_cast<size_t>(count));
    ASSERT_EQ(elements.Size(), static_cast<size_t>(count));
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index) {
        names.push_back(Name(index));
        EXPECT_EQ(members.Find(Name(index)).GetSigned(-1), index);
        EXPECT_EQ(elements.At(static_cast<size_t>(index)).GetSigned(-1), index);
    }
    EXPECT_EQ(KeysOf(members), names);
}

// Copies of exact size: as many elements and member pointers as fill a pool block fit it (3 and 9
// on a 64-bit build, 4 and 18 on a 32-bit one).
TEST(PropertyArrays, OnlyArraysPastThePoolBlockUseTheGeneralAllocator)
{
    struct Case {
        int elements;
        int members;
        bool general;
    };
    constexpr int kElements = static_cast<int>(SmallObjectPool::kMaxBlockSize / sizeof(BindingProperty));
    constexpr int kMembers = static_cast<int>(SmallObjectPool::kMaxBlockSize / sizeof(void*));
    const Case cases[] = {{1, 1, false},
                          {kElements, 3, false},
                          {kElements, kMembers, false},
                          {kElements + 1, 1, true},
                          {1, kMembers + 1, true}};
    for (const Case& test : cases) {
        BindingProperty source;
        for (int index = 0; index < test.elements; ++index) {
            source["elements"].Append().SetSigned(index);
        }
        for (int index = 0; index < test.members; ++index) {
            source["members"][Name(index)].SetSigned(index);
        }
        // The first copies set up the arena, its pool pages and its texts; "keep" holds them.
        BindingProperty target;
        target["keep"] = source;
        target["probe"] = source;
        target["probe"].Reset();
        const uint64_t before = ReadMemoryCounters().allocations;
        target["probe"] = source;
        const uint64_t allocations = ReadMemoryCounters().allocations - before;
        EXPECT_EQ(allocations != 0, test.general) << test.elements << " elements, " << test.members << " members";
        EXPECT_TRUE(target.Find("probe") == source);
    }
}

// Arrays of every origin grow past the pool block, then go by Reset (each block back to where it
// came from) or with the root (only general blocks freed, the pool going whole).
TEST(PropertyArrays, ArraysOfEveryOriginGrowAndGo)
{
    for (const int start : {1, 2, 3, 4, 9, 10}) {
        for (const bool built : {false, true}) {
            BindingProperty tree = built ? BuiltTree(start) : BindingProperty(SmallTree(start));
            BindingProperty copy = tree;
            for (BindingProperty* value : {&tree, &copy}) {
                BindingProperty& members = (*value)["members"];
                BindingProperty* const first = &members[Name(0)];
                for (int index = start; index < 40; ++index) {
                    members[Name(index)].SetSigned(index);
                    (*value)["elements"].Append().SetSigned(index);
                }
                ExpectCounted(*value, 40);
                EXPECT_EQ(&members[Name(0)], first) << "members are nodes that never move";
            }
            EXPECT_TRUE(tree == copy);
            copy.Reset();
            EXPECT_EQ(copy.GetKind(), Kind::Empty);
        }
    }
}

// Members inserted in front of the others shift the pointer array while it moves from the nodes'
// block to the pool and on to the general allocator.
TEST(PropertyArrays, MembersInsertedInFrontKeepTheirOrderAcrossEveryMove)
{
    for (const int start : {1, 3}) {
        BindingProperty tree = BuiltTree(start);
        BindingProperty& members = tree["members"];
        for (int index = 39; index >= start; --index) {
            members[Name(index) + "-"].SetSigned(index);
        }
        BindingProperty copy = tree;
        for (int index = 0; index < 40; ++index) {
            const std::string name = index < start ? Name(index) : Name(index) + "-";
            EXPECT_EQ(members.Find(name).GetSigned(-1), index) << name;
            EXPECT_EQ(copy.Find("members").Find(name).GetSigned(-1), index) << name;
        }
        EXPECT_EQ(members.Size(), 40u);
        EXPECT_TRUE(tree == copy);
    }
}

// Reserve and indexing grow from a pool array of the reserved size.
TEST(PropertyArrays, ReservedArraysGrowThroughIndexing)
{
    for (const size_t reserved : {1u, 3u, 4u}) {
        BindingProperty tree;
        tree.SetCollection();
        tree.Reserve(reserved);
        tree[0].SetString("first");
        tree.Reserve(reserved + 1);
        tree[30].SetSigned(30);
        ASSERT_EQ(tree.Size(), 31u);
        EXPECT_EQ(*tree.At(0).GetString(), "first");
        EXPECT_TRUE(tree.At(15).IsEmpty());
        EXPECT_EQ(tree.At(30).GetSigned(), 30);
        BindingProperty copy = tree;
        tree.Reset();
        EXPECT_EQ(copy.Size(), 31u);
    }
}

}  // namespace
}  // namespace Vorn

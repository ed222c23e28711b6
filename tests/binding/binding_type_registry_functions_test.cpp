// Functions in the registry: indexing by name, the generation counter, and ownership of records
// through replace and remove sequences.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/registry_test_support.h"

namespace Vorn {
namespace {

using Testing::CountingHandler;

// Attaches a handler that counts its destruction into `destroyed`.
void AttachCountingHandler(BindingFunctionRecord* record, const BindingTypeRegistry& registry, int& destroyed)
{
    // The handler keeps a reference to the counter and writes to it when it is destroyed, so the
    // counter must outlive the registry. The tests therefore declare it before the registry.
    record->handler = std::make_unique<CountingHandler>(record, &registry, destroyed);
}

TEST(BindingTypeRegistryFunctions, AddFunctionCreatesEmptyParametersAndIndexesTheName)
{
    BindingTypeRegistry registry;
    BindingFunctionRecord* record = registry.AddFunction("GetThing", 3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "GetThing");
    EXPECT_EQ(record->registry, &registry);
    ASSERT_EQ(record->parameters.size(), 3u);
    for (const BindingParameterRecord& parameter : record->parameters) {
        EXPECT_TRUE(parameter.name.empty());
        EXPECT_FALSE(parameter.type.IsSet());
    }
    EXPECT_FALSE(record->returnType.IsSet());
    EXPECT_EQ(record->handler, nullptr);
    EXPECT_EQ(registry.FindFunction("GetThing"), record);
    // as_const selects the const overload of the lookup, which must lead to the same record.
    EXPECT_EQ(std::as_const(registry).FindFunction("GetThing"), record);
    EXPECT_EQ(registry.FindFunction("getthing"), nullptr);
    EXPECT_EQ(registry.GetGeneration(), 1u);
}

TEST(BindingTypeRegistryFunctions, AStandaloneFunctionIsNeitherIndexedNorCounted)
{
    BindingTypeRegistry registry;
    BindingFunctionRecord* record = registry.AddFunction("Loose", 1, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(registry.FindFunction("Loose"), nullptr);
    // The generation tracks changes to the name index. A standalone record never enters the index,
    // so neither adding nor removing it moves the counter.
    EXPECT_EQ(registry.GetGeneration(), 0u);
    EXPECT_TRUE(registry.RemoveFunction(record)) << "the registry still owns it";
    EXPECT_EQ(registry.GetGeneration(), 0u);
}

TEST(BindingTypeRegistryFunctions, AddFunctionWithATakenNameDisplacesButKeepsTheEarlierRecord)
{
    int destroyed = 0;
    BindingTypeRegistry registry;
    BindingFunctionRecord* first = registry.AddFunction("F", 1);
    AttachCountingHandler(first, registry, destroyed);
    BindingFunctionRecord* second = registry.AddFunction("F", 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(registry.FindFunction("F"), second);
    // Taking over a name counts as one step, the same as a plain add, not as a removal followed by
    // an add.
    EXPECT_EQ(registry.GetGeneration(), 2u);
    EXPECT_EQ(destroyed, 0) << "the displaced record stays valid for whoever holds it";
    EXPECT_EQ(first->parameters.size(), 1u);

    // Removing the displaced record leaves the name with the later one.
    EXPECT_TRUE(registry.RemoveFunction(first));
    // Ownership and indexing are separate: removing the displaced record frees it and its handler,
    // but the name must be left alone because it now belongs to another record.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(registry.FindFunction("F"), second);
    EXPECT_EQ(registry.GetGeneration(), 2u) << "the index did not change";
    EXPECT_EQ(registry.SnapshotFunctions().size(), 1u);
}

TEST(BindingTypeRegistryFunctions, RemoveFunctionErasesTheIndexedRecordAndDestroysItsHandler)
{
    int destroyed = 0;
    BindingTypeRegistry registry;
    BindingFunctionRecord* record = registry.AddFunction("F", 0);
    AttachCountingHandler(record, registry, destroyed);
    EXPECT_TRUE(registry.RemoveFunction(record));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(registry.FindFunction("F"), nullptr);
    // One step for the add and one for the removal, since both changed the index.
    EXPECT_EQ(registry.GetGeneration(), 2u);
}

TEST(BindingTypeRegistryFunctions, RemoveFunctionOfARecordItDoesNotOwnChangesNothing)
{
    int destroyed = 0;
    BindingTypeRegistry registry;
    BindingTypeRegistry other;
    BindingFunctionRecord* mine = registry.AddFunction("F", 0);
    AttachCountingHandler(mine, registry, destroyed);
    // Both registries use the name "F", so a removal that matched by name instead of by record
    // would erase the wrong function.
    BindingFunctionRecord* foreign = other.AddFunction("F", 0);
    const uint32_t generation = registry.GetGeneration();

    EXPECT_FALSE(registry.RemoveFunction(foreign)) << "same name, another registry's record";
    EXPECT_FALSE(registry.RemoveFunction(nullptr));
    EXPECT_EQ(registry.FindFunction("F"), mine);
    EXPECT_EQ(other.FindFunction("F"), foreign);
    EXPECT_EQ(registry.GetGeneration(), generation);

    EXPECT_TRUE(registry.RemoveFunction(mine));
    // The pointer refers to a destroyed record by now, so the registry may compare the address but
    // must not read through it, not even to get the name.
    EXPECT_FALSE(registry.RemoveFunction(mine)) << "a second removal finds nothing";
    EXPECT_EQ(destroyed, 1);
}

// Sequences of adds, displacements and removals; ASan checks that every record is freed once and
// that lookups never read a freed name.
TEST(BindingTypeRegistryFunctions, ReplaceAndRemoveSequencesFreeEachRecordOnce)
{
    struct Step {
        enum Kind { Add, Remove } kind;
        const char* name;
        int slot;  // which added record a Remove refers to
    };
    // The cases in order: remove the displaced record first; remove the latest first; remove the
    // middle one of three, leaving two to the destructor; use a name again after its removal;
    // displace a record while another name sits in the index. Slots are numbered in the order of
    // the adds, which the search for the latest record below depends on.
    const std::vector<std::vector<Step>> sequences = {
        {{Step::Add, "A", 0}, {Step::Add, "A", 1}, {Step::Remove, "", 0}, {Step::Remove, "", 1}},
        {{Step::Add, "A", 0}, {Step::Add, "A", 1}, {Step::Remove, "", 1}, {Step::Remove, "", 0}},
        {{Step::Add, "A", 0}, {Step::Add, "A", 1}, {Step::Add, "A", 2}, {Step::Remove, "", 1}},
        {{Step::Add, "A", 0}, {Step::Remove, "", 0}, {Step::Add, "A", 1}},
        {{Step::Add, "A", 0}, {Step::Add, "B", 1}, {Step::Add, "A", 2}, {Step::Remove, "", 0}},
    };
    for (size_t index = 0; index < sequences.size(); ++index) {
        SCOPED_TRACE(index);
        int destroyed = 0;
        int added = 0;
        {
            BindingTypeRegistry registry;
            std::vector<BindingFunctionRecord*> slots(3, nullptr);
            std::vector<std::string> slotNames(3);  // kept apart: a removed record is gone
            std::vector<bool> removed(3, false);
            for (const Step& step : sequences[index]) {
                if (step.kind == Step::Add) {
                    slots[step.slot] = registry.AddFunction(step.name, 1);
                    slotNames[step.slot] = step.name;
                    AttachCountingHandler(slots[step.slot], registry, destroyed);
                    ++added;
                } else {
                    EXPECT_TRUE(registry.RemoveFunction(slots[step.slot]));
                    removed[step.slot] = true;
                }
                // The name leads to the latest record added under it, or to nothing once that one
                // is removed: a displaced record never comes back.
                for (const char* name : {"A", "B"}) {
                    // The last matching slot wins because later adds have higher slots; -1 means
                    // that the name has not been added yet.
                    int latest = -1;
                    for (int slot = 0; slot < 3; ++slot) {
                        if (slots[slot] != nullptr && slotNames[slot] == name) latest = slot;
                    }
                    // In the second sequence, once slot 1 is removed, latest is still 1 and the
                    // expected result is null, although the record in slot 0 is alive.
                    BindingFunctionRecord* expected = latest < 0 || removed[latest] ? nullptr : slots[latest];
                    EXPECT_EQ(registry.FindFunction(name), expected) << name;
                }
            }
        }
        // In the third sequence three records are added and one is removed, so the other two are
        // counted when the registry goes out of scope.
        EXPECT_EQ(destroyed, added) << "the registry's destruction frees what is left";
    }
}

TEST(BindingTypeRegistryFunctions, RemovingTheLatestRecordDoesNotBringBackADisplacedOne)
{
    BindingTypeRegistry registry;
    BindingFunctionRecord* first = registry.AddFunction("F", 0);
    BindingFunctionRecord* second = registry.AddFunction("F", 0);
    // Displacement is final. After this the first record is reachable through its pointer alone,
    // yet the registry still owns it and can remove it.
    EXPECT_TRUE(registry.RemoveFunction(second));
    EXPECT_EQ(registry.FindFunction("F"), nullptr);
    EXPECT_TRUE(registry.RemoveFunction(first));
}

TEST(BindingTypeRegistryFunctions, DestroyingARegistryFreesEveryRecordAndHandler)
{
    // Clear does nothing on a registry that was never built, so the destructor must free the
    // records whether or not Reset has run.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after Reset" : "never Reset");
        int destroyed = 0;
        {
            BindingTypeRegistry registry;
            if (reset) registry.Reset();
            // The three handlers cover three kinds of ownership: this record is displaced by the
            // next line, the second is indexed, and the third is standalone.
            AttachCountingHandler(registry.AddFunction("F", 1), registry, destroyed);
            AttachCountingHandler(registry.AddFunction("F", 1), registry, destroyed);
            AttachCountingHandler(registry.AddFunction("Standalone", 0, true), registry, destroyed);
            registry.RegisterType(8, "Point", Testing::kPointIdentity, false);
            registry.FindOrCreateEvent("OnX", nullptr);
        }
        EXPECT_EQ(destroyed, 3);
    }
}

TEST(BindingTypeRegistryFunctions, HandlersAndConvertersAreDestroyedWithoutTheRegistryLocked)
{
    // A destructor that uses the registry would deadlock if the registry held its mutex.
    BindingTypeRegistry registry;
    // Marks the registry as built; otherwise the Clear below would do nothing and free neither the
    // second handler nor the converter.
    registry.Reset();
    int destroyed = 0;
    int lookups = 0;
    // Runs inside the destructors of the counting handlers and converter. The results of the
    // lookups do not matter, just that they can take the lock.
    const auto lookUp = [&registry, &lookups] {
        registry.FindFunction("Other");
        registry.FindType(Testing::kPointIdentity.GetId());
        ++lookups;
    };
    BindingFunctionRecord* removed = registry.AddFunction("Removed", 0);
    removed->handler = std::make_unique<CountingHandler>(removed, &registry, destroyed, lookUp);
    BindingFunctionRecord* cleared = registry.AddFunction("Cleared", 0);
    cleared->handler = std::make_unique<CountingHandler>(cleared, &registry, destroyed, lookUp);

    int converters = 0;
    registry.RegisterType(8, "Point", Testing::kPointIdentity, false)
        .AddField("x", "", 0, StaticTypeId<int32_t>(), {BindingTypeCode::Int32}, nullptr, 0,
                  Testing::MakeCountingConverter(converters, lookUp), false);

    // Covers both ways of freeing: this call destroys one handler, and Clear destroys the other
    // handler and the field's converter. That makes three lookups in all.
    registry.RemoveFunction(removed);
    registry.Clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(converters, 1);
    EXPECT_EQ(lookups, 3);
}

}  // namespace
}  // namespace Vorn

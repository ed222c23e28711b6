// Registration from several threads at once: the name lookup and the insertion are one step, so
// exactly one caller creates each record and every other caller gets an inert builder on it.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/registry_test_support.h"

namespace Vorn {
namespace {

// Each test makes 8 * 64 = 512 registration calls. Where all threads use the same names, 64 of
// those calls create a record and 448 find one.
constexpr int kThreads = 8;
constexpr int kNames = 64;

// Runs `body(threadIndex)` on kThreads threads released together.
template <typename Body>
void RunTogether(Body body)
{
    // The threads spin on this flag so that they start the body close together. Without it an
    // early thread could finish before the last one is even started, and nothing would compete.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The index is captured by value because the loop variable changes. The references stay
        // valid because RunTogether joins each thread before it returns.
        threads.emplace_back([&go, &body, thread] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            body(thread);
        });
    }
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
}

std::string NameOf(int index)
{
    return "Type" + std::to_string(index);
}

TEST(BindingTypeRegistryConcurrency, EachTypeNameIsCreatedOnce)
{
    BindingTypeRegistry registry;
    // Each thread writes to its own row and its own counter, so the test needs no lock. The join
    // makes those writes visible to the checks that follow.
    std::vector<std::vector<const BindingTypeRecord*>> seen(kThreads, std::vector<const BindingTypeRecord*>(kNames));
    std::vector<int> created(kThreads, 0);
    RunTogether([&](int thread) {
        for (int index = 0; index < kNames; ++index) {
            BindingTypeBuilder builder =
                registry.RegisterType(8, NameOf(index), StaticTypeInfo(0x71000000u + index), false);
            if (!builder.Existed()) {
                ++created[thread];
                // Just the creator adds a tag, so a single "winner" at the end shows that no
                // second thread believed it had created the type.
                builder.AddTag("winner");
            }
            seen[thread][index] = builder.GetRecord();
            // Other threads are still registering at this point. The id must be findable as soon
            // as RegisterType returns, also for a caller that did not create the record.
            EXPECT_EQ(registry.FindType(0x71000000u + index), builder.GetRecord());
        }
    });

    int total = 0;
    for (const int count : created) total += count;
    EXPECT_EQ(total, kNames);
    EXPECT_EQ(registry.SnapshotTypes().size(), static_cast<size_t>(kNames));
    for (int index = 0; index < kNames; ++index) {
        const BindingTypeRecord* record = registry.FindTypeByName(NameOf(index));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->tags, std::vector<std::string>{"winner"});
        for (int thread = 0; thread < kThreads; ++thread) {
            EXPECT_EQ(seen[thread][index], record);
        }
    }
}

TEST(BindingTypeRegistryConcurrency, EachEventNameIsCreatedOnce)
{
    BindingTypeRegistry registry;
    std::atomic<int> created{0};
    std::vector<std::set<const BindingEventRecord*>> seen(kThreads);
    RunTogether([&](int thread) {
        for (int index = 0; index < kNames; ++index) {
            BindingEventBuilder builder = registry.FindOrCreateEvent("On" + NameOf(index), nullptr);
            if (!builder.Existed()) ++created;
            seen[thread].insert(builder.GetRecord());
        }
    });
    EXPECT_EQ(created.load(), kNames);
    EXPECT_EQ(registry.SnapshotEvents().size(), static_cast<size_t>(kNames));
    // Equal sets of pointers mean that the threads were given the same records for the same names.
    for (int thread = 1; thread < kThreads; ++thread) {
        EXPECT_EQ(seen[thread], seen[0]);
    }
}

TEST(BindingTypeRegistryConcurrency, FunctionsAddedAndLookedUpTogetherStayOwnedOnce)
{
    // A plain int is enough: displaced records are kept, so handlers are destroyed when the
    // registry goes out of scope, on this thread and after the joins.
    int destroyed = 0;
    std::atomic<int> added{0};
    {
        BindingTypeRegistry registry;
        RunTogether([&](int thread) {
            for (int index = 0; index < kNames; ++index) {
                // Half the names are shared by every thread, half belong to one thread.
                const std::string name = index % 2 == 0 ? NameOf(index) : NameOf(index) + "_" + std::to_string(thread);
                BindingFunctionRecord* record = registry.AddFunction(name, 1);
                record->handler = std::make_unique<Testing::CountingHandler>(record, &registry, destroyed);
                ++added;
                // For a shared name another thread may already have displaced this record, so the
                // lookup can return a different one. That it finds something is all that can be
                // expected.
                EXPECT_NE(registry.FindFunction(name), nullptr);
            }
        });
        // 32 shared names plus 32 names for each of 8 threads: 32 + 256 = 288 indexed functions.
        EXPECT_EQ(registry.SnapshotFunctions().size(), static_cast<size_t>(kNames / 2 + kNames / 2 * kThreads));
        // The counter moves with each add, including those that displace a record, so it reaches
        // 512 although 288 names are indexed.
        EXPECT_EQ(registry.GetGeneration(), static_cast<uint32_t>(kThreads * kNames));
    }
    EXPECT_EQ(destroyed, added.load());
}

}  // namespace
}  // namespace Vorn

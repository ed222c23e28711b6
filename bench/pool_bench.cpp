// The small-object pool against glibc's malloc and free, both running the same scripts of
// allocations and frees of 4 to 72 byte blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/small_object_pool.h"

namespace Vorn::Bench {

namespace {

// One step of a script: allocate a block of `size` bytes into `slot`, or free what it holds.
struct Step {
    uint32_t slot;
    uint16_t size;
    bool allocate;
};

struct Script {
    std::vector<Step> steps;
    size_t slots = 0;
    size_t allocatedBytes = 0;
};

constexpr size_t kBlocks = 1024;
constexpr uint32_t kSeed = 20261219;

// Sizes 4, 8, ..., 72 in turn: every class of the pool gets its share.
uint16_t CycledSize(size_t index)
{
    return static_cast<uint16_t>((index % SmallObjectPool::kClassCount + 1) * SmallObjectPool::kGranularity);
}

void Add(Script& script, uint32_t slot, uint16_t size, bool allocate)
{
    script.steps.push_back(Step{slot, size, allocate});
    if (allocate) {
        script.allocatedBytes += size;
    }
}

// All blocks allocated, then freed last first.
Script Lifo()
{
    Script script;
    script.slots = kBlocks;
    for (uint32_t slot = 0; slot < kBlocks; ++slot) {
        Add(script, slot, CycledSize(slot), true);
    }
    for (uint32_t slot = kBlocks; slot > 0; --slot) {
        Add(script, slot - 1, CycledSize(slot - 1), false);
    }
    return script;
}

// All blocks allocated, then freed first first.
Script Fifo()
{
    Script script;
    script.slots = kBlocks;
    for (uint32_t slot = 0; slot < kBlocks; ++slot) {
        Add(script, slot, CycledSize(slot), true);
    }
    for (uint32_t slot = 0; slot < kBlocks; ++slot) {
        Add(script, slot, CycledSize(slot), false);
    }
    return script;
}

// Random sizes from 1 to 72, freed in a random order.
Script RandomSizes()
{
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> size(1, static_cast<int>(SmallObjectPool::kMaxBlockSize));
    Script script;
    script.slots = kBlocks;
    std::vector<uint16_t> sizes(kBlocks);
    for (uint32_t slot = 0; slot < kBlocks; ++slot) {
        sizes[slot] = static_cast<uint16_t>(size(random));
        Add(script, slot, sizes[slot], true);
    }
    std::vector<uint32_t> order(kBlocks);
    for (uint32_t slot = 0; slot < kBlocks; ++slot) {
        order[slot] = slot;
    }
    std::shuffle(order.begin(), order.end(), random);
    for (uint32_t slot : order) {
        Add(script, slot, sizes[slot], false);
    }
    return script;
}

// A working set of live blocks in which a random one is freed and a new one of random size takes
// its place, over and over, as a tree under edit does; then everything is freed.
Script Interleaved()
{
    constexpr size_t kLive = 256;
    constexpr size_t kReplacements = 4 * kBlocks;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> size(1, static_cast<int>(SmallObjectPool::kMaxBlockSize));
    std::uniform_int_distribution<uint32_t> pick(0, kLive - 1);
    Script script;
    script.slots = kLive;
    std::vector<uint16_t> sizes(kLive);
    for (uint32_t slot = 0; slot < kLive; ++slot) {
        sizes[slot] = static_cast<uint16_t>(size(random));
        Add(script, slot, sizes[slot], true);
    }
    for (size_t step = 0; step < kReplacements; ++step) {
        const uint32_t slot = pick(random);
        Add(script, slot, sizes[slot], false);
        sizes[slot] = static_cast<uint16_t>(size(random));
        Add(script, slot, sizes[slot], true);
    }
    for (uint32_t slot = 0; slot < kLive; ++slot) {
        Add(script, slot, sizes[slot], false);
    }
    return script;
}

struct PoolAllocator {
    SmallObjectPool pool;
    void* Allocate(size_t size) { return pool.Allocate(size); }
    void Free(void* block, size_t size) { pool.Free(block, size); }
};

struct MallocAllocator {
    void* Allocate(size_t size) { return std::malloc(size); }
    void Free(void* block, size_t) { std::free(block); }
};

// The allocator lives across iterations, as a heap does: each iteration runs the whole script.
template <typename Allocator>
void RunScript(benchmark::State& state, Script (*make)())
{
    const Script script = make();
    std::vector<void*> slots(script.slots, nullptr);
    Allocator allocator;
    for (auto _ : state) {
        for (const Step& step : script.steps) {
            if (step.allocate) {
                void* block = allocator.Allocate(step.size);
                benchmark::DoNotOptimize(block);
                slots[step.slot] = block;
            } else {
                allocator.Free(slots[step.slot], step.size);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.allocatedBytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * script.steps.size()));
}

struct Pattern {
    const char* name;
    Script (*make)();
};

constexpr Pattern kPatterns[] = {
    {"Lifo", Lifo},
    {"Fifo", Fifo},
    {"RandomSizes", RandomSizes},
    {"Interleaved", Interleaved},
};

[[maybe_unused]] const bool registered = [] {
    for (const Pattern& pattern : kPatterns) {
        const std::string area = std::string("Pool/") + pattern.name;
        benchmark::RegisterBenchmark((area + "/yev").c_str(), RunScript<PoolAllocator>, pattern.make);
        benchmark::RegisterBenchmark((area + "/malloc").c_str(), RunScript<MallocAllocator>, pattern.make);
    }
    return true;
}();

}  // namespace

}  // namespace Vorn::Bench

BENCHMARK_MAIN();

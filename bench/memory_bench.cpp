// Memory held by a parsed document: the program's value (its counted heap blocks and the pool
// pages its arena took) against RapidJSON's Document with its default MemoryPoolAllocator. The
// table compares the counter "bytes"; the times only show what a measured read costs.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "bench_registry.h"
#include "binding/binding_result.h"
#include "core/memory_counters.h"
#include "core/page_pool.h"
#include "inputs.h"
#include "serialization/json_reader.h"

namespace Vorn::Bench {

namespace {

struct HeldBytes {
    uint64_t heap;
    uint64_t pages;
};

// Gives running totals, so only the difference between two readings tells what a parse holds.
HeldBytes ReadHeldBytes()
{
    const MemoryCounterValues counters = ReadMemoryCounters();
    const PagePool& pool = PagePool::Instance();
    // Pages in use are all pages of all regions minus the free ones: two regions of 100 pages with
    // 150 free would give 50.
    const uint64_t pagesHandedOut = pool.RegionCount() * PagePool::kPagesPerRegion - pool.FreePageCount();
    return {counters.bytesAllocated - counters.bytesFreed, pagesHandedOut * PagePool::kPageSize};
}

void HeldYev(benchmark::State& state, Input input)
{
    const std::string& text = JsonText(input);
    HeldBytes held{};
    for (auto _ : state) {
        const HeldBytes before = ReadHeldBytes();
        BindingResult result = ParseJson(text);
        // Taken while `result` is still alive, since its memory would otherwise be given back
        // already. Nothing else may allocate between the two readings.
        const HeldBytes after = ReadHeldBytes();
        // Overwritten each round, so the counters report the last iteration and not a sum.
        held = {after.heap - before.heap, after.pages - before.pages};
        benchmark::DoNotOptimize(result);
    }
    state.counters["bytes"] = static_cast<double>(held.heap + held.pages);
    state.counters["heap_bytes"] = static_cast<double>(held.heap);
    state.counters["page_bytes"] = static_cast<double>(held.pages);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void HeldRapidJson(benchmark::State& state, Input input)
{
    const std::string& text = JsonText(input);
    size_t capacity = 0;
    size_t used = 0;
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        // Capacity is the full size of the allocator's chunks and Size the part handed out. Both
        // must be read before the document dies.
        capacity = document.GetAllocator().Capacity();
        used = document.GetAllocator().Size();
        benchmark::DoNotOptimize(document);
    }
    // The comparison takes the capacity, as the other side also counts whole pages.
    state.counters["bytes"] = static_cast<double>(capacity);
    state.counters["used_bytes"] = static_cast<double>(used);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
    RegisterPerInput("Memory", "yev", HeldYev);
    RegisterPerInput("Memory", "rapidjson", HeldRapidJson);
    return true;
}();

}  // namespace

}  // namespace Vorn::Bench

BENCHMARK_MAIN();

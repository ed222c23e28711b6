// Reading MessagePack: ParseMessagePack building the dynamic value against msgpack-c unpacking
// into its zone, on the same bytes.
#include <benchmark/benchmark.h>
#include <msgpack.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench_registry.h"
#include "binding/binding_result.h"
#include "inputs.h"
#include "serialization/message_pack_reader.h"

namespace Vorn::Bench {

namespace {

void ParseYev(benchmark::State& state, Input input)
{
    const std::string& bytes = MessagePackBytes(input);
    for (auto _ : state) {
        BindingResult result;
        size_t consumed = 0;
        ParseMessagePack(result, consumed, bytes.data(), bytes.size());
        // Both tests are needed: a successful result may still leave bytes unread, and the rate
        // below assumes the full size.
        if (!result.IsOk() || consumed != bytes.size()) {
            state.SkipWithError("ParseMessagePack did not read the whole input");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// A fresh zone per message, as the program takes a fresh arena per value.
void ParseMsgpackC(benchmark::State& state, Input input)
{
    const std::string& bytes = MessagePackBytes(input);
    for (auto _ : state) {
        msgpack_zone zone;
        // The zone's setup and its destruction below are inside the timed part, like the result's
        // lifetime in ParseYev.
        msgpack_zone_init(&zone, MSGPACK_ZONE_CHUNK_SIZE);
        msgpack_object object;
        // Starts at 0 and is moved by msgpack_unpack past the bytes it has read.
        size_t offset = 0;
        const msgpack_unpack_return status = msgpack_unpack(bytes.data(), bytes.size(), &offset, &zone, &object);
        if (status != MSGPACK_UNPACK_SUCCESS || offset != bytes.size()) {
            // A C zone has no destructor, and the break skips the destroy at the end of the body.
            msgpack_zone_destroy(&zone);
            state.SkipWithError("msgpack_unpack did not read the whole input");
            break;
        }
        benchmark::DoNotOptimize(object);
        // DoNotOptimize names only the top object; this makes the writes to the zone behind it
        // count as well.
        benchmark::ClobberMemory();
        // Must come last, as the object points into the zone.
        msgpack_zone_destroy(&zone);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Nothing reads the variable; it exists for its initializer, which registers the benchmarks before
// main runs.
[[maybe_unused]] const bool registered = [] {
    RegisterPerInput("MessagePack", "yev", ParseYev);
    RegisterPerInput("MessagePack", "msgpack-c", ParseMsgpackC);
    return true;
}();

}  // namespace

}  // namespace Vorn::Bench

BENCHMARK_MAIN();

// Reading and writing JSON: ParseJson and ToJsonText against RapidJSON's DOM and writer,
// nlohmann-json, and simdjson's DOM parser as the ceiling.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_registry.h"
#include "binding/binding_result.h"
#include "inputs.h"
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"

namespace Vorn::Bench {

namespace {

// Call it after the loop, when the iteration count is final; the library turns the total into a
// rate.
void CountBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Each read builds the whole value and frees it again, on every side.

void ReadYev(benchmark::State& state, Input input)
{
    // Fetched before the loop because the first call may build and check all inputs, which must
    // not be timed.
    const std::string& text = JsonText(input);
    for (auto _ : state) {
        BindingResult result = ParseJson(text);
        // Makes the result count as used, so the compiler cannot drop the parse.
        benchmark::DoNotOptimize(result);
    }
    CountBytes(state, text.size());
}

void ReadRapidJson(benchmark::State& state, Input input)
{
    const std::string& text = JsonText(input);
    for (auto _ : state) {
        // A new document each round also means a new allocator, so no memory carries over from the
        // last parse.
        rapidjson::Document document;
        // Parse finds the end by the terminating NUL, so the text must not contain one; control
        // characters are escaped in it.
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document);
    }
    CountBytes(state, text.size());
}

void ReadNlohmann(benchmark::State& state, Input input)
{
    const std::string& text = JsonText(input);
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    CountBytes(state, text.size());
}

// The parser keeps its buffers from one document to the next, as simdjson is meant to be used.
void ReadSimdJson(benchmark::State& state, Input input)
{
    const std::string& text = JsonText(input);
    // simdjson may read some bytes past the end of its input, hence the padded copy. It is made
    // outside the loop and stays untimed.
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // The element refers to memory of the parser, so it is valid only until the next parse.
        simdjson::dom::element document;
        if (parser.parse(padded).get(document) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refuses the input");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(document);
    }
    CountBytes(state, text.size());
}

void WriteYev(benchmark::State& state, Input input)
{
    // Parsed once before the loop, so that only the writing is timed.
    const BindingResult parsed = ParseJson(JsonText(input));
    // Rates for writing use the size of the output, as writers may spell the same value at
    // different lengths.
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ToJsonText(parsed.GetValue(), nullptr, nullptr);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    CountBytes(state, bytes);
}

void WriteRapidJson(benchmark::State& state, Input input)
{
    rapidjson::Document document;
    document.Parse(JsonText(input).c_str());
    size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // Walks the document and sends each value to the writer, which appends its text to the
        // buffer.
        document.Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    CountBytes(state, bytes);
}

void WriteNlohmann(benchmark::State& state, Input input)
{
    const nlohmann::json document = nlohmann::json::parse(JsonText(input));
    size_t bytes = 0;
    for (auto _ : state) {
        // Without an indent argument dump writes the compact form, on one line.
        std::string text = document.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    CountBytes(state, bytes);
}

// The lambda runs during static initialization, so the benchmarks are registered before main looks
// for them.
const bool registered = [] {
    RegisterPerInput("JsonRead", "yev", ReadYev);
    RegisterPerInput("JsonRead", "rapidjson", ReadRapidJson);
    RegisterPerInput("JsonRead", "nlohmann", ReadNlohmann);
    RegisterPerInput("JsonRead", "simdjson", ReadSimdJson);
    RegisterPerInput("JsonWrite", "yev", WriteYev);
    RegisterPerInput("JsonWrite", "rapidjson", WriteRapidJson);
    RegisterPerInput("JsonWrite", "nlohmann", WriteNlohmann);
    return true;
}();

}  // namespace

}  // namespace Vorn::Bench

// Defines main, so this source makes a program of its own and cannot be linked with another that
// does the same.
BENCHMARK_MAIN();

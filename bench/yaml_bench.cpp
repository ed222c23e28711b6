// Reading YAML: ParseYaml building the dynamic value against libyaml's bare event loop (every
// event parsed and deleted, nothing built), which is the floor for any reader on libyaml.
#include <benchmark/benchmark.h>
#include <yaml.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "bench_registry.h"
#include "binding/binding_result.h"
#include "inputs.h"
#include "serialization/yaml_reader.h"

namespace Vorn::Bench {

namespace {

// The result is made inside the loop, so building and destroying the value are both part of the
// measured time.
void ParseYev(benchmark::State& state, Input input)
{
    const std::string_view text = YamlText(input);
    for (auto _ : state) {
        BindingResult result;
        ParseYaml(result, text);
        if (!result.IsOk()) {
            state.SkipWithError(result.GetError().c_str());
            // The loop has to be left after SkipWithError; the benchmark then counts as failed and
            // its time is not used.
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// True when the whole stream parsed.
bool ParseEvents(std::string_view text)
{
    yaml_parser_t parser;
    if (yaml_parser_initialize(&parser) == 0) {
        return false;
    }
    // With the encoding given, libyaml does not have to detect it from the first bytes.
    yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);
    // libyaml keeps the pointer and does not copy the text, so the text must outlive the parser.
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    bool ok = true;
    for (;;) {
        yaml_event_t event;
        if (yaml_parser_parse(&parser, &event) == 0) {
            ok = false;
            break;
        }
        // Read before yaml_event_delete, which clears the event along with its type.
        const bool end = event.type == YAML_STREAM_END_EVENT;
        benchmark::DoNotOptimize(event.type);
        yaml_event_delete(&event);
        if (end) {
            break;
        }
    }
    // Success and failure both leave the loop by break, so the parser is released either way.
    yaml_parser_delete(&parser);
    return ok;
}

void ParseLibyamlEvents(benchmark::State& state, Input input)
{
    const std::string_view text = YamlText(input);
    for (auto _ : state) {
        if (!ParseEvents(text)) {
            state.SkipWithError("libyaml failed on the input");
            break;
        }
    }
    // Both sides count the bytes of the same YAML text, which keeps their throughput figures
    // comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Initialising this constant registers the benchmarks before main runs. "Yaml" and
// "libyaml-events" are also the strings of a goal row in ratio_table.cpp.
[[maybe_unused]] const bool registered = [] {
    RegisterPerInput("Yaml", "yev", ParseYev);
    RegisterPerInput("Yaml", "libyaml-events", ParseLibyamlEvents);
    return true;
}();

}  // namespace

}  // namespace Vorn::Bench

BENCHMARK_MAIN();

// Registers one benchmark per input under the name "<Area>/<Input>/<Impl>", the form the ratio
// table pairs the program ("yev") with its anchors by.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "inputs.h"

namespace Vorn::Bench {

// `run(state, input)` is the benchmark body; inputs are built on its first run, not here.
template <typename Run>
void RegisterPerInput(const char* area, const char* impl, Run run)
{
    for (const Input input : kInputs) {
        const std::string name = std::string(area) + "/" + InputName(input) + "/" + impl;
        benchmark::RegisterBenchmark(name.c_str(), [run, input](benchmark::State& state) { run(state, input); });
    }
}

}  // namespace Vorn::Bench

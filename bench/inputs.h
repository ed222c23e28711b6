// The documents every benchmark reads: generated in code, the same data as JSON, block-style YAML
// and MessagePack, built once per process and checked against the program's readers on first use.
#pragma once

#include <string>

namespace Vorn::Bench {

enum class Input {
    LeagueList,  // a few hundred standings, as the game server sends a league list
    Mixed,       // about 1 MB of every kind of value, strings with escapes and UTF-8, 64-bit edges
    Nested,      // many subtrees nested as deep as every reader and anchor accepts
};

inline constexpr Input kInputs[] = {Input::LeagueList, Input::Mixed, Input::Nested};

// "LeagueList", "Mixed", "Nested": the middle part of a benchmark name.
const char* InputName(Input input);

const std::string& JsonText(Input input);
const std::string& YamlText(Input input);
// The bytes of the MessagePack form.
const std::string& MessagePackBytes(Input input);

}  // namespace Vorn::Bench

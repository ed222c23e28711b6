// The plain tree the inputs are generated as, before it is written in each format. It keeps
// members in the order they were added, as a server would send them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Vorn::Bench {

struct InputNode;

using InputArray = std::vector<InputNode>;
using InputObject = std::vector<std::pair<std::string, InputNode>>;

struct InputNode {
    std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, InputArray, InputObject> value;

    InputNode() = default;
    InputNode(bool flag) : value(flag) {}
    InputNode(int64_t number) : value(number) {}
    InputNode(uint64_t number) : value(number) {}
    InputNode(double number) : value(number) {}
    InputNode(std::string text) : value(std::move(text)) {}
    InputNode(const char* text) : value(std::string(text)) {}
    InputNode(InputArray elements) : value(std::move(elements)) {}
    InputNode(InputObject members) : value(std::move(members)) {}
};

// The trees of the three inputs (input_documents.cpp).
InputNode LeagueListDocument();
InputNode MixedDocument();
InputNode NestedDocument();

// The three forms of a tree (input_emitters.cpp). Doubles within the 64-bit integer range must
// have a fraction, or YAML readers type them as integers; strings must hold no NUL.
std::string EmitJson(const InputNode& node);
std::string EmitYaml(const InputNode& node);
std::string EmitMessagePack(const InputNode& node);

}  // namespace Vorn::Bench

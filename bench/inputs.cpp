/*
 * Builds the benchmark inputs on demand and hands out references to their serialized forms. The
 * first request for any form generates all three trees, writes each as JSON, YAML and MessagePack,
 * and parses every form back with the program's readers. A reader error or a differing number of
 * values aborts the process, so no benchmark runs on such an input. The results then stay in a
 * static array indexed by Input, and later requests only look them up.
 */
#include "inputs.h"

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "binding/binding_result.h"
#include "input_tree.h"
#include "serialization/json_reader.h"
#include "serialization/message_pack_reader.h"
#include "serialization/yaml_reader.h"

namespace Vorn::Bench {

namespace {

struct InputForms {
    std::string json;
    std::string yaml;
    std::string messagePack;
};

// Values and containers; keys are not counted.
size_t CountNodes(const InputNode& node)
{
    // Starts at 1 for the node itself: {"a": [1, 2]} counts 4, the object, the array and two
    // numbers.
    size_t count = 1;
    if (const auto* elements = std::get_if<InputArray>(&node.value)) {
        for (const InputNode& element : *elements) {
            count += CountNodes(element);
        }
    } else if (const auto* members = std::get_if<InputObject>(&node.value)) {
        for (const auto& member : *members) {
            count += CountNodes(member.second);
        }
    }
    return count;
}

// Has to count by the same rule as the overload for InputNode, since Check compares the two
// totals. Both loops run whatever kind of value it is.
size_t CountNodes(const BindingProperty& value)
{
    size_t count = 1;
    for (const BindingProperty& element : value.Elements()) {
        count += CountNodes(element);
    }
    for (const BindingMember& member : Members(value)) {
        count += CountNodes(member.GetValue());
    }
    return count;
}

// A benchmark over an input its reader refuses, or reads only in part, would measure nothing.
void Check(Input input, const char* format, const BindingResult& result, size_t expectedNodes)
{
    if (!result.IsOk()) {
        std::fprintf(stderr, "bench input %s: the program's %s reader fails: %s\n", InputName(input), format,
                     result.GetError().c_str());
        std::abort();
    }
    const size_t nodes = CountNodes(result.GetValue());
    // Equal totals show that nothing was dropped or added; the values themselves are not compared.
    if (nodes != expectedNodes) {
        std::fprintf(stderr, "bench input %s: the program's %s reader gives %zu values, not %zu\n", InputName(input),
                     format, nodes, expectedNodes);
        std::abort();
    }
}

InputNode Document(Input input)
{
    switch (input) {
        case Input::LeagueList:
            return LeagueListDocument();
        case Input::Mixed:
            return MixedDocument();
        case Input::Nested:
            return NestedDocument();
    }
    // Reached only for a number that is no enumerator, for which there is no tree to return.
    std::abort();
}

InputForms BuildForms(Input input)
{
    const InputNode tree = Document(input);
    InputForms forms{EmitJson(tree), EmitYaml(tree), EmitMessagePack(tree)};
    // The expected total comes from the tree, not from a reader, so it is independent of what is
    // being checked.
    const size_t nodes = CountNodes(tree);

    Check(input, "JSON", ParseJson(forms.json), nodes);

    BindingResult yaml;
    ParseYaml(yaml, forms.yaml);
    Check(input, "YAML", yaml, nodes);

    BindingResult messagePack;
    size_t consumed = 0;
    ParseMessagePack(messagePack, consumed, forms.messagePack.data(), forms.messagePack.size());
    Check(input, "MessagePack", messagePack, nodes);
    // A reader can succeed on the first value and leave bytes behind, which the count of values
    // would not show.
    if (consumed != forms.messagePack.size()) {
        std::fprintf(stderr, "bench input %s: the MessagePack reader stops at byte %zu of %zu\n", InputName(input),
                     consumed, forms.messagePack.size());
        std::abort();
    }
    return forms;
}

const InputForms& Forms(Input input)
{
    // Initialized once, on the first call, even if threads race for it. The order must follow the
    // enumerators, because the input's number is the index below.
    static const InputForms forms[] = {BuildForms(Input::LeagueList), BuildForms(Input::Mixed),
                                       BuildForms(Input::Nested)};
    return forms[static_cast<size_t>(input)];
}

}  // namespace

const char* InputName(Input input)
{
    switch (input) {
        case Input::LeagueList:
            return "LeagueList";
        case Input::Mixed:
            return "Mixed";
        case Input::Nested:
            return "Nested";
    }
    return "?";
}

const std::string& JsonText(Input input)
{
    return Forms(input).json;
}

const std::string& YamlText(Input input)
{
    return Forms(input).yaml;
}

const std::string& MessagePackBytes(Input input)
{
    return Forms(input).messagePack;
}

}  // namespace Vorn::Bench

// Reads one YAML document (UTF-8, string keys only) into a dynamic value: mappings become
// structures, sequences collections, scalars typed by tag or text, aliases expanded into copies.
#pragma once

#include <cstddef>
#include <string_view>

namespace Vorn {

class BindingResult;

// The most nodes that alias copies may create in one document ("billion laughs" stop here).
inline constexpr size_t kMaxYamlAliasNodes = 1000000;

// Fills `result` with the document's value (empty for a text without a document), or fails it.
void ParseYaml(BindingResult& result, std::string_view text);

}  // namespace Vorn

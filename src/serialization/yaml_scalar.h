// Typing of one YAML scalar: by its tag, or for an untagged plain scalar by its text (null words,
// numbers, bool words, else a string).
#pragma once

#include <cstddef>
#include <string_view>

namespace Vorn {

class BindingProperty;
class BindingResult;

inline constexpr const char* kYamlStrTag = "tag:yaml.org,2002:str";
inline constexpr const char* kYamlIntTag = "tag:yaml.org,2002:int";
inline constexpr const char* kYamlFloatTag = "tag:yaml.org,2002:float";
inline constexpr const char* kYamlBoolTag = "tag:yaml.org,2002:bool";

// Whether a scalar with this tag (null for none) may be a mapping key: untagged or a string.
bool IsYamlKeyTag(const char* tag) noexcept;

// Sets the target to true or false when the text is one of the bool words; says whether it was.
bool ParseYamlBool(BindingProperty& target, std::string_view text);

// Types one scalar into the target, or fails the result. `tag` is null for an untagged scalar;
// `text` holds `length` bytes followed by a NUL (as the parser hands them out); `quoted` is true
// for single- and double-quoted scalars.
void ConvertYamlScalar(BindingResult& result, BindingProperty& target, const char* tag, const char* text, size_t length,
                       bool quoted);

}  // namespace Vorn

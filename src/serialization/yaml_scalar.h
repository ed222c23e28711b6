// Typing of one YAML scalar: by its tag, or for an untagged plain scalar by its text (null words,
// numbers, bool words, else a string).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Vorn {

class BindingResult;
class PropertyBuilder;

inline constexpr const char* kYamlStrTag = "tag:yaml.org,2002:str";
inline constexpr const char* kYamlIntTag = "tag:yaml.org,2002:int";
inline constexpr const char* kYamlFloatTag = "tag:yaml.org,2002:float";
inline constexpr const char* kYamlBoolTag = "tag:yaml.org,2002:bool";

enum class YamlScalarKind : uint8_t { Null, Bool, Signed, Unsigned, Double, String };

// What one scalar reads as; a string's text is borrowed.
struct YamlScalar {
    YamlScalarKind kind = YamlScalarKind::Null;
    union {
        bool boolValue;
        int64_t signedValue;
        uint64_t unsignedValue = 0;
        double doubleValue;
    };
    std::string_view text;
};

// Whether a scalar with this tag (null for none) may be a mapping key: untagged or a string.
// Inline: nearly every key is untagged.
inline bool IsYamlKeyTag(const char* tag) noexcept
{
    return tag == nullptr || std::strcmp(tag, kYamlStrTag) == 0;
}

// Types one scalar into `target`, which must be a new (Null) scalar, or fails the result. `tag`
// is null for an untagged scalar; `text` holds `length` bytes followed by a NUL (as the parser
// hands them out); `quoted` is true for single- and double-quoted scalars.
void ConvertYamlScalar(BindingResult& result, YamlScalar& target, const char* tag, const char* text, size_t length,
                       bool quoted);

// Hands the scalar to the builder as its next value.
void BuildYamlScalar(PropertyBuilder& builder, const YamlScalar& scalar);

}  // namespace Vorn

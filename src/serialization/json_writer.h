// Writing a value as JSON text: compact, or indented with the caller's line end.
#pragma once

#include <string>

#include "binding/binding_property.h"

namespace Vorn {

class BindingTypeRegistry;

// An empty value gives "" (an empty member or element is null). With a null or empty `newline`
// the text is compact; otherwise it is indented by four spaces and every line ends in `newline`
// (the last line has none). `registry` (may be null) names enum values.
std::string ToJsonText(const BindingProperty& value, const BindingTypeRegistry* registry, const char* newline);

}  // namespace Vorn

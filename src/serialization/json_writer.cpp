#include "serialization/json_writer.h"

#include <cstring>
#include <string_view>

#include "core/text_utils.h"
#include "serialization/json_value_writer.h"

namespace Vorn {

std::string ToJsonText(const BindingProperty& value, const BindingTypeRegistry* registry, const char* newline)
{
    if (value.IsEmpty()) {
        return std::string();
    }
    if (newline == nullptr || *newline == '\0') {
        JsonValueWriter writer(registry);
        writer.Write(value);
        return std::string(writer.GetText());
    }

    PrettyJsonValueWriter writer(registry);
    writer.Write(value);
    const std::string_view text = writer.GetText();
    if (std::strcmp(newline, "\n") == 0) {
        return std::string(text);
    }
    // Line feeds inside strings are escapes, so every raw one is a line end of the layout.
    return ReplaceAll(text, "\n", newline);
}

}  // namespace Vorn

// Reading one argument value that came as text (a header, path capture or query value): a
// structured value is recognised by its first bytes as MessagePack, JSON or YAML; anything else
// is kept as a string for the handler's conversion.
#pragma once

#include <string>
#include <string_view>

namespace Vorn {

class BindingProperty;
class BindingResult;

// After leading white space, '{' or '['.
bool LooksLikeJson(std::string_view text) noexcept;
// After leading white space, "---".
bool LooksLikeYaml(std::string_view text) noexcept;

// Replaces `target` with the parsed value when `structured` and the text looks like one of the
// three forms (a failed parse fails `status`, naming `parameterName` and `functionName`), and
// with the text as a string otherwise. A text holding a NUL byte fails rather than being cut.
void DecodeArgumentValue(BindingResult& status, BindingProperty& target, const std::string& functionName,
                         std::string_view parameterName, std::string_view value, bool structured);

}  // namespace Vorn

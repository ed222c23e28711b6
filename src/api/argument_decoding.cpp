/*
 * Turns one text value into a BindingProperty, choosing the parser by the leading bytes. The
 * checks run in a fixed order and the first match decides: a failed parse ends as an error in the
 * caller's status and does not fall back to plain text. Each parser fills a separate result, so
 * the target is replaced only after success.
 */
#include "api/argument_decoding.h"

#include "api/binding_messages.h"
#include "binding/binding_result.h"
#include "core/format.h"
#include "serialization/json_reader.h"
#include "serialization/message_pack_reader.h"
#include "serialization/yaml_reader.h"

namespace Vorn {

namespace {

// A text of nothing but white space gives an empty view, because substr at exactly size() is
// valid.
std::string_view SkipLeadingSpace(std::string_view text) noexcept
{
    size_t start = 0;
    while (start < text.size() &&
           (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' || text[start] == '\n')) {
        ++start;
    }
    return text.substr(start);
}

[[gnu::cold]] void FailParse(BindingResult& status, const char* pattern, std::string_view parameterName,
                             const std::string& functionName, const BindingResult& parsed)
{
    status.SetError(Format(pattern, std::string(parameterName), functionName, parsed.GetError()));
}

}  // namespace

bool LooksLikeJson(std::string_view text) noexcept
{
    const std::string_view rest = SkipLeadingSpace(text);
    // The empty test must come first, since front() on an empty view is undefined. One character
    // decides, so "[a" counts as JSON and is left to the parser to judge.
    return !rest.empty() && (rest.front() == '{' || rest.front() == '[');
}

bool LooksLikeYaml(std::string_view text) noexcept
{
    return SkipLeadingSpace(text).starts_with("---");
}

void DecodeArgumentValue(BindingResult& status, BindingProperty& target, const std::string& functionName,
                         std::string_view parameterName, std::string_view value, bool structured)
{
    if (structured) {
        BindingResult parsed;
        const char* failure = nullptr;
        // Tested on the raw bytes, with no white space skipped.
        if (LooksLikeMessagePack(value.data(), value.size())) {
            size_t consumed = 0;  // bytes after the value are ignored
            ParseMessagePack(parsed, consumed, value.data(), value.size());
            failure = BindingMessages::kMessagePackValue;
        } else if (LooksLikeJson(value)) {
            parsed = ParseJson(std::string(value));
            failure = BindingMessages::kJsonValue;
        } else if (LooksLikeYaml(value)) {
            ParseYaml(parsed, value);
            failure = BindingMessages::kYamlValue;
        }
        // A non-null message also marks that a form was recognised; null falls through to plain
        // text.
        if (failure != nullptr) {
            if (!parsed.IsOk()) {
                FailParse(status, failure, parameterName, functionName, parsed);
                return;
            }
            target = std::move(parsed.GetValue());
            return;
        }
    }
    // Also reached when structured is false, so "{}" then stays a two-character string.
    if (value.find('\0') != std::string_view::npos) {
        status.SetError(Format(BindingMessages::kNulInValue, std::string(parameterName), functionName));
        return;
    }
    target.SetString(value);
}

}  // namespace Vorn

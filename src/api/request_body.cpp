/*
 * Picks the parameter that receives the body, parses the body by its content type and stores the
 * value in that parameter's slot. The slot is found before anything is parsed, so a route without
 * a body parameter ignores the body, whatever its content type. Parsing goes into a local result
 * first; the argument changes only on success, and a failure becomes the binding's status.
 */
#include "api/request_body.h"

#include <cstring>
#include <string>
#include <string_view>

#include "api/argument_binding.h"
#include "api/argument_location.h"
#include "api/binding_messages.h"
#include "api/route_entry.h"
#include "binding/binding_result.h"
#include "serialization/json_reader.h"
#include "serialization/message_pack_reader.h"
#include "serialization/yaml_reader.h"

namespace Vorn {

namespace {

// The prefix must be lower case, since only the text's letters are lowered. Stopping at the text's
// NUL keeps the loop inside a text shorter than the prefix. "Application/JSON; charset=utf-8"
// matches "application/json".
bool StartsWithIgnoringCase(const char* text, std::string_view prefix) noexcept
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            return false;
        }
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

// A body of 5 bytes holding "{}", a NUL and two more bytes gives a view of length 2; without a NUL
// the view covers all 5.
std::string_view BodyText(const void* body, uint32_t size) noexcept
{
    const char* text = static_cast<const char*>(body);
    const void* nul = std::memchr(text, '\0', size);
    return std::string_view(text, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size);
}

}  // namespace

void BindRequestBody(ArgumentBinding& binding, const char* contentType, const void* body, uint32_t size)
{
    // An error from an earlier binding step stands and is not replaced by one about the body.
    if (!binding.status.IsOk() || body == nullptr || binding.entry == nullptr) {
        return;
    }
    const std::vector<int32_t>& locations = binding.entry->argumentLocations;
    size_t index = 0;
    while (index < locations.size() && locations[index] != kArgumentLocationBody) {
        ++index;
    }
    // The slot must already exist in the argument list, as this function never grows it.
    if (index == locations.size() || index >= binding.arguments.size()) {
        return;
    }
    BindingResult parsed;
    if (contentType != nullptr && StartsWithIgnoringCase(contentType, "application/x-msgpack")) {
        size_t consumed = 0;
        ParseMessagePack(parsed, consumed, body, size);
        // One complete value can end before the body does, for example after 3 of 5 bytes; the
        // rest counts as an error instead of being dropped silently.
        if (parsed.IsOk() && consumed != size) {
            binding.status.SetError(BindingMessages::kExtraMessagePack);
            return;
        }
    } else if (contentType != nullptr && (StartsWithIgnoringCase(contentType, "application/json") ||
                                          StartsWithIgnoringCase(contentType, "application/vnd.api+json"))) {
        parsed = ParseJson(std::string(BodyText(body, size)));
    } else if (contentType != nullptr && StartsWithIgnoringCase(contentType, "application/x-yaml")) {
        ParseYaml(parsed, BodyText(body, size));
    } else {
        binding.status.SetError(BindingMessages::kUnsupportedBody);
        return;
    }
    if (!parsed.IsOk()) {
        binding.status = std::move(parsed);
        return;
    }
    binding.arguments[index] = std::move(parsed.GetValue());
}

}  // namespace Vorn

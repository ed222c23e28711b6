// Host event names of resource paths, and the matching of resource paths against '*' patterns.
#pragma once

#include <string>
#include <string_view>

namespace Vorn {

// "OnJsonApiEvent" joined by "_" with the first three non-empty segments of the path, or the first
// five when the first segment is "yev-platform-config".
std::string MakeJsonApiEventName(std::string_view uri);

// Whether `path` matches `pattern`, where each '*' takes one or more characters up to the next
// '/' (none when the pattern goes on with '/') and never crosses a '/'.
bool MatchesResourcePattern(std::string_view pattern, std::string_view path) noexcept;

}  // namespace Vorn

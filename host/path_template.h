// The host's own matching of a request path against an endpoint's path template, segment by
// segment: "{name}" takes one segment (an empty one too), "{+name}" or "{#name}" as the last
// segment takes the rest. The plugin matches again with its own rules.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace TavHost {

// How closely a template fits a path, segment by segment: a literal segment outranks one mixing
// text and captures, which outranks a whole-segment capture, which outranks a rest capture.
// Compared lexicographically, the larger wins.
using TemplateRank = std::vector<int>;

// The rank when the path (without its query) fits the template; nothing otherwise.
std::optional<TemplateRank> MatchPathTemplate(std::string_view pathTemplate, std::string_view path);

}  // namespace TavHost

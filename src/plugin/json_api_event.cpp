/*
 * Turns resource paths into event names and tests paths against '*' patterns, in one pass without
 * backtracking.
 */
#include "plugin/json_api_event.h"

#include <vector>

#include "core/text_utils.h"

namespace Vorn {

namespace {

constexpr char kJsonApiEventName[] = "OnJsonApiEvent";
constexpr char kPlatformConfigSegment[] = "yev-platform-config";

}  // namespace

std::string MakeJsonApiEventName(std::string_view uri)
{
    std::vector<std::string> parts = TokenizeString(uri, "/");
    parts.insert(parts.begin(), kJsonApiEventName);
    // Platform configuration is observed per value, so its names keep more of the path.
    const size_t keep = parts.size() >= 2 && parts[1] == kPlatformConfigSegment ? 6 : 4;
    return JoinStrings(parts, "_", 0, keep);
}

bool MatchesResourcePattern(std::string_view pattern, std::string_view path) noexcept
{
    size_t p = 0;
    size_t s = 0;
    while (p < pattern.size() && s < path.size()) {
        if (pattern[p] != '*') {
            if (pattern[p] != path[s]) {
                return false;
            }
            ++p;
            ++s;
        } else if (path[s] != '/') {
            ++s;
            // A '*' that reaches the path's end is used up here; otherwise it would remain and
            // fail the final test.
            if (s == path.size()) {
                ++p;
            }
        } else {
            ++p;
        }
    }
    return p == pattern.size() && s == path.size();
}

}  // namespace Vorn

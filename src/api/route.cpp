/*
 * Matches a path against a route's compiled pattern and turns the raw captures into named, decoded
 * parameters. Captures and template names pair up by index, and the shorter list limits how many
 * are kept.
 */
#include "api/route.h"

#include "api/route_entry.h"
#include "api/route_pattern.h"
#include "api/url_decode.h"

namespace Vorn {

// Needs a route with an entry.
const RoutePattern& Route::GetPattern() const noexcept
{
    return entry_->pattern;
}

bool MatchRoute(PathParameters& parameters, std::string_view path, const Route& route)
{
    parameters.clear();
    const RoutePattern& pattern = route.GetPattern();
    std::vector<std::string_view> captures;
    if (!pattern.Match(path, captures)) {
        return false;
    }
    const std::vector<RouteTemplateParameter>& names = pattern.GetParameters();
    parameters.reserve(captures.size());
    for (size_t i = 0; i < captures.size() && i < names.size(); ++i) {
        const std::string_view name = names[i].name;
        PathParameter* slot = nullptr;
        for (PathParameter& existing : parameters) {
            if (existing.name == name) {
                slot = &existing;
            }
        }
        if (slot == nullptr) {
            slot = &parameters.emplace_back(PathParameter{name, {}});
        }
        // Decoding waits until after the match, so the pattern sees an encoded '/' as "%2F" and
        // not as a separator.
        UrlDecodeInto(slot->value, captures[i]);
    }
    return true;
}

}  // namespace Vorn

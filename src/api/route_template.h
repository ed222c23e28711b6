// Route templates ("/yev-leagues/v1/teams/{id}"): their captures, and the regular expression that
// describes what a template matches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vorn {

// How a capture is written in a template and what it takes.
enum class RouteCaptureForm : uint32_t {
    Plain = 1,     // {name}: up to the next '/'
    Rest = 2,      // {+name}: anything
    Fragment = 3,  // {#name}: a '#' and anything after it
};

struct RouteTemplateParameter {
    RouteCaptureForm form = RouteCaptureForm::Plain;
    std::string name;

    friend bool operator==(const RouteTemplateParameter&, const RouteTemplateParameter&) = default;
};

// The ECMAScript expression of the template: literal text escaped, "([^/]*)", "(.*)" or "#(.*)"
// per capture. Appends one parameter per capture, in template order.
std::string RouteTemplateToRegex(std::string_view routeTemplate, std::vector<RouteTemplateParameter>& parameters);

// For a template with captures: false for a '}' outside braces, a '{' inside braces and a brace
// left open, whose captures would not line up with the expression's groups. A template without
// '{' is a literal path and always well formed.
bool IsWellFormedRouteTemplate(std::string_view routeTemplate) noexcept;

}  // namespace Vorn

/*
 * Translates a route template into an ECMAScript expression with its parameter list, and checks
 * whether its braces pair up. The translation does no checking of its own, so a template with
 * captures should pass IsWellFormedRouteTemplate first, as RoutePattern::Compile ensures.
 */
#include "api/route_template.h"

namespace Vorn {

namespace {

constexpr bool IsExpressionSpecial(char c) noexcept
{
    // Braces are missing here because the translation consumes them as capture marks before it
    // looks for special characters.
    switch (c) {
        case '^':
        case '$':
        case '.':
        case '*':
        case '+':
        case '?':
        case '(':
        case ')':
        case '[':
        case ']':
        case '|':
        case '\\':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string RouteTemplateToRegex(std::string_view routeTemplate, std::vector<RouteTemplateParameter>& parameters)
{
    // 0 outside braces, else the form of the capture being read.
    uint32_t state = 0;
    std::string name;
    std::string expression;
    expression.reserve(routeTemplate.size() + 16);
    for (const char c : routeTemplate) {
        if (c == '{') {
            state = 1;
        } else if (c == '}') {
            if (state == 1) {
                expression += "([^/]*)";
            } else if (state == 2) {
                expression += "(.*)";
            } else if (state == 3) {
                expression += "#(.*)";
            }
            // The state values equal the RouteCaptureForm values, so the cast needs no table. A
            // '}' outside braces would store 0, which is no form. The name is cleared afterwards
            // because a moved-from string has no specified content.
            parameters.push_back({static_cast<RouteCaptureForm>(state), std::move(name)});
            name.clear();
            state = 0;
        } else if (state != 0) {
            // '+' and '#' choose the form only as the first character: "{+rest}" is a Rest capture
            // named "rest", while "{a+b}" is a Plain one named "a+b".
            if (state == 1 && name.empty() && c == '+') {
                state = 2;
            } else if (state == 1 && name.empty() && c == '#') {
                state = 3;
            } else {
                name += c;
            }
        } else {
            if (IsExpressionSpecial(c)) {
                expression += '\\';
            }
            expression += c;
        }
    }
    return expression;
}

bool IsWellFormedRouteTemplate(std::string_view routeTemplate) noexcept
{
    if (routeTemplate.find('{') == std::string_view::npos) {
        return true;  // a literal path: it is never read for captures
    }
    // One flag is enough, as braces may not nest.
    bool inside = false;
    for (const char c : routeTemplate) {
        if (c == '{') {
            if (inside) {
                return false;
            }
            inside = true;
        } else if (c == '}') {
            if (!inside) {
                return false;
            }
            inside = false;
        }
    }
    return !inside;
}

}  // namespace Vorn

// The compiled form of a route template: a literal path, or literal pieces and captures matched
// against the whole path the way the template's expression (RouteTemplateToRegex) would be by
// std::regex_match, without the recursion that makes std::regex overflow on long input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/route_template.h"

namespace Vorn {

class RoutePattern {
public:
    // Matches nothing until compiled.
    RoutePattern() = default;

    // A template without '{' (or an empty one) is a literal path; any other is read for its
    // captures. False, leaving the pattern as it was, for a malformed template.
    bool Compile(std::string_view routeTemplate);

    // Whole-text match. On success `captures` holds one raw (undecoded) view into `path` per
    // parameter, in template order; each capture is as long as it can be with the ones before it
    // fixed, as a backtracking engine chooses.
    bool Match(std::string_view path, std::vector<std::string_view>& captures) const;

    bool IsLiteral() const noexcept { return literal_; }
    const std::string& GetLiteralPath() const noexcept { return literalPath_; }
    const std::vector<RouteTemplateParameter>& GetParameters() const noexcept { return parameters_; }

private:
    enum class ItemKind { Literal, NoSlash, AnyButLineEnd };
    struct Item {
        ItemKind kind;
        std::string text;  // for a literal
    };

    bool MatchTwoOrMoreCaptures(std::string_view path, std::vector<std::string_view>& captures) const;

    bool literal_ = true;
    bool compiled_ = false;
    std::string literalPath_;
    std::vector<Item> items_;
    std::vector<RouteTemplateParameter> parameters_;
};

}  // namespace Vorn

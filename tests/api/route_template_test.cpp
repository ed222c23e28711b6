// Route templates: the expression each template stands for, its captures, and which templates
// are malformed.
#include "api/route_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vorn {
namespace {

// One template with the regular expression and the captures, in order of appearance, that it must
// produce.
struct TemplateCase {
    const char* routeTemplate;
    const char* expression;
    std::vector<RouteTemplateParameter> parameters;
};

// A plain capture becomes ([^/]*), which stops at the next slash, while the rest and fragment
// forms become (.*) and run to the end. A fragment also puts a literal '#' before its group. Regex
// characters in the literal text are escaped, so "/v1.0/" matches a dot and nothing else.
TEST(RouteTemplateTest, ExpressionAndParametersFollowTheTemplate)
{
    const TemplateCase cases[] = {
        {"/yev-leagues/v1/teams/{id}", "/yev-leagues/v1/teams/([^/]*)", {{RouteCaptureForm::Plain, "id"}}},
        {"/files/{dir}/{+rest}",
         "/files/([^/]*)/(.*)",
         {{RouteCaptureForm::Plain, "dir"}, {RouteCaptureForm::Rest, "rest"}}},
        {"/page{#frag}", "/page#(.*)", {{RouteCaptureForm::Fragment, "frag"}}},
        // '+' and '#' only switch the form as the first character of a name.
        {"/{a+b}", "/([^/]*)", {{RouteCaptureForm::Plain, "a+b"}}},
        {"/v1.0/{x}", "/v1\\.0/([^/]*)", {{RouteCaptureForm::Plain, "x"}}},
        {"/^$.*+?()[]|\\/{x}", "/\\^\\$\\.\\*\\+\\?\\(\\)\\[\\]\\|\\\\/([^/]*)", {{RouteCaptureForm::Plain, "x"}}},
        {"/yev-leagues/v2/tiers", "/yev-leagues/v2/tiers", {}},
        {"/{}", "/([^/]*)", {{RouteCaptureForm::Plain, ""}}},
    };
    for (const TemplateCase& c : cases) {
        // A new list for each case, so that captures of earlier templates can't end up in the
        // comparison.
        std::vector<RouteTemplateParameter> parameters;
        EXPECT_EQ(RouteTemplateToRegex(c.routeTemplate, parameters), c.expression) << c.routeTemplate;
        EXPECT_EQ(parameters, c.parameters) << c.routeTemplate;
    }
}

// A stray closing brace counts as an error only when the template also has an opening one: "/a}"
// is a literal path, but "/}{a}" is malformed. Nested and unclosed braces are malformed as well.
TEST(RouteTemplateTest, MalformedTemplatesAreRecognised)
{
    const struct {
        const char* routeTemplate;
        bool wellFormed;
    } cases[] = {
        {"/yev-leagues/v1/summoner-leagues/{summonerId}", true},
        {"/yev-leagues/v2/notifications/{id}/acknowledge", true},
        {"/yev-leagues/v2/tiers", true},
        {"", true},
        {"/a}", true},  // no capture at all: a literal path
        {"/{a}}", false},
        {"/{a{b}", false},
        {"/{a", false},
        {"/}{a}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWellFormedRouteTemplate(c.routeTemplate), c.wellFormed) << c.routeTemplate;
    }
}

}  // namespace
}  // namespace Vorn

// What a plugin registers its routes through: the dispatcher and the tag list given to every
// endpoint. A route is named after its method and path (GetYevLeaguesV1TeamsById).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/function_name.h"
#include "api/http_method.h"
#include "api/route_registration.h"
#include "api/route_template.h"

namespace Vorn {

class RouteRegistrar {
public:
    RouteRegistrar(ApiDispatcher& dispatcher, std::vector<std::string> tags)
        : dispatcher_(dispatcher), tags_(std::move(tags))
    {
    }

    // A GET or POST route; declare its parameters on the builder, in order. A malformed template
    // registers nothing and gives an inert builder.
    template <typename T, typename Handler>
    RouteBuilder AddGetRoute(std::string_view path, Handler&& handler)
    {
        return AddRoute<T>(kHttpMethodGet, path, std::forward<Handler>(handler));
    }
    template <typename T, typename Handler>
    RouteBuilder AddPostRoute(std::string_view path, Handler&& handler)
    {
        return AddRoute<T>(kHttpMethodPost, path, std::forward<Handler>(handler));
    }

    ApiDispatcher& GetDispatcher() const noexcept { return dispatcher_; }
    const std::vector<std::string>& GetTags() const noexcept { return tags_; }

private:
    template <typename T, typename Handler>
    RouteBuilder AddRoute(uint32_t method, std::string_view path, Handler&& handler)
    {
        if (!IsWellFormedRouteTemplate(path)) {
            ReportMalformedTemplate(path);
            return RouteBuilder(nullptr, 0, true, nullptr);
        }
        RouteBuilder builder =
            AddRouteHandler<T>(dispatcher_, FunctionNameFromMethod(method, path), std::forward<Handler>(handler));
        builder.SetPath(path).SetMethod(method).AddTags(tags_);
        return builder;
    }

    static void ReportMalformedTemplate(std::string_view path);

    ApiDispatcher& dispatcher_;
    std::vector<std::string> tags_;
};

}  // namespace Vorn

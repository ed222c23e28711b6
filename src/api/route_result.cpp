#include "api/route_result.h"

namespace Vorn {

const RouteResult DefaultRouteResult;

RouteResult RouteResult::FromHttpResponse(HttpResponse&& response)
{
    RouteResult result;
    result.options = response.options;
    result.head = std::move(response.head);
    result.bodyStream = std::move(response.bodyStream);
    // Tested after the stream is taken over, so that SetError deletes it too.
    if (!response.ok) {
        result.SetError(response.text);
    }
    return result;
}

void RouteResult::SetError(std::string_view text)
{
    value.SetError(text);
    bodyStream.reset();
    reply.Reset();
}

}  // namespace Vorn

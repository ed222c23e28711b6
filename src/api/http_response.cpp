/*
 * Error answers go through one chain: a constant text is formatted and handed to the 500 helper,
 * which picks the fallback for an empty text and ends in the general builder.
 */
#include "api/http_response.h"

#include "core/format.h"

namespace Vorn {

HttpResponse MakeHttpResponse(uint32_t status, std::string_view text)
{
    HttpResponse response;
    response.text.assign(text);
    response.head.status = status;
    response.ok = false;
    return response;
}

HttpResponse MakeInternalServerErrorResponse(std::string_view text)
{
    return MakeHttpResponse(500, text.empty() ? std::string_view("Internal server error") : text);
}

HttpResponse MakeInternalServerError(ConstantText text)
{
    return MakeInternalServerErrorResponse(Format(text.Get()));
}

}  // namespace Vorn

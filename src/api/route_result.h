// The answer of one request as the serving road holds it: a value or a failure, the options, the
// status head and an optional streamed body. A typed endpoint's value is written in the reply's
// form (`reply`) instead of as a dynamic value.
#pragma once

#include <memory>
#include <string_view>

#include "api/body_stream.h"
#include "api/http_response.h"
#include "api/reply_value.h"
#include "api/response_head.h"
#include "binding/binding_result.h"

namespace Vorn {

class RouteResult {
public:
    // Ok, an empty value, zero options, a default head, no stream.
    RouteResult() = default;
    RouteResult(RouteResult&& other) noexcept = default;
    // Everything but the stream and the reply's value, which stay with the original.
    RouteResult(const RouteResult& other) : value(other.value), options(other.options), head(other.head) {}
    // Takes the other's stream too; this result's old stream is deleted.
    RouteResult& operator=(RouteResult&& other) noexcept = default;
    RouteResult& operator=(const RouteResult&) = delete;
    ~RouteResult() = default;

    // Options copied, head moved, stream taken; an error answer fails the value with its text
    // and drops the stream.
    static RouteResult FromHttpResponse(HttpResponse&& response);

    // The value becomes a failure with that message; any stream and reply value are deleted.
    void SetError(std::string_view text);

    bool IsOk() const noexcept { return value.IsOk(); }
    ResponseHead& GetHead() noexcept { return head; }
    const ResponseHead& GetHead() const noexcept { return head; }
    BodyStream* GetBodyStream() const noexcept { return bodyStream.get(); }

    BindingResult value;
    ResponseOptions options;
    ResponseHead head;
    std::unique_ptr<BodyStream> bodyStream;
    // When set, the answer's value in place of `value`'s (which stays empty).
    ReplyValue reply;
};

// Ok and empty, status 0: the acknowledge endpoint answers with a copy of it.
extern const RouteResult DefaultRouteResult;

}  // namespace Vorn

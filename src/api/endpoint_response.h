// What a typed endpoint handler returns: a value of type T, or an error answer in its place.
#pragma once

#include <utility>

#include "api/http_response.h"

namespace Vorn {

template <typename T>
struct EndpointResponse {
    // The value, with an ok answer.
    EndpointResponse(T v) : value(std::move(v)) {}  // NOLINT: implicit so handlers return values
    // The error form: an empty value, the answer taken over whole (its stream included).
    EndpointResponse(HttpResponse&& r) : value(), response(std::move(r)) {}  // NOLINT: implicit too

    bool IsOk() const noexcept { return response.ok; }

    T value;
    HttpResponse response;
};

}  // namespace Vorn

// The two request-parameter types: a handler that declares one of them as its request type is
// handed the request object by the local API layer. They are tags and hold nothing.
#pragma once

#include "binding/static_type_info.h"

namespace Vorn {

struct ApiRequestType1 {};
struct ApiRequestType2 {};

}  // namespace Vorn

VORN_STATIC_TYPE(ApiRequestType1, Vorn::ApiRequestType1);
VORN_STATIC_TYPE(ApiRequestType2, Vorn::ApiRequestType2);

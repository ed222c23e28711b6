// Binding a request body to the route's body parameter, read by its content type.
#pragma once

#include <cstdint>

namespace Vorn {

struct ArgumentBinding;

// When the route declares a body parameter (location 5), the body goes to the first one:
// "application/x-msgpack" (one value, nothing after it), "application/json" or
// "application/vnd.api+json", "application/x-yaml", compared case-insensitively as prefixes;
// any other or no content type fails. Texts end at the first NUL and never past `size`.
void BindRequestBody(ArgumentBinding& binding, const char* contentType, const void* body, uint32_t size);

}  // namespace Vorn

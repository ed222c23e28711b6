// Reads JSON text into a HostValue: how the host turns a query value that is JSON into the typed
// argument it hands to an endpoint.
#pragma once

#include <string_view>

#include "host/host_value.h"

namespace TavHost {

// True when the whole text is one JSON value (surrounding whitespace allowed): null is empty,
// non-negative integers unsigned, negative ones signed, other numbers float, objects structures
// in text order. Anything else, a NUL byte or nesting deeper than HostValue::kMaxDepth included,
// leaves out untouched and returns false.
bool ParseHostValueJson(std::string_view text, HostValue* out);

}  // namespace TavHost

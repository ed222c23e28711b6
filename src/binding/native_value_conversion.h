// Conversion between dynamic values and the host's NativeValue: what the host hands the plugin
// (arguments, bodies, event payloads, replies) is read with NativeToValue; what the plugin hands
// the host (replies, events, request arguments) is built with ValueToNative and owns every buffer.
#pragma once

#include "binding/native_value.h"

namespace Vorn {

class BindingProperty;
class BindingTypeRegistry;

// The name in messages for replies and event payloads.
inline constexpr char kNativeResultName[] = "<result>";
// The name in messages for values read out of a payload (a resource's data, a server's answer).
inline constexpr char kNativeValueName[] = "<value>";

// Reads `native` into `target` (a text up to its NUL, a blob copied, collections and structures
// in order, a later field of a repeated name winning). A malformed value - unknown kind, a null
// array or field name, a count above BindingProperty::kMaxElements, nesting deeper than
// kMaxNestingDepth, or one too large to hold - fails: the status's value is released and its error
// becomes "Couldn't assign value to '<name>' of type object because the input is of an
// incompatible type '<kind name>'." The walk stops at the first failure; `target` keeps what it
// had built. A null status only loses the message. Never reads past the counts given.
bool NativeToValue(NativeStatus* status, BindingProperty& target, const NativeValue& native,
                   const char* name) noexcept;

// Builds `*out` from `value` (its old contents released first): strings kind 6, blobs kind 8,
// enums by enumerator name when `registry` names the value in its own enum type (else kind 2),
// structure members in key order with owned names. `status` is not written. False only when an
// allocation fails; `*out` is then kind 0 with nothing left allocated.
bool ValueToNative(NativeStatus* status, NativeValue* out, const BindingProperty& value,
                   const BindingTypeRegistry* registry) noexcept;

}  // namespace Vorn

// Conversion between dynamic values and the host's NativeValue: what the host hands the plugin
// (arguments, bodies, event payloads, replies) is read with NativeToValue; what the plugin hands
// the host (events, request arguments) is built with ValueToNative and owns every buffer; a reply,
// which only the plugin's own release frees, is built with ValueToNativeBlock in one block.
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
bool NativeToValue(NativeStatus* status, BindingProperty& target, const NativeValue& native, const char* name) noexcept;

// Builds `*out` from `value` (its old contents released first): strings kind 6, blobs kind 8,
// enums by enumerator name when `registry` names the value in its own enum type (else kind 2),
// structure members in key order with owned names. `status` is not written. False only when an
// allocation fails; `*out` is then kind 0 with nothing left allocated.
bool ValueToNative(NativeStatus* status, NativeValue* out, const BindingProperty& value,
                   const BindingTypeRegistry* registry) noexcept;

// Builds `*out` as ValueToNative does, its old contents dropped unreleased, but with every text,
// name and array of the tree in one MemAlloc block that begins with the root's own buffer: one
// allocation for a whole reply. Kinds and ownership bytes read as ValueToNative writes them (the
// block owns them), except that empty blobs and containers have no buffer. Release it with
// FreeNativeBlock only, never FreeNativeValue. False only when the block cannot be allocated;
// `*out` is then kind 0.
bool ValueToNativeBlock(NativeValue* out, const BindingProperty& value, const BindingTypeRegistry* registry) noexcept;

// Frees the block of a ValueToNativeBlock tree and zeroes the value. A null pointer or a value
// without a buffer (a number, an empty container) frees nothing.
void FreeNativeBlock(NativeValue* value) noexcept;

}  // namespace Vorn

// A typed native value as JSON text: converted to a value with T's own rule, then written.
#pragma once

#include <string>

#include "binding/binding_converters.h"
#include "binding/binding_result.h"
#include "binding/failure.h"
#include "binding/format_named.h"
#include "binding/maybe_type.h"
#include "binding/static_type_info.h"
#include "serialization/json_writer.h"

namespace Vorn {

inline constexpr char kSerializeConversionFailed[] =
    "Failed to convert type {type} to BindingProperty for serialization";

// The text as ToJsonText writes it (an empty vector gives "[]"), or a failure naming T when the
// conversion fails (a struct or element type that `registry` lacks).
template <typename T>
MaybeType<Failure, std::string> SerializeJson(const T& value, const BindingTypeRegistry* registry, const char* newline)
{
    BindingResult converted;
    ToBindingProperty(converted, value, registry);
    if (!converted.IsOk()) {
        return MakeFailure1(kSerializeConversionFailed, StaticTypeIdNamed<T>().GetName());
    }
    return ToJsonText(converted.GetValue(), registry, newline);
}

}  // namespace Vorn

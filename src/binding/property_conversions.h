// The rules that read one dynamic value as a native scalar: bool, signed and unsigned integers,
// floats, enumerations and texts, each failing with its own message that names the field.
//
// Every function takes the status first. When the status has already failed it returns the zero
// value of its result at once and changes nothing, so the first failure wins; otherwise a failure
// goes through BindingResult::SetError and the zero value is returned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vorn {

class BindingProperty;
class BindingResult;
class BindingTypeRegistry;
struct BindingTypeRecord;

// The bool, or the exact texts "1"/"true" and "0"/"false".
bool PropertyToBool(BindingResult& status, const BindingProperty& input, const char* name);

// A number of any kind, an enum's value or a number text (read as strtoll does in base 0, in the
// "C" locale), held against min..max; `typeName` names the member's type in messages.
int64_t PropertyToSigned(BindingResult& status, const BindingProperty& input, const char* name, int64_t min,
                         int64_t max, const char* typeName);

// As PropertyToSigned, from 0 to max; a negative number, or a text with a minus sign, is out of
// range.
uint64_t PropertyToUnsigned(BindingResult& status, const BindingProperty& input, const char* name, uint64_t max,
                            const char* typeName);

// As PropertyToSigned, as a double; NaN and the infinities are out of range whatever the bounds.
double PropertyToFloat(BindingResult& status, const BindingProperty& input, const char* name, double min, double max,
                       const char* typeName);

// The value of one of the enum's enumerators, given as a number, an enum value, an enumerator's
// exact name or a number text. A null record (the enum type was never registered) fails.
int32_t PropertyToEnum(BindingResult& status, const BindingProperty& input, const char* name,
                       const BindingTypeRecord* enumRecord);

// A string's text, or an enum value's enumerator name in its own registered type. The view
// refers to the input's text or to the registry's enumerator name; empty on failure.
std::string_view PropertyToStringView(BindingResult& status, const BindingProperty& input, const char* name,
                                      const BindingTypeRegistry* registry);

// PropertyToStringView as an owned text.
std::string PropertyToString(BindingResult& status, const BindingProperty& input, const char* name,
                             const BindingTypeRegistry* registry);

}  // namespace Vorn

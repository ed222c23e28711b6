// Equality of two values read from texts: as BindingProperty's own, except that floats may differ
// by a few units in the last place (the JSON reader converts numbers with RapidJSON's fast path)
// and a NaN is the same as a NaN; and integers are compared as numbers, whatever their kind ("-0"
// reads as a signed 0, which writes as "0" and reads back unsigned).
#pragma once

namespace Vorn {
class BindingProperty;
}

namespace Vorn::Fuzz {

bool SameValue(const BindingProperty& left, const BindingProperty& right);

// True when a float anywhere in the value is a NaN or an infinity. JSON holds neither: such a
// float writes as null. The JSON reader agrees with RapidJSON, which reads a number just past the
// double range ("3e308") as an infinity instead of refusing it.
bool HoldsNonFiniteFloat(const BindingProperty& value);

}  // namespace Vorn::Fuzz

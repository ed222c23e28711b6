// The reads of BindingProperty that convert between kinds: the 64-bit integer views, ToBool
// and ToString.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "binding/binding_property.h"
#include "core/base64.h"

namespace Vorn {

namespace {

using Kind = BindingPropertyKind;

// Both powers of two are exact as doubles, while the largest int64_t and uint64_t are not and
// would round up to them. The range checks therefore compare against the first value that is out
// of range.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

template <typename Integer>
std::string DecimalText(Integer value)
{
    // The longest decimal texts of 64-bit integers, such as -9223372036854775808, have 20
    // characters, so the conversion cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// printf "%f": six digits after the point, however long the integer part.
std::string FixedText(double value)
{
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    if (length < 0) {
        return std::string();
    }
    // snprintf returns the length of the full text without its terminator, so a length equal to
    // the buffer size already means that the text was cut.
    if (static_cast<size_t>(length) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(length));
    }
    std::string text(static_cast<size_t>(length), '\0');
    // The size passed counts the terminator, which lands on the string's own closing null. Passing
    // text.size() alone would lose the last digit.
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}

}  // namespace

// Only the three numeric kinds convert; a bool, an enum or a string of digits gives the default.
// An unsigned value from 2^63 up wraps, so 2^64 - 1 reads as -1, whereas a float is cut toward
// zero and clamped to the range.
int64_t BindingProperty::GetInt64(int64_t defaultValue) const noexcept
{
    switch (kind_) {
        case Kind::Signed:
            return value_.signedValue;
        case Kind::Unsigned:
            return static_cast<int64_t>(value_.unsignedValue);
        case Kind::Float: {
            const double value = value_.doubleValue;
            if (std::isnan(value)) {
                return defaultValue;
            }
            // Casting a double that is out of the integer's range is undefined behaviour, so both
            // ends are clamped before the cast.
            if (value >= kTwoPow63) {
                return std::numeric_limits<int64_t>::max();
            }
            // The comparison is strict because -2^63 is itself a valid int64_t and converts
            // exactly.
            if (value < -kTwoPow63) {
                return std::numeric_limits<int64_t>::min();
            }
            return static_cast<int64_t>(value);
        }
        default:
            return defaultValue;
    }
}

uint64_t BindingProperty::GetUInt64(uint64_t defaultValue) const noexcept
{
    switch (kind_) {
        case Kind::Signed:
            // A negative integer wraps, so -1 reads as 18446744073709551615, while a float of -1.0
            // gives 0 below.
            return static_cast<uint64_t>(value_.signedValue);
        case Kind::Unsigned:
            return value_.unsignedValue;
        case Kind::Float: {
            const double value = value_.doubleValue;
            if (std::isnan(value)) {
                return defaultValue;
            }
            if (value >= kTwoPow64) {
                return std::numeric_limits<uint64_t>::max();
            }
            if (value < 1.0) {
                return 0;  // truncates to 0, or lies below the range
            }
            return static_cast<uint64_t>(value);  // from 2^63 up: the upper half of the range
        }
        default:
            return defaultValue;
    }
}

bool BindingProperty::ToBool() const noexcept
{
    switch (kind_) {
        case Kind::Empty:
            return false;
        case Kind::Bool:
            return value_.boolValue;
        case Kind::Signed:
            return value_.signedValue != 0;
        case Kind::Unsigned:
            return value_.unsignedValue != 0;
        case Kind::Float:
            return value_.doubleValue != 0.0;  // a NaN is true
        case Kind::String: {
            const std::string& text = value_.text->GetText();
            // The match is exact and case-sensitive: "TRUE", "yes" and "2" are all false.
            return text == "true" || text == "1";
        }
        case Kind::Blob:
            return !value_.blob->empty();
        case Kind::Enum:
            return value_.enumValue->value != 0;
        case Kind::Collection:
        case Kind::Structure:
            return Size() != 0;
    }
    // Reached only with a kind code outside the enum, since each enumerator returns above.
    return false;
}

// An empty value and both container kinds give an empty string. An enum gives its number, not its
// name, and a float of 0.5 gives "0.500000".
std::string BindingProperty::ToString() const
{
    switch (kind_) {
        case Kind::Bool:
            return value_.boolValue ? "true" : "false";
        case Kind::Signed:
            return DecimalText(value_.signedValue);
        case Kind::Unsigned:
            return DecimalText(value_.unsignedValue);
        case Kind::Float:
            return FixedText(value_.doubleValue);
        case Kind::String:
            return value_.text->GetText();
        case Kind::Blob:
            return Base64Encode(value_.blob->data(), value_.blob->size());
        case Kind::Enum:
            return DecimalText(value_.enumValue->value);
        default:
            return std::string();
    }
}

}  // namespace Vorn

#include "binding/property_conversions.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "binding/conversion_messages.h"
#include "core/format.h"
#include "platform/c_numbers.h"

namespace Vorn {

namespace {

using namespace ConversionMessages;

// Both limits are powers of two and so exact as doubles; they are the first values above the int64
// and uint64 ranges and are used as exclusive upper bounds.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// Failures are the rare path: formatting stays out of the conversions' own code.
template <typename... Args>
[[gnu::noinline, gnu::cold]] void Fail(BindingResult& status, const char* pattern, const Args&... args)
{
    status.SetError(Format(pattern, args...));
}

// Lets callers pass a null field or type name: the message is then formatted with an empty text
// instead of a null pointer.
inline const char* OrEmpty(const char* text) noexcept
{
    return text != nullptr ? text : "";
}

inline const char* KindName(const BindingProperty& input) noexcept
{
    return GetPropertyKindName(input.GetKind());
}

// Format means the text was not read to its end as a number; Range means it was, but the number
// does not fit. The readers test Format first, so an overlong number with trailing letters counts
// as Format.
enum class TextReading { Ok, Format, Range };

// The white space strtoll and friends skip in the "C" locale.
inline bool IsCSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtoll in base 0: the whole text must be read (an empty text reads as 0).
TextReading ReadSignedText(const std::string& text, int64_t& value) noexcept
{
    const char* const begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long read = Platform::StrtollC(begin, &end, 0);
    const bool range = errno == ERANGE;
    if (end != begin + text.size()) {
        return TextReading::Format;
    }
    value = read;
    return range ? TextReading::Range : TextReading::Ok;
}

// strtoull in base 0; any text with a minus sign, after leading blanks and a '+', is out of range
// (strtoull would wrap it around).
TextReading ReadUnsignedText(const std::string& text, uint64_t& value) noexcept
{
    const char* const begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long read = Platform::StrtoullC(begin, &end, 0);
    const bool range = errno == ERANGE;
    if (end != begin + text.size()) {
        return TextReading::Format;
    }
    const char* sign = begin;
    while (IsCSpace(*sign) || *sign == '+') {
        ++sign;
    }
    if (*sign == '-' || range) {
        return TextReading::Range;
    }
    value = read;
    return TextReading::Ok;
}

// strtod: the whole text must be read; underflow and overflow (ERANGE) are out of range.
TextReading ReadFloatText(const std::string& text, double& value) noexcept
{
    const char* const begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double read = Platform::StrtodC(begin, &end);
    const bool range = errno == ERANGE;
    if (end != begin + text.size()) {
        return TextReading::Format;
    }
    value = read;
    return range ? TextReading::Range : TextReading::Ok;
}

// Both bounds hold; false for NaN.
inline bool WithinDoubles(double value, double min, double max) noexcept
{
    return value >= min && value <= max;
}

}  // namespace

// Only a bool or one of four texts is accepted, with no trimming or case folding: "True" is a
// format failure. A Signed 1 is a type failure although the text "1" reads as true.
bool PropertyToBool(BindingResult& status, const BindingProperty& input, const char* name)
{
    if (!status.IsOk()) {
        return false;
    }
    name = OrEmpty(name);
    switch (input.GetKind()) {
    case BindingPropertyKind::Empty:
        Fail(status, kRequired, name);
        return false;
    case BindingPropertyKind::Bool:
        return input.GetBool();
    case BindingPropertyKind::String: {
        const std::string& text = *input.GetString();
        if (text == "1" || text == "true") {
            return true;
        }
        if (text == "0" || text == "false") {
            return false;
        }
        Fail(status, kBoolFormat, text, name);
        return false;
    }
    default:
        Fail(status, kBoolInvalidType, name, KindName(input));
        return false;
    }
}

// Every accepted kind is held against the same min..max before it is returned, so a caller that
// passes the limits of a narrower type, such as -128..127, can cast the result to it without loss.
int64_t PropertyToSigned(BindingResult& status, const BindingProperty& input, const char* name, int64_t min,
                         int64_t max, const char* typeName)
{
    if (!status.IsOk()) {
        return 0;
    }
    name = OrEmpty(name);
    typeName = OrEmpty(typeName);
    switch (input.GetKind()) {
    case BindingPropertyKind::Empty:
        Fail(status, kRequired, name);
        return 0;
    case BindingPropertyKind::Signed: {
        const int64_t value = input.GetSigned();
        if (value < min || value > max) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        return value;
    }
    case BindingPropertyKind::Unsigned: {
        const uint64_t value = input.GetUnsigned();
        // The bounds are cast to unsigned only once their sign is known: a max of -1 would
        // otherwise become 2^64-1 and let everything through. A min of zero or below cannot
        // exclude an unsigned value, so it is not compared.
        if (max < 0 || value > static_cast<uint64_t>(max) || (min > 0 && value < static_cast<uint64_t>(min))) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        return static_cast<int64_t>(value);
    }
    case BindingPropertyKind::Float: {
        const double value = input.GetDouble();
        // The explicit 2^63 bounds keep the truncation defined: the double of the int64 maximum
        // is 2^63 itself.
        if (!WithinDoubles(value, static_cast<double>(min), static_cast<double>(max)) || value >= kTwoTo63 ||
            value < -kTwoTo63) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        // Truncates toward zero, so 3.9 gives 3. The bounds were tested before the fraction was
        // dropped: with a max of 127, 127.5 fails instead of becoming 127.
        return static_cast<int64_t>(value);
    }
    case BindingPropertyKind::String: {
        const std::string& text = *input.GetString();
        int64_t value = 0;
        const TextReading reading = ReadSignedText(text, value);
        if (reading == TextReading::Format) {
            Fail(status, kNumberFormat, text, name, typeName);
            return 0;
        }
        // The reading has to be tested beside the bounds: "9223372036854775808" is clamped to the
        // int64 maximum, which would pass when max is that same number.
        if (reading == TextReading::Range || value < min || value > max) {
            Fail(status, kNumberOutOfRange, text, name, typeName);
            return 0;
        }
        return value;
    }
    case BindingPropertyKind::Enum: {
        const int32_t value = input.GetEnum().value;
        if (value < min || value > max) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        return value;
    }
    // A bool ends here as well: true is not taken as the number 1.
    default:
        Fail(status, kNumberInvalidType, name, typeName, KindName(input));
        return 0;
    }
}

// Works like PropertyToSigned, but the lower bound is fixed at zero, so signed sources need a sign
// test before they can be compared with max.
uint64_t PropertyToUnsigned(BindingResult& status, const BindingProperty& input, const char* name, uint64_t max,
                            const char* typeName)
{
    if (!status.IsOk()) {
        return 0;
    }
    name = OrEmpty(name);
    typeName = OrEmpty(typeName);
    switch (input.GetKind()) {
    case BindingPropertyKind::Empty:
        Fail(status, kRequired, name);
        return 0;
    case BindingPropertyKind::Signed: {
        const int64_t value = input.GetSigned();
        // The sign test must come first, because the cast would turn -1 into 2^64-1, which passes
        // when max is the uint64 maximum.
        if (value < 0 || static_cast<uint64_t>(value) > max) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        return static_cast<uint64_t>(value);
    }
    case BindingPropertyKind::Unsigned: {
        const uint64_t value = input.GetUnsigned();
        if (value > max) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        return value;
    }
    case BindingPropertyKind::Float: {
        const double value = input.GetDouble();
        // The double of the uint64 maximum is 2^64 itself, hence the explicit bound.
        if (!WithinDoubles(value, 0.0, static_cast<double>(max)) || value >= kTwoTo64) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        return static_cast<uint64_t>(value);
    }
    case BindingPropertyKind::String: {
        const std::string& text = *input.GetString();
        uint64_t value = 0;
        const TextReading reading = ReadUnsignedText(text, value);
        if (reading == TextReading::Format) {
            Fail(status, kNumberFormat, text, name, typeName);
            return 0;
        }
        // For "-1" the reader leaves the value at 0, which lies within the bounds; the Range
        // result alone keeps it from being returned as a valid 0.
        if (reading == TextReading::Range || value > max) {
            Fail(status, kNumberOutOfRange, text, name, typeName);
            return 0;
        }
        return value;
    }
    case BindingPropertyKind::Enum: {
        const int32_t value = input.GetEnum().value;
        if (value < 0 || static_cast<uint64_t>(value) > max) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0;
        }
        return static_cast<uint64_t>(value);
    }
    default:
        Fail(status, kNumberInvalidType, name, typeName, KindName(input));
        return 0;
    }
}

// Converts each source to double first and then applies one inclusive bounds test. The result is
// not rounded to a narrower type, even if the bounds are those of one.
double PropertyToFloat(BindingResult& status, const BindingProperty& input, const char* name, double min, double max,
                       const char* typeName)
{
    if (!status.IsOk()) {
        return 0.0;
    }
    name = OrEmpty(name);
    typeName = OrEmpty(typeName);
    switch (input.GetKind()) {
    case BindingPropertyKind::Empty:
        Fail(status, kRequired, name);
        return 0.0;
    case BindingPropertyKind::Signed: {
        const int64_t value = input.GetSigned();
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992. The
        // bounds are tested on the rounded double, while the message shows the original integer.
        const double converted = static_cast<double>(value);
        if (!WithinDoubles(converted, min, max)) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0.0;
        }
        return converted;
    }
    case BindingPropertyKind::Unsigned: {
        const uint64_t value = input.GetUnsigned();
        const double converted = static_cast<double>(value);
        if (!WithinDoubles(converted, min, max)) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0.0;
        }
        return converted;
    }
    case BindingPropertyKind::Float: {
        const double value = input.GetDouble();
        if (!WithinDoubles(value, min, max)) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0.0;
        }
        return value;
    }
    case BindingPropertyKind::String: {
        const std::string& text = *input.GetString();
        double value = 0.0;
        const TextReading reading = ReadFloatText(text, value);
        if (reading == TextReading::Format) {
            Fail(status, kNumberFormat, text, name, typeName);
            return 0.0;
        }
        // "nan" reads as a NaN, which no bounds hold.
        if (reading == TextReading::Range || !WithinDoubles(value, min, max)) {
            Fail(status, kNumberOutOfRange, text, name, typeName);
            return 0.0;
        }
        return value;
    }
    case BindingPropertyKind::Enum: {
        const int32_t value = input.GetEnum().value;
        const double converted = static_cast<double>(value);
        if (!WithinDoubles(converted, min, max)) {
            Fail(status, kNumberOutOfRange, value, name, typeName);
            return 0.0;
        }
        return converted;
    }
    default:
        Fail(status, kNumberInvalidType, name, typeName, KindName(input));
        return 0.0;
    }
}

// Returns a number only after the record has confirmed it as one of its enumerators, so values
// combined from several enumerators fail unless the record lists the combination itself.
int32_t PropertyToEnum(BindingResult& status, const BindingProperty& input, const char* name,
                       const BindingTypeRecord* enumRecord)
{
    if (!status.IsOk()) {
        return 0;
    }
    name = OrEmpty(name);
    // Tested ahead of the record, so that a missing value is reported as required even when the
    // enum type is unregistered. It also means the switch below needs no Empty case.
    if (input.IsEmpty()) {
        Fail(status, kRequired, name);
        return 0;
    }
    if (enumRecord == nullptr) {
        Fail(status, kEnumUnregistered, name);
        return 0;
    }
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    switch (input.GetKind()) {
    case BindingPropertyKind::Signed: {
        const int64_t value = input.GetSigned();
        // The int32 range is tested before the cast, which would otherwise fold a large number
        // onto a valid one: 4294967297 would become 1.
        if (value >= kMin && value <= kMax && enumRecord->HasEnumValue(static_cast<int32_t>(value))) {
            return static_cast<int32_t>(value);
        }
        Fail(status, kEnumInvalidValue, value, enumRecord->name, name);
        return 0;
    }
    case BindingPropertyKind::Unsigned: {
        const uint64_t value = input.GetUnsigned();
        if (value <= static_cast<uint64_t>(kMax) && enumRecord->HasEnumValue(static_cast<int32_t>(value))) {
            return static_cast<int32_t>(value);
        }
        Fail(status, kEnumInvalidValue, value, enumRecord->name, name);
        return 0;
    }
    case BindingPropertyKind::String: {
        const std::string& text = *input.GetString();
        // Names are tried before numbers, so a text that matches an enumerator's name is never
        // parsed.
        if (const BindingEnumerator* enumerator = enumRecord->FindEnumerator(text)) {
            return enumerator->value;
        }
        int64_t value = 0;
        // A number text is read in base 0, so "0x2" selects the enumerator with value 2. A
        // malformed text, an overflow and an unlisted number all end in the same message.
        if (ReadSignedText(text, value) == TextReading::Ok && value >= kMin && value <= kMax &&
            enumRecord->HasEnumValue(static_cast<int32_t>(value))) {
            return static_cast<int32_t>(value);
        }
        Fail(status, kEnumInvalidValue, text, enumRecord->name, name);
        return 0;
    }
    case BindingPropertyKind::Enum: {
        // The enum type the value carries is not compared: only its number counts.
        const int32_t value = input.GetEnum().value;
        if (enumRecord->HasEnumValue(value)) {
            return value;
        }
        Fail(status, kEnumInvalidValue, value, enumRecord->name, name);
        return 0;
    }
    // Floats are refused here even when they are whole: 2.0 does not select the enumerator 2.
    default:
        Fail(status, kEnumInvalidType, name, KindName(input));
        return 0;
    }
}

// Makes no new text: it hands out a view of characters that already exist, which is why numbers
// and bools are refused instead of being formatted.
std::string_view PropertyToStringView(BindingResult& status, const BindingProperty& input, const char* name,
                                      const BindingTypeRegistry* registry)
{
    if (!status.IsOk()) {
        return {};
    }
    name = OrEmpty(name);
    switch (input.GetKind()) {
    case BindingPropertyKind::Empty:
        Fail(status, kRequired, name);
        return {};
    case BindingPropertyKind::String:
        return *input.GetString();
    case BindingPropertyKind::Enum: {
        const BindingEnumValue value = input.GetEnum();
        // The name is looked up under the type the value itself carries. A null registry, a value
        // without a type and a number without a name all lead to the same failure below.
        const char* enumeratorName = registry != nullptr && value.type != nullptr
                                         ? registry->GetEnumValueName(value.type->GetId(), value.value)
                                         : nullptr;
        if (enumeratorName != nullptr) {
            return enumeratorName;
        }
        Fail(status, kStringNoEnumName, value.value, name);
        return {};
    }
    default:
        Fail(status, kStringInvalidType, name);
        return {};
    }
}

std::string PropertyToString(BindingResult& status, const BindingProperty& input, const char* name,
                             const BindingTypeRegistry* registry)
{
    // After a failure the view has a null pointer but a length of zero, from which std::string
    // builds an empty text.
    return std::string(PropertyToStringView(status, input, name, registry));
}

}  // namespace Vorn

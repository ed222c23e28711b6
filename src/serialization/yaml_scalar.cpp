#include "serialization/yaml_scalar.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/property_conversions.h"
#include "serialization/formatted_error.h"

namespace Vorn {
namespace {

constexpr std::array<std::string_view, 5> kNullWords{"", "~", "null", "Null", "NULL"};
constexpr std::array<std::string_view, 11> kTrueWords{"true", "True", "TRUE", "y",  "Y", "yes",
                                                      "Yes",  "YES",  "on",   "On", "ON"};
constexpr std::array<std::string_view, 11> kFalseWords{"false", "False", "FALSE", "n",   "N",  "no",
                                                       "No",    "NO",    "off",   "Off", "OFF"};

constexpr const char* kFieldName = "yaml";

template <size_t N>
bool IsOneOf(std::string_view text, const std::array<std::string_view, N>& words) noexcept
{
    for (std::string_view word : words) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

// Numbers read the same whatever locale the host process has set.
locale_t NumberLocale() noexcept
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

double ReadDouble(const char* text, char** end) noexcept
{
    const locale_t locale = NumberLocale();
    return locale != static_cast<locale_t>(0) ? strtod_l(text, end, locale) : strtod(text, end);
}

bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether strtod could read anything from a text starting with this character.
bool MayStartNumber(char c) noexcept
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N' ||
           IsBlank(c);
}

// An optional sign and at least one decimal digit, nothing else.
bool IsDecimalInteger(std::string_view text) noexcept
{
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Reads a decimal integer text exactly; false when it lies outside the 64-bit range of its sign.
bool ReadExactInteger(BindingProperty& target, std::string_view text) noexcept
{
    const char* const last = text.data() + text.size();
    if (text[0] == '-') {
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), last, value);
        if (error != std::errc() || end != last) {
            return false;
        }
        if (value == 0) {
            target.SetUnsigned(0);  // minus zero is not negative
        } else {
            target.SetSigned(value);
        }
        return true;
    }
    const char* const first = text[0] == '+' ? text.data() + 1 : text.data();
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return false;
    }
    target.SetUnsigned(value);
    return true;
}

// An integral number becomes unsigned (minus zero included) or signed when its 64-bit type holds
// it; a fraction, a NaN and integral values beyond those ranges stay floats.
void SetNumber(BindingProperty& target, double number) noexcept
{
    constexpr double kUnsignedEnd = 18446744073709551616.0;  // 2^64
    constexpr double kSignedFirst = -9223372036854775808.0;  // -2^63
    if (std::isnan(number) || std::trunc(number) != number) {
        target.SetDouble(number);
    } else if (!(number < 0.0)) {
        if (number < kUnsignedEnd) {
            target.SetUnsigned(static_cast<uint64_t>(number));
        } else {
            target.SetDouble(number);
        }
    } else if (number >= kSignedFirst) {
        target.SetSigned(static_cast<int64_t>(number));
    } else {
        target.SetDouble(number);
    }
}

// True when the plain text reads as a number, which the target then holds.
bool ReadPlainNumber(BindingProperty& target, const char* text, size_t length)
{
    const std::string_view view(text, length);
    const bool integerText = IsDecimalInteger(view);
    if (integerText && ReadExactInteger(target, view)) {
        return true;
    }
    if (!MayStartNumber(text[0])) {
        return false;
    }
    char* end = nullptr;
    const double number = ReadDouble(text, &end);
    if (end != text + length || number == std::numeric_limits<double>::infinity()) {
        return false;
    }
    if (integerText) {
        target.SetDouble(number);  // digits beyond the 64-bit range of their sign
    } else {
        SetNumber(target, number);
    }
    return true;
}

void ConvertPlainScalar(BindingProperty& target, const char* text, size_t length)
{
    const std::string_view view(text, length);
    if (IsOneOf(view, kNullWords)) {
        target.Reset();
        return;
    }
    if (ReadPlainNumber(target, text, length)) {
        return;
    }
    if (ParseYamlBool(target, view)) {
        return;
    }
    target.SetString(view);
}

// Tagged numbers follow the member conversion rules for a text, under the field name "yaml"; the
// text is held by the target while it is read.
void ConvertTaggedInt(BindingResult& result, BindingProperty& target, const char* text, size_t length)
{
    target.SetString(std::string_view(text, length));
    BindingResult status;
    if (text[0] != '-') {
        const uint64_t number =
            PropertyToUnsigned(status, target, kFieldName, std::numeric_limits<uint64_t>::max(), "uint64_t");
        target.SetUnsigned(number);
    } else {
        const int64_t number = PropertyToSigned(status, target, kFieldName, std::numeric_limits<int64_t>::min(),
                                                std::numeric_limits<int64_t>::max(), "int64_t");
        target.SetSigned(number);
    }
    if (!status.IsOk()) {
        result.SetError(status.GetError());
    }
}

void ConvertTaggedFloat(BindingResult& result, BindingProperty& target, const char* text, size_t length)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    target.SetString(std::string_view(text, length));
    BindingResult status;
    const double number = PropertyToFloat(status, target, kFieldName, -kMax, kMax, "double");
    target.SetDouble(number);
    if (!status.IsOk()) {
        result.SetError(status.GetError());
    }
}

}  // namespace

bool IsYamlKeyTag(const char* tag) noexcept
{
    return tag == nullptr || std::strcmp(tag, kYamlStrTag) == 0;
}

bool ParseYamlBool(BindingProperty& target, std::string_view text)
{
    if (IsOneOf(text, kTrueWords)) {
        target.SetBool(true);
        return true;
    }
    if (IsOneOf(text, kFalseWords)) {
        target.SetBool(false);
        return true;
    }
    return false;
}

void ConvertYamlScalar(BindingResult& result, BindingProperty& target, const char* tag, const char* text, size_t length,
                       bool quoted)
{
    if (tag == nullptr) {
        if (quoted) {
            target.SetString(std::string_view(text, length));
        } else {
            ConvertPlainScalar(target, text, length);
        }
    } else if (std::strcmp(tag, kYamlStrTag) == 0) {
        target.SetString(std::string_view(text, length));
    } else if (std::strcmp(tag, kYamlIntTag) == 0) {
        ConvertTaggedInt(result, target, text, length);
    } else if (std::strcmp(tag, kYamlFloatTag) == 0) {
        ConvertTaggedFloat(result, target, text, length);
    } else if (std::strcmp(tag, kYamlBoolTag) == 0) {
        ParseYamlBool(target, std::string_view(text, length));  // any other text leaves the target as it was
    } else {
        SetFormattedError(result, "Unsupported YAML tag '%1'.", tag);
    }
}

}  // namespace Vorn

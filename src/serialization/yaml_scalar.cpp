#include "serialization/yaml_scalar.h"

#include <stdlib.h>
#include <strings.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "binding/binding_key.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/property_builder.h"
#include "binding/property_conversions.h"
#include "platform/c_numbers.h"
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

YamlScalar MakeBool(bool value) noexcept
{
    YamlScalar scalar;
    scalar.kind = YamlScalarKind::Bool;
    scalar.boolValue = value;
    return scalar;
}

YamlScalar MakeSigned(int64_t value) noexcept
{
    YamlScalar scalar;
    scalar.kind = YamlScalarKind::Signed;
    scalar.signedValue = value;
    return scalar;
}

YamlScalar MakeUnsigned(uint64_t value) noexcept
{
    YamlScalar scalar;
    scalar.kind = YamlScalarKind::Unsigned;
    scalar.unsignedValue = value;
    return scalar;
}

YamlScalar MakeDouble(double value) noexcept
{
    YamlScalar scalar;
    scalar.kind = YamlScalarKind::Double;
    scalar.doubleValue = value;
    return scalar;
}

YamlScalar MakeString(std::string_view text) noexcept
{
    YamlScalar scalar;
    scalar.kind = YamlScalarKind::String;
    scalar.text = text;
    return scalar;
}

double ReadDouble(const char* text, char** end) noexcept
{
    return Platform::StrtodC(text, end);
}

bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether strtod could read anything from the text: a letter can only start "inf" or "nan".
bool MayStartNumber(std::string_view text) noexcept
{
    const char c = text[0];
    if (c == 'i' || c == 'I') {
        return text.size() >= 3 && strncasecmp(text.data(), "inf", 3) == 0;
    }
    if (c == 'n' || c == 'N') {
        return text.size() >= 3 && strncasecmp(text.data(), "nan", 3) == 0;
    }
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || IsBlank(c);
}

bool IsDecimalFloatCharacter(char c) noexcept
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
}

// Reads a whole plain decimal float (digits, point, exponent) in range, rounded as strtod rounds
// it; false for any other text, which strtod then reads.
bool ReadDecimalFloat(std::string_view text, double& number) noexcept
{
    for (const char c : text) {
        if (!IsDecimalFloatCharacter(c)) {
            return false;
        }
    }
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, number, std::chars_format::general);
    return error == std::errc() && end == last;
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
bool ReadExactInteger(YamlScalar& target, std::string_view text) noexcept
{
    const char* const last = text.data() + text.size();
    if (text[0] == '-') {
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), last, value);
        if (error != std::errc() || end != last) {
            return false;
        }
        // minus zero is not negative
        target = value == 0 ? MakeUnsigned(0) : MakeSigned(value);
        return true;
    }
    const char* const first = text[0] == '+' ? text.data() + 1 : text.data();
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return false;
    }
    target = MakeUnsigned(value);
    return true;
}

// An integral number becomes unsigned (minus zero included) or signed when its 64-bit type holds
// it; a fraction, a NaN and integral values beyond those ranges stay floats.
YamlScalar FromNumber(double number) noexcept
{
    constexpr double kUnsignedEnd = 18446744073709551616.0;  // 2^64
    constexpr double kSignedFirst = -9223372036854775808.0;  // -2^63
    if (std::isnan(number) || std::trunc(number) != number) {
        return MakeDouble(number);
    }
    if (!(number < 0.0)) {
        return number < kUnsignedEnd ? MakeUnsigned(static_cast<uint64_t>(number)) : MakeDouble(number);
    }
    return number >= kSignedFirst ? MakeSigned(static_cast<int64_t>(number)) : MakeDouble(number);
}

// True when the plain text reads as a number, which the target then holds.
bool ReadPlainNumber(YamlScalar& target, const char* text, size_t length)
{
    const std::string_view view(text, length);
    const bool integerText = IsDecimalInteger(view);
    if (integerText && ReadExactInteger(target, view)) {
        return true;
    }
    if (!MayStartNumber(view)) {
        return false;
    }
    double number = 0.0;
    if (!ReadDecimalFloat(view, number)) {
        char* end = nullptr;
        number = ReadDouble(text, &end);
        if (end != text + length || number == std::numeric_limits<double>::infinity()) {
            return false;
        }
    }
    // digits beyond the 64-bit range of their sign stay a float
    target = integerText ? MakeDouble(number) : FromNumber(number);
    return true;
}

// Sets the target when the text is one of the bool words; says whether it was.
bool ReadBoolWord(YamlScalar& target, std::string_view text) noexcept
{
    if (IsOneOf(text, kTrueWords)) {
        target = MakeBool(true);
        return true;
    }
    if (IsOneOf(text, kFalseWords)) {
        target = MakeBool(false);
        return true;
    }
    return false;
}

// Whether a plain text starting with this byte may be a null word, a number or a bool word.
bool MayBeTyped(char first) noexcept
{
    switch (first) {
        case '~':
        case '+':
        case '-':
        case '.':
        case 'i':
        case 'I':
        case 'n':
        case 'N':
        case 't':
        case 'T':
        case 'y':
        case 'Y':
        case 'o':
        case 'O':
        case 'f':
        case 'F':
            return true;
        default:
            return (first >= '0' && first <= '9') || IsBlank(first);
    }
}

YamlScalar ConvertPlainScalar(const char* text, size_t length)
{
    const std::string_view view(text, length);
    if (length != 0 && !MayBeTyped(text[0])) {
        return MakeString(view);  // most texts are told apart by their first byte
    }
    YamlScalar scalar;
    if (IsOneOf(view, kNullWords) || ReadPlainNumber(scalar, text, length) || ReadBoolWord(scalar, view)) {
        return scalar;
    }
    return MakeString(view);
}

// Tagged numbers follow the member conversion rules for a text, under the field name "yaml".
YamlScalar ConvertTaggedInt(BindingResult& result, const char* text, size_t length)
{
    BindingProperty holder;
    holder.SetString(std::string_view(text, length));
    BindingResult status;
    YamlScalar scalar;
    if (text[0] != '-') {
        scalar = MakeUnsigned(
            PropertyToUnsigned(status, holder, kFieldName, std::numeric_limits<uint64_t>::max(), "uint64_t"));
    } else {
        scalar = MakeSigned(PropertyToSigned(status, holder, kFieldName, std::numeric_limits<int64_t>::min(),
                                             std::numeric_limits<int64_t>::max(), "int64_t"));
    }
    if (!status.IsOk()) {
        result.SetError(status.GetError());
    }
    return scalar;
}

YamlScalar ConvertTaggedFloat(BindingResult& result, const char* text, size_t length)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    BindingProperty holder;
    holder.SetString(std::string_view(text, length));
    BindingResult status;
    const YamlScalar scalar = MakeDouble(PropertyToFloat(status, holder, kFieldName, -kMax, kMax, "double"));
    if (!status.IsOk()) {
        result.SetError(status.GetError());
    }
    return scalar;
}

}  // namespace

bool IsYamlKeyTag(const char* tag) noexcept
{
    return tag == nullptr || std::strcmp(tag, kYamlStrTag) == 0;
}

YamlScalar ConvertYamlScalar(BindingResult& result, const char* tag, const char* text, size_t length, bool quoted)
{
    if (tag == nullptr) {
        return quoted ? MakeString(std::string_view(text, length)) : ConvertPlainScalar(text, length);
    }
    if (std::strcmp(tag, kYamlStrTag) == 0) {
        return MakeString(std::string_view(text, length));
    }
    if (std::strcmp(tag, kYamlIntTag) == 0) {
        return ConvertTaggedInt(result, text, length);
    }
    if (std::strcmp(tag, kYamlFloatTag) == 0) {
        return ConvertTaggedFloat(result, text, length);
    }
    YamlScalar scalar;
    if (std::strcmp(tag, kYamlBoolTag) == 0) {
        ReadBoolWord(scalar, std::string_view(text, length));  // any other text leaves no value
    } else {
        SetFormattedError(result, "Unsupported YAML tag '%1'.", tag);
    }
    return scalar;
}

void BuildYamlScalar(PropertyBuilder& builder, const YamlScalar& scalar)
{
    switch (scalar.kind) {
        case YamlScalarKind::Null:
            builder.Null();
            return;
        case YamlScalarKind::Bool:
            builder.Bool(scalar.boolValue);
            return;
        case YamlScalarKind::Signed:
            builder.Signed(scalar.signedValue);
            return;
        case YamlScalarKind::Unsigned:
            builder.Unsigned(scalar.unsignedValue);
            return;
        case YamlScalarKind::Double:
            builder.Double(scalar.doubleValue);
            return;
        case YamlScalarKind::String:
            builder.String(BindingKey(scalar.text));
            return;
    }
}

}  // namespace Vorn

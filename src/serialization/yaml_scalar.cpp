#include "serialization/yaml_scalar.h"

#include <stdlib.h>
#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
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

constexpr const char* kFieldName = "yaml";

// Setters write only the fields their kind uses, each as wide as it is: a whole scalar built
// aside and copied over is read back wider than it was written, which stalls.
void SetBool(YamlScalar& target, bool value) noexcept
{
    target.kind = YamlScalarKind::Bool;
    target.boolValue = value;
}

void SetSigned(YamlScalar& target, int64_t value) noexcept
{
    target.kind = YamlScalarKind::Signed;
    target.signedValue = value;
}

void SetUnsigned(YamlScalar& target, uint64_t value) noexcept
{
    target.kind = YamlScalarKind::Unsigned;
    target.unsignedValue = value;
}

void SetDouble(YamlScalar& target, double value) noexcept
{
    target.kind = YamlScalarKind::Double;
    target.doubleValue = value;
}

void SetString(YamlScalar& target, std::string_view text) noexcept
{
    target.kind = YamlScalarKind::String;
    target.text = text;
}

// A text of up to kWordBytes bytes as one number: its bytes above its length, so that the word
// lists become case labels and a text is matched against all of them in one switch.
constexpr size_t kWordBytes = 7;

constexpr uint64_t WordCode(std::string_view text) noexcept
{
    uint64_t code = text.size();
    for (size_t at = 0; at < text.size(); ++at) {
        code |= uint64_t{static_cast<unsigned char>(text[at])} << (8 * (at + 1));
    }
    return code;
}

enum class Word : uint8_t { None, Null, True, False };

// Which of the null, true and false word lists holds the text (exact, case-sensitive).
Word FindWord(std::string_view text) noexcept
{
    if (text.size() > kWordBytes) {
        return Word::None;
    }
    switch (WordCode(text)) {
        case WordCode(""):
        case WordCode("~"):
        case WordCode("null"):
        case WordCode("Null"):
        case WordCode("NULL"):
            return Word::Null;
        case WordCode("true"):
        case WordCode("True"):
        case WordCode("TRUE"):
        case WordCode("y"):
        case WordCode("Y"):
        case WordCode("yes"):
        case WordCode("Yes"):
        case WordCode("YES"):
        case WordCode("on"):
        case WordCode("On"):
        case WordCode("ON"):
            return Word::True;
        case WordCode("false"):
        case WordCode("False"):
        case WordCode("FALSE"):
        case WordCode("n"):
        case WordCode("N"):
        case WordCode("no"):
        case WordCode("No"):
        case WordCode("NO"):
        case WordCode("off"):
        case WordCode("Off"):
        case WordCode("OFF"):
            return Word::False;
        default:
            return Word::None;
    }
}

double ReadDouble(const char* text, char** end) noexcept
{
    return Platform::StrtodC(text, end);
}

bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The bytes of plain decimal floats: digits, point, exponent and signs, one bit each from '+',
// the lowest of them, up ('e', the highest, is 58 above it).
constexpr uint64_t MakeDecimalFloatBytes() noexcept
{
    uint64_t bits = 0;
    for (const char c : std::string_view("+-.0123456789Ee")) {
        bits |= uint64_t{1} << (c - '+');
    }
    return bits;
}

bool IsDecimalFloatCharacter(char c) noexcept
{
    constexpr uint64_t kBytes = MakeDecimalFloatBytes();
    const unsigned offset = static_cast<unsigned char>(c) - unsigned{'+'};
    return offset < 64 && ((kBytes >> offset) & 1) != 0;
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

// Reads a decimal with a point and no exponent whose digits a double holds exactly: both they
// and the power of ten are exact doubles, so their quotient is rounded as strtod rounds the text.
// False for any other text.
bool ReadShortDecimal(std::string_view text, double& number) noexcept
{
    constexpr size_t kFittingDigits = 19;                   // no overflow of the mantissa
    constexpr uint64_t kExactMantissa = uint64_t{1} << 53;  // and none of a double's
    // Powers of ten are exact doubles up to 1e22; at most kFittingDigits digits follow the point.
    constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                       1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    static_assert(std::size(kPowersOfTen) > kFittingDigits);
    constexpr size_t kNoPoint = SIZE_MAX;
    const bool negative = text[0] == '-';
    uint64_t mantissa = 0;
    size_t digits = 0;
    size_t point = kNoPoint;  // the digits before it
    for (size_t at = negative || text[0] == '+' ? 1 : 0; at < text.size(); ++at) {
        if (text[at] == '.' && point == kNoPoint) {
            point = digits;
            continue;
        }
        const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
        if (digit > 9 || ++digits > kFittingDigits) {
            return false;
        }
        mantissa = mantissa * 10 + digit;
    }
    if (point == kNoPoint || digits == 0 || mantissa > kExactMantissa) {
        return false;
    }
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[digits - point];
    number = negative ? -magnitude : magnitude;
    return true;
}

enum class IntegerText : uint8_t {
    None,        // not an optional sign followed by decimal digits only
    Read,        // the target holds it
    OutOfRange,  // beyond the 64-bit range of its sign
};

// Reads a decimal integer text of more digits than always fit, exactly.
IntegerText ReadLongInteger(YamlScalar& target, std::string_view text) noexcept
{
    const char* const last = text.data() + text.size();
    if (text[0] == '-') {
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), last, value);
        if (error != std::errc() || end != last) {
            return IntegerText::OutOfRange;
        }
        value == 0 ? SetUnsigned(target, 0) : SetSigned(target, value);  // minus zero is not negative
        return IntegerText::Read;
    }
    const char* const first = text[0] == '+' ? text.data() + 1 : text.data();
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return IntegerText::OutOfRange;
    }
    SetUnsigned(target, value);
    return IntegerText::Read;
}

// Reads a decimal integer text (an optional sign and at least one digit) exactly. Up to 19
// digits always fit in 64 bits, so the common texts are read in one pass without overflow checks.
IntegerText ReadDecimalInteger(YamlScalar& target, std::string_view text) noexcept
{
    constexpr size_t kFittingDigits = 19;
    const bool negative = text[0] == '-';
    const size_t first = negative || text[0] == '+' ? 1 : 0;
    if (first == text.size()) {
        return IntegerText::None;
    }
    uint64_t magnitude = 0;
    for (size_t at = first; at < text.size(); ++at) {
        const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
        if (digit > 9) {
            return IntegerText::None;
        }
        magnitude = magnitude * 10 + digit;  // wraps only for texts read again below
    }
    if (text.size() - first > kFittingDigits) {
        return ReadLongInteger(target, text);
    }
    constexpr uint64_t kMostNegative = uint64_t{1} << 63;  // the magnitude of INT64_MIN
    if (!negative || magnitude == 0) {
        SetUnsigned(target, magnitude);  // minus zero is not negative
    } else if (magnitude <= kMostNegative) {
        SetSigned(target, static_cast<int64_t>(0 - magnitude));  // wraps to the negative value
    } else {
        return IntegerText::OutOfRange;
    }
    return IntegerText::Read;
}

// An integral number becomes unsigned (minus zero included) or signed when its 64-bit type holds
// it; a fraction, a NaN and integral values beyond those ranges stay floats.
void SetNumber(YamlScalar& target, double number) noexcept
{
    constexpr double kUnsignedEnd = 18446744073709551616.0;  // 2^64
    constexpr double kSignedFirst = -9223372036854775808.0;  // -2^63
    if (std::isnan(number) || std::trunc(number) != number) {
        SetDouble(target, number);
    } else if (!(number < 0.0)) {
        number < kUnsignedEnd ? SetUnsigned(target, static_cast<uint64_t>(number)) : SetDouble(target, number);
    } else {
        number >= kSignedFirst ? SetSigned(target, static_cast<int64_t>(number)) : SetDouble(target, number);
    }
}

// True when the plain text reads as a number, which the target then holds.
bool ReadPlainNumber(YamlScalar& target, const char* text, size_t length)
{
    const std::string_view view(text, length);
    const IntegerText integer = ReadDecimalInteger(target, view);
    if (integer == IntegerText::Read) {
        return true;
    }
    double number = 0.0;
    if (!ReadShortDecimal(view, number) && !ReadDecimalFloat(view, number)) {
        char* end = nullptr;
        number = ReadDouble(text, &end);
        if (end != text + length || number == std::numeric_limits<double>::infinity()) {
            return false;
        }
    }
    if (integer == IntegerText::OutOfRange) {
        SetDouble(target, number);  // digits beyond the 64-bit range of their sign stay a float
    } else {
        SetNumber(target, number);
    }
    return true;
}

// Sets the target when the text is one of the bool words; says whether it was.
bool ReadBoolWord(YamlScalar& target, std::string_view text) noexcept
{
    const Word word = FindWord(text);
    if (word == Word::True || word == Word::False) {
        SetBool(target, word == Word::True);
        return true;
    }
    return false;
}

// Whether a text starting with this byte may be one of the null, true or false words.
bool MayStartWord(char first) noexcept
{
    switch (first) {
        case '~':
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
            return false;
    }
}

// Whether strtod may read a number from a text starting with this byte (it skips blanks); of
// texts starting with a letter only "nan" is one ("inf" and "infinity" are positive infinity).
bool MayStartNumeral(char first) noexcept
{
    return (first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.' || IsBlank(first);
}

bool StartsWithNan(std::string_view text) noexcept
{
    return text.size() >= 3 && strncasecmp(text.data(), "nan", 3) == 0;
}

void ConvertPlainScalar(YamlScalar& target, const char* text, size_t length)
{
    // No word is a number: the first byte tells which of the two a text may be.
    const std::string_view view(text, length);
    if (length == 0 || MayStartWord(text[0])) {
        switch (FindWord(view)) {
            case Word::Null:
                target.kind = YamlScalarKind::Null;
                return;
            case Word::True:
                SetBool(target, true);
                return;
            case Word::False:
                SetBool(target, false);
                return;
            case Word::None:
                if (StartsWithNan(view) && ReadPlainNumber(target, text, length)) {
                    return;
                }
                break;
        }
    } else if (MayStartNumeral(text[0]) && ReadPlainNumber(target, text, length)) {
        return;
    }
    SetString(target, view);
}

// Tagged numbers follow the member conversion rules for a text, under the field name "yaml".
void ConvertTaggedInt(BindingResult& result, YamlScalar& target, const char* text, size_t length)
{
    BindingProperty holder;
    holder.SetString(std::string_view(text, length));
    BindingResult status;
    if (text[0] != '-') {
        SetUnsigned(target, PropertyToUnsigned(status, holder, kFieldName, std::numeric_limits<uint64_t>::max(),
                                               "uint64_t"));
    } else {
        SetSigned(target, PropertyToSigned(status, holder, kFieldName, std::numeric_limits<int64_t>::min(),
                                           std::numeric_limits<int64_t>::max(), "int64_t"));
    }
    if (!status.IsOk()) {
        result.SetError(status.GetError());
    }
}

void ConvertTaggedFloat(BindingResult& result, YamlScalar& target, const char* text, size_t length)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    BindingProperty holder;
    holder.SetString(std::string_view(text, length));
    BindingResult status;
    SetDouble(target, PropertyToFloat(status, holder, kFieldName, -kMax, kMax, "double"));
    if (!status.IsOk()) {
        result.SetError(status.GetError());
    }
}

void ConvertTaggedScalar(BindingResult& result, YamlScalar& target, const char* tag, const char* text, size_t length)
{
    if (std::strcmp(tag, kYamlStrTag) == 0) {
        SetString(target, std::string_view(text, length));
    } else if (std::strcmp(tag, kYamlIntTag) == 0) {
        ConvertTaggedInt(result, target, text, length);
    } else if (std::strcmp(tag, kYamlFloatTag) == 0) {
        ConvertTaggedFloat(result, target, text, length);
    } else if (std::strcmp(tag, kYamlBoolTag) == 0) {
        ReadBoolWord(target, std::string_view(text, length));  // any other text leaves no value
    } else {
        SetFormattedError(result, "Unsupported YAML tag '%1'.", tag);
    }
}

}  // namespace

void ConvertYamlScalar(BindingResult& result, YamlScalar& target, const char* tag, const char* text, size_t length,
                       bool quoted)
{
    if (tag != nullptr) {
        ConvertTaggedScalar(result, target, tag, text, length);
    } else if (quoted) {
        SetString(target, std::string_view(text, length));
    } else {
        ConvertPlainScalar(target, text, length);
    }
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

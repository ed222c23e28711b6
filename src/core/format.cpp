#include "core/format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace Vorn {

namespace {

constexpr char kFlagChars[] = "-+ #0";
constexpr char kLengthChars[] = "hlLjtz";
// '*' values beyond the buffer change nothing that can be seen, and keep the runtime away from
// huge paddings (and from negating INT32_MIN).
constexpr int32_t kStarLimit = static_cast<int32_t>(kFormatBufferSize);

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsOneOf(char c, const char* set)
{
    // strchr also finds the terminating zero of the set, so without the first test the end of a
    // template would count as a member and the scanning loops would run past it.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// Reads any run of decimal digits, saturating; returns false when there is none.
bool ReadDigits(const char*& position, uint32_t& value)
{
    const char* p = position;
    uint64_t number = 0;
    while (IsDigit(*p)) {
        number = number * 10 + static_cast<uint64_t>(*p - '0');
        // Capping at each step keeps the next multiplication by ten well inside 64 bits, however
        // many digits follow.
        if (number > UINT32_MAX) number = UINT32_MAX;
        ++p;
    }
    // With no digits, both position and value are left as they were.
    if (p == position) return false;
    value = static_cast<uint32_t>(number);
    position = p;
    return true;
}

int32_t ClampStar(int32_t value)
{
    if (value > kStarLimit) return kStarLimit;
    if (value < -kStarLimit) return -kStarLimit;
    return value;
}

// Rewrites the written width and precision of a specification body ("%", flags, width, ".",
// precision) in place with the '*' values' limit where they pass it: the runtime would pad or
// print that many characters for nothing. A number past the int range sets refused: not every
// runtime refuses it (MinGW's printf pads without end). Returns the new length, never more than
// the old.
size_t ClampWrittenNumbers(char* text, size_t length, bool& refused)
{
    size_t in = 1;
    while (in < length && IsOneOf(text[in], kFlagChars)) ++in;  // a '0' here is a flag
    size_t out = in;
    while (in < length) {
        const char* digits = text + in;
        uint32_t number = 0;
        if (!IsDigit(*digits) || !ReadDigits(digits, number)) {
            text[out++] = text[in++];
            continue;
        }
        const size_t end = static_cast<size_t>(digits - text);
        refused = refused || number > INT32_MAX;
        if (number > static_cast<uint32_t>(kStarLimit) && number <= INT32_MAX) {
            out = static_cast<size_t>(std::to_chars(text + out, text + end, kStarLimit).ptr - text);
        } else {
            std::memmove(text + out, text + in, end - in);
            out += end - in;
        }
        in = end;
    }
    return out;
}

// A '*' that ends the template is a width or precision whose argument is passed, and it stays;
// after a "-" it is no star but the conversion character, which goes like any other.
bool EndsInStar(const FormatSpec& spec)
{
    // The stored text alone cannot tell the two cases apart, so the stars in it are counted
    // against those that took an argument. "%*" has one of each, and its star stays. "%.-*" is
    // stored as "%.*" with one star written and none parsed, so that star is dropped as a
    // conversion character.
    if (spec.length == 0 || spec.text[spec.length - 1] != '*') return false;
    const auto written = std::count(spec.text, spec.text + spec.length, '*');
    const int parsed = (spec.widthArgument != 0 ? 1 : 0) + (spec.precisionArgument != 0 ? 1 : 0);
    return written == parsed;
}

// The printf format of one argument, rebuilt from the parsed specification.
struct Conversion {
    char text[kFormatSpecLimit + 4];
    char letter;
    bool printsNothing;
    bool refused;  // a width or precision no runtime can print
};

// Takes the specification's last character as the conversion letter when the kind allows it
// (else the kind's default), drops any length modifier written in the template and puts in the
// one the value really needs. The modifier depends on the letter, so it is chosen by the caller.
Conversion SplitConversion(const FormatSpec& spec, const FormatKind& kind, size_t& bodyLength)
{
    Conversion conversion{};
    conversion.letter = kind.allowed[0];
    size_t length = spec.length;
    if (length > 1 && !EndsInStar(spec)) {
        const char last = spec.text[length - 1];
        --length;
        if (last == 'n') conversion.printsNothing = true;
        if (IsOneOf(last, kind.allowed)) conversion.letter = last;
    }
    while (length > 1 && IsOneOf(spec.text[length - 1], kLengthChars)) --length;
    std::memcpy(conversion.text, spec.text, length);
    bodyLength = ClampWrittenNumbers(conversion.text, length, conversion.refused);
    return conversion;
}

// Completes the body in place: "%5" with modifier "ll" and letter 'd' becomes "%5lld". The body
// length must be the one SplitConversion gave, after its numbers were clamped.
void FinishConversion(Conversion& conversion, size_t bodyLength, const char* lengthModifier)
{
    const size_t modifierLength = std::strlen(lengthModifier);
    std::memcpy(conversion.text + bodyLength, lengthModifier, modifierLength);
    conversion.text[bodyLength + modifierLength] = conversion.letter;
    conversion.text[bodyLength + modifierLength + 1] = '\0';
}

// The one place a format is not a literal: it is rebuilt above from a checked specification,
// with the conversion letter and length modifier the value's kind needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename V>
size_t Print(const FormatPrintContext& context, const char* format, V value)
{
    int written = 0;
    // Star values go before the value, width first, because the rebuilt format takes them in that
    // order. Their number must match the stars left in the format, or snprintf would read the
    // wrong arguments.
    switch (context.starCount) {
        case 0:
            written = std::snprintf(context.output, context.room, format, value);
            break;
        case 1:
            written = std::snprintf(context.output, context.room, format, context.starValues[0], value);
            break;
        default:
            written = std::snprintf(context.output, context.room, format, context.starValues[0], context.starValues[1],
                                    value);
            break;
    }
    if (written < 0) return kFormatStop;
    // snprintf returns the length the full text would have had. If 8 characters meet a room of 5,
    // 4 and a terminator are written and 5 is returned, which tells FormatPositional that the
    // buffer is full.
    if (static_cast<size_t>(written) >= context.room) return context.room;
    return static_cast<size_t>(written);
}
#pragma GCC diagnostic pop

template <typename V>
size_t PrintWithModifier(const FormatPrintContext& context, const FormatKind& kind, V value)
{
    size_t bodyLength = 0;
    Conversion conversion = SplitConversion(*context.spec, kind, bodyLength);
    if (conversion.refused) return kFormatStop;
    if (conversion.printsNothing) return 0;
    FinishConversion(conversion, bodyLength, kind.lengthModifier);
    return Print(context, conversion.text, value);
}

// 64-bit integers: "ll" for the number conversions, a plain int for "c".
template <typename V, typename Wide>
size_t PrintWide(const FormatPrintContext& context, const FormatKind& kind, V value)
{
    size_t bodyLength = 0;
    Conversion conversion = SplitConversion(*context.spec, kind, bodyLength);
    if (conversion.refused) return kFormatStop;
    if (conversion.printsNothing) return 0;
    if (conversion.letter == 'c') {
        FinishConversion(conversion, bodyLength, "");
        return Print(context, conversion.text, static_cast<int>(static_cast<unsigned char>(value)));
    }
    FinishConversion(conversion, bodyLength, kind.lengthModifier);
    return Print(context, conversion.text, static_cast<Wide>(value));
}

}  // namespace

uint32_t ParseArgumentNumber(const char*& position)
{
    // A leading 0 is refused because in "%05d" it is a flag, not the start of an argument number.
    // Returning 0 means no number was read, and position has not moved.
    if (*position < '1' || *position > '9') return 0;
    uint32_t value = 0;
    ReadDigits(position, value);
    return value;
}

bool AppendSpecChars(FormatSpec& spec, const char* chars, size_t length)
{
    // The comparison keeps one place for the terminating zero. On failure the specification is
    // unchanged.
    if (spec.length + length >= kFormatSpecLimit) return false;
    std::memcpy(spec.text + spec.length, chars, length);
    spec.length += length;
    spec.text[spec.length] = '\0';
    return true;
}

// Serves both width and precision. A star is stored as a bare "*" and its argument number goes to
// starArgument; written digits are stored as they are, and none at all is also accepted. A '-'
// before the digits is skipped, so "%.-5d" is stored as "%.5d".
bool ParseSpecWidth(const char*& position, FormatSpec& spec, uint32_t& starArgument, uint32_t& nextArgument)
{
    const char* p = position;
    if (*p == '*') {
        if (!AppendSpecChars(spec, p, 1)) return false;
        ++p;
        uint32_t number = 0;
        const char* digits = p;
        if (ReadDigits(digits, number) && *digits == '$') {
            // Zero already means that there is no star, so "0$" needs another value, one beyond
            // any ordinary argument count. FormatPositional then stops at it.
            starArgument = number != 0 ? number : UINT32_MAX;  // "0$" names no argument
            p = digits + 1;
        } else {
            // Only an unnumbered star uses up an argument from the running sequence; "*3$" leaves
            // the sequence alone.
            starArgument = nextArgument++;
            p = digits;  // digits without "$" are dropped
        }
        position = p;
        return true;
    }
    if (*p == '-') ++p;
    const char* start = p;
    while (IsDigit(*p)) ++p;
    position = p;
    return AppendSpecChars(spec, start, static_cast<size_t>(p - start));
}

bool ParseFormatSpec(const char*& position, FormatSpec& spec, uint32_t& nextArgument, uint32_t count)
{
    spec = FormatSpec{};
    const char* p = position;
    AppendSpecChars(spec, "%", 1);
    ++p;

    const char* digits = p;
    const uint32_t number = ParseArgumentNumber(p);
    // The argument count settles what the digits mean. With 3 arguments "%5d" is a width of 5;
    // with 8 it is argument 5 followed by the ordinary letter "d". A number before '$' that is out
    // of range is also read again as a width.
    if (number != 0 && number <= count) {
        spec.argument = number;
        spec.explicitArgument = true;
        if (*p != '$') {
            position = p;  // a bare "%N": what follows the digits is ordinary text
            return true;
        }
        ++p;
    } else {
        p = digits;  // read again as a width
    }

    bool ok = true;
    while (ok && IsOneOf(*p, kFlagChars)) {
        ok = AppendSpecChars(spec, p, 1);
        ++p;
    }
    ok = ok && ParseSpecWidth(p, spec, spec.widthArgument, nextArgument);
    if (ok && *p == '.') {
        ok = AppendSpecChars(spec, p, 1);
        ++p;
        ok = ok && ParseSpecWidth(p, spec, spec.precisionArgument, nextArgument);
    }
    // Length modifiers are read so that the conversion character behind them can be found.
    // SplitConversion drops them later, and the value's kind supplies the one that is used.
    if (ok && IsOneOf(*p, "Ljtz")) {
        ok = AppendSpecChars(spec, p, 1);
        ++p;
    } else if (ok && (*p == 'h' || *p == 'l')) {
        // Takes "hh" and "ll" as one modifier. Looking at p[1] stays inside the template, since
        // p[0] is not its terminator.
        const size_t length = p[1] == p[0] ? 2 : 1;
        ok = AppendSpecChars(spec, p, length);
        p += length;
    }
    if (ok && *p != '\0') {
        ok = AppendSpecChars(spec, p, 1);
        ++p;
    }
    position = p;
    if (!ok) return false;
    // The value takes its number after the stars, as in printf: "%*d" uses argument 1 for the
    // width and argument 2 for the value. An explicit number does not advance the sequence.
    if (!spec.explicitArgument) spec.argument = nextArgument++;
    return true;
}

size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, int32_t value)
{
    return PrintWithModifier(context, kind, static_cast<int>(value));
}

size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, uint32_t value)
{
    return PrintWithModifier(context, kind, static_cast<unsigned int>(value));
}

size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, int64_t value)
{
    // The value is passed as long long because int64_t may be plain long on some platforms, which
    // would not match an "ll" modifier.
    return PrintWide<int64_t, long long>(context, kind, value);
}

size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, uint64_t value)
{
    return PrintWide<uint64_t, unsigned long long>(context, kind, value);
}

size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, double value)
{
    return PrintWithModifier(context, kind, value);
}

size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, const char* value)
{
    // A null pointer prints as empty text, still padded to any width, since passing null to "%s"
    // is undefined.
    return PrintWithModifier(context, kind, value != nullptr ? value : "");
}

template <>
size_t FormatArgument<int>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindInt32, static_cast<int32_t>(*static_cast<const int*>(value)));
}

template <>
size_t FormatArgument<unsigned int>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindUInt32, static_cast<uint32_t>(*static_cast<const unsigned int*>(value)));
}

template <>
size_t FormatArgument<long>(const FormatPrintContext& context, const void* value)
{
    // long is 32 or 64 bits wide depending on the platform; widening it lets one path serve both.
    return PrintArgument(context, kFormatKindInt64, static_cast<int64_t>(*static_cast<const long*>(value)));
}

template <>
size_t FormatArgument<unsigned long>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindUInt64, static_cast<uint64_t>(*static_cast<const unsigned long*>(value)));
}

template <>
size_t FormatArgument<long long>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindInt64, static_cast<int64_t>(*static_cast<const long long*>(value)));
}

template <>
size_t FormatArgument<unsigned long long>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindUInt64,
                         static_cast<uint64_t>(*static_cast<const unsigned long long*>(value)));
}

template <>
size_t FormatArgument<char>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindChar, FormatIntegerValue<char>(value));
}

template <>
size_t FormatArgument<double>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindDouble, *static_cast<const double*>(value));
}

template <>
size_t FormatArgument<float>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindDouble, static_cast<double>(*static_cast<const float*>(value)));
}

template <>
size_t FormatArgument<const char*>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindText, *static_cast<const char* const*>(value));
}

template <>
size_t FormatArgument<char*>(const FormatPrintContext& context, const void* value)
{
    return PrintArgument(context, kFormatKindText, *static_cast<char* const*>(value));
}

template <>
size_t FormatArgument<std::string>(const FormatPrintContext& context, const void* value)
{
    // The text is read as a C string, so output ends at a zero character inside the string.
    return PrintArgument(context, kFormatKindText, static_cast<const std::string*>(value)->c_str());
}

template <>
size_t FormatArgument<std::pair<std::string, std::string>>(const FormatPrintContext& context, const void* value)
{
    // The two parts are joined first so that width and precision apply to the whole: "%6s" pads
    // "ab:c" with two spaces.
    const auto& pair = *static_cast<const std::pair<std::string, std::string>*>(value);
    std::string text;
    text.reserve(pair.first.size() + 1 + pair.second.size());
    text += pair.first;
    text += ':';
    text += pair.second;
    return PrintArgument(context, kFormatKindText, text.c_str());
}

size_t FormatCharArrayArgument(const FormatPrintContext& context, const void* value)
{
    // Here value is the address of the first character itself, while for a char pointer it is the
    // address of that pointer and needs one more dereference.
    return PrintArgument(context, kFormatKindText, static_cast<const char*>(value));
}

size_t FormatPositional(char* output, size_t size, const char* pattern, const FormatArgDescriptor* descriptors,
                        const void* const* arguments, size_t count)
{
    if (output == nullptr || size == 0) return 0;
    const uint32_t argumentCount = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
    const char* p = pattern != nullptr ? pattern : "";
    size_t position = 0;
    uint32_t nextArgument = 1;

    // The bound keeps one place free for the terminating zero.
    while (*p != '\0' && position + 1 < size) {
        if (*p != '%') {
            output[position++] = *p++;
            continue;
        }
        if (p[1] == '%') {
            output[position++] = '%';
            p += 2;
            continue;
        }
        FormatSpec spec;
        if (!ParseFormatSpec(p, spec, nextArgument, argumentCount)) break;
        // Arguments count from 1, so this check must come before the descriptor lookup that
        // subtracts 1.
        if (spec.argument == 0 || spec.argument > argumentCount) break;

        FormatPrintContext context;
        context.spec = &spec;
        bool starsOk = true;
        // The list order puts the width before the precision in starValues, as Print expects.
        for (const uint32_t star : {spec.widthArgument, spec.precisionArgument}) {
            if (star == 0) continue;
            const FormatArgDescriptor* starDescriptor = star <= argumentCount ? &descriptors[star - 1] : nullptr;
            // A star must name an existing integer argument; otherwise nothing of this
            // specification is printed and formatting ends.
            if (starDescriptor == nullptr || !starDescriptor->isInteger || starDescriptor->integerValue == nullptr) {
                starsOk = false;
                break;
            }
            context.starValues[context.starCount++] = ClampStar(starDescriptor->integerValue(arguments[star - 1]));
        }
        if (!starsOk) break;

        context.output = output + position;
        context.room = size - position;
        const size_t written = descriptors[spec.argument - 1].format(context, arguments[spec.argument - 1]);
        if (written == kFormatStop) break;
        // A cut-off piece returns all of its room, which moves position to size and ends the loop.
        // With size 16 and position 11 the room is 5, position becomes 16, and the line below the
        // loop brings it back to 15.
        position += written;
    }

    if (position > size - 1) position = size - 1;
    output[position] = '\0';
    return position;
}

std::string FormatToString(const char* pattern, const FormatArgDescriptor* descriptors, const void* const* arguments,
                           size_t count)
{
    // Text longer than the buffer is cut to kFormatBufferSize - 1 characters without any sign to
    // the caller.
    char buffer[kFormatBufferSize];
    const size_t length = FormatPositional(buffer, sizeof buffer, pattern, descriptors, arguments, count);
    return std::string(buffer, length);
}

}  // namespace Vorn

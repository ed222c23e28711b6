#include "platform/c_numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Vorn::Platform {

namespace {

_locale_t CLocale() noexcept
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}

bool IsCSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// How far past its range a number lies that from_chars could not hold: the system's own reading
// for decimals (its _strtod_l has no NaN, infinities or hexadecimal floats, but rounds alike),
// the sign of the binary exponent for hexadecimals.
double OutOfRange(const char* number, std::chars_format format) noexcept
{
    if (format == std::chars_format::hex) {
        const char* exponent = std::strpbrk(number, "pP");
        return exponent != nullptr && exponent[1] == '-' ? 0.0 : HUGE_VAL;
    }
    const _locale_t locale = CLocale();
    return locale != nullptr ? std::fabs(_strtod_l(number, nullptr, locale)) : HUGE_VAL;
}

}  // namespace

long long StrtollC(const char* text, char** end, int base) noexcept
{
    const _locale_t locale = CLocale();
    return locale != nullptr ? _strtoi64_l(text, end, base, locale) : strtoll(text, end, base);
}

unsigned long long StrtoullC(const char* text, char** end, int base) noexcept
{
    const _locale_t locale = CLocale();
    return locale != nullptr ? _strtoui64_l(text, end, base, locale) : strtoull(text, end, base);
}

// The C runtime's strtod reads the process's decimal separator and its _strtod_l lacks what C99
// added; from_chars reads every C99 form whatever the locale, so it does the reading here, with
// strtod's blanks, sign, "0x" prefix, end pointer and ERANGE around it.
double StrtodC(const char* text, char** end) noexcept
{
    const char* cursor = text;
    while (IsCSpace(*cursor)) {
        ++cursor;
    }
    const bool negative = *cursor == '-';
    if (*cursor == '-' || *cursor == '+') {
        ++cursor;
    }
    std::chars_format format = std::chars_format::general;
    const char* number = cursor;
    if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
        format = std::chars_format::hex;
        number = cursor + 2;
    }
    double value = 0.0;
    std::from_chars_result read{number, std::errc::invalid_argument};
    if (*number != '-' && *number != '+') {
        read = std::from_chars(number, number + std::strlen(number), value, format);
    }
    const char* stop = read.ptr;
    if (read.ec == std::errc::invalid_argument) {
        // "0x" with no hexadecimal digit after it is the number 0 followed by text.
        stop = format == std::chars_format::hex ? cursor + 1 : text;
        value = 0.0;
    } else if (read.ec == std::errc::result_out_of_range) {
        value = OutOfRange(format == std::chars_format::hex ? number : cursor, format);
        errno = ERANGE;
    }
    if (end != nullptr) {
        *end = const_cast<char*>(stop);
    }
    return negative ? -value : value;
}

}  // namespace Vorn::Platform

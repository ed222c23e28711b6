#include "platform/c_numbers.h"

#include <locale.h>
#include <stdlib.h>

namespace Vorn::Platform {

namespace {

_locale_t CLocale() noexcept
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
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

double StrtodC(const char* text, char** end) noexcept
{
    const _locale_t locale = CLocale();
    return locale != nullptr ? _strtod_l(text, end, locale) : strtod(text, end);
}

}  // namespace Vorn::Platform

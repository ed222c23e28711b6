/*
 * Parses with the "C" locale passed explicitly, so "1.5" reads as 1.5 even where the host's locale
 * uses a decimal comma.
 */
#include "platform/c_numbers.h"

#include <locale.h>
#include <stdlib.h>

namespace Vorn::Platform {

namespace {

locale_t CLocale() noexcept
{
    // Made once, on the first call, and never freed. A null result is kept too, so the fallback to
    // the plain functions then lasts.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

long long StrtollC(const char* text, char** end, int base) noexcept
{
    const locale_t locale = CLocale();
    return locale != nullptr ? strtoll_l(text, end, base, locale) : strtoll(text, end, base);
}

unsigned long long StrtoullC(const char* text, char** end, int base) noexcept
{
    const locale_t locale = CLocale();
    return locale != nullptr ? strtoull_l(text, end, base, locale) : strtoull(text, end, base);
}

double StrtodC(const char* text, char** end) noexcept
{
    const locale_t locale = CLocale();
    return locale != nullptr ? strtod_l(text, end, locale) : strtod(text, end);
}

}  // namespace Vorn::Platform

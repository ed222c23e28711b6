// Number texts read by strtoll, strtoull and strtod as in the "C" locale, whatever locale the
// host process has set (the plain functions when the "C" locale cannot be made).
#pragma once

namespace Vorn::Platform {

long long StrtollC(const char* text, char** end, int base) noexcept;
unsigned long long StrtoullC(const char* text, char** end, int base) noexcept;
double StrtodC(const char* text, char** end) noexcept;

}  // namespace Vorn::Platform

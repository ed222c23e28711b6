// Base64 of RFC 4648: standard encoding with padding (blob values in JSON) and lenient decoding of
// the standard and URL-safe alphabets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Vorn {

// The standard alphabet; a character's 6-bit value is its position. Constant-initialised.
inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Four characters per three bytes; a last group of one or two bytes ends with "==" or "=".
std::string Base64Encode(const void* bytes, size_t length);

// Decodes up to the first "=" or the first character outside the alphabet, or to the end, and
// ignores the rest; bad input is never an error, it just ends the decoded bytes there. A last
// group of two or three characters gives one or two bytes; a last single character gives nothing.
std::string Base64Decode(std::string_view text);

// The same over the URL-safe alphabet: "-" and "_" stand for "+" and "/" (which are accepted too),
// and padding is optional.
std::string Base64UrlDecode(std::string_view text);

}  // namespace Vorn

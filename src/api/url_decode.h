// Decoding of URL-encoded path captures and query texts.
#pragma once

#include <string>
#include <string_view>

namespace Vorn {

// '+' becomes a space and "%XY" (hexadecimal, either case) the byte XY. A '%' not followed by two
// hexadecimal digits is kept as it is, and one with fewer than two characters after it is dropped.
std::string UrlDecode(std::string_view text);
// The same into `out` (cleared first), reusing its storage.
void UrlDecodeInto(std::string& out, std::string_view text);

}  // namespace Vorn

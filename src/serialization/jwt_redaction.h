// Hides tokens in texts that leave the plugin (log lines, error answers): every JWT in the text
// becomes "<redacted>".
#pragma once

#include <string>
#include <string_view>

namespace Vorn {

inline constexpr char kRedactedToken[] = "<redacted>";

// A JWT here is three base64url segments joined by dots whose first two begin with "eyJ" (an
// encoded '{"'; the second may also be "e30", an encoded "{}"), so class names, versions and
// dotted numbers are left as they are.
std::string RedactJwts(std::string_view text);

}  // namespace Vorn

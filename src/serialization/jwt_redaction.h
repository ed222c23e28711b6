// Hides tokens in texts that leave the plugin (log lines, error answers): every JWT in the text
// becomes "<redacted>".
#pragma once

#include <string>
#include <string_view>

namespace Vorn {

inline constexpr char kRedactedToken[] = "<redacted>";

// A JWT here is a word of three base64url segments joined by dots whose first segment decodes to
// a JSON object, however that object is spaced or escaped; the second and third may be empty
// (a detached payload, an unsigned token). Class names, versions and dotted numbers have no such
// first segment and are left as they are.
std::string RedactJwts(std::string_view text);

}  // namespace Vorn

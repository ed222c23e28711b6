/*
 * Decodes URL-encoded text in a single pass, so "%252F" becomes "%2F" and no further. The output
 * is cleared before reading, so the input must not view it.
 */
#include "api/url_decode.h"

namespace Vorn {

namespace {

inline int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Outside 0 to 15, so it cannot be mistaken for a digit.
    return -1;
}

}  // namespace

void UrlDecodeInto(std::string& out, std::string_view text)
{
    out.clear();
    out.reserve(text.size());
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            // i is below size, so the subtraction cannot wrap. "a%4" gives "a4", and a '+' in this
            // remainder stays a '+'.
            out += c;
        } else if (size - i - 1 < 2) {
            // Too short to be an escape: the '%' goes, what follows is copied.
            out.append(text.substr(i + 1));
            break;
        } else {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) {
                // i stays on the '%', so the next characters are decoded normally: "%+1" gives "%
                // 1".
                out += '%';  // not an escape: kept literally
            } else {
                // "%2F" gives 2 * 16 + 15 = 47, the '/'.
                out += static_cast<char>(high * 16 + low);
                i += 2;
            }
        }
    }
}

std::string UrlDecode(std::string_view text)
{
    std::string out;
    UrlDecodeInto(out, text);
    return out;
}

}  // namespace Vorn

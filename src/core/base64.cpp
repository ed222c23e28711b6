/*
 * Encodes bytes as padded Base64 and decodes two alphabets through 256-entry tables built at
 * compile time. Both decoders share one loop and differ only in the table, which decides where
 * decoding stops: a character it maps to kNotInAlphabet ends the input. Bits move through a 32-bit
 * group, four 6-bit values to three bytes.
 */
#include "core/base64.h"

#include <array>
#include <cstdint>

namespace Vorn {

namespace {

// Cannot clash with a decoded value, as those run from 0 to 63.
constexpr uint8_t kNotInAlphabet = 0xFF;

using DecodeTable = std::array<uint8_t, 256>;

constexpr DecodeTable MakeDecodeTable(bool urlSafe)
{
    DecodeTable table{};
    table.fill(kNotInAlphabet);
    for (uint8_t value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kBase64Alphabet[value])] = value;
    }
    // Added on top of the standard entries, so "+" and "/" still decode as 62 and 63 here.
    if (urlSafe) {
        table['-'] = 62;
        table['_'] = 63;
    }
    return table;
}

constexpr DecodeTable kStandardTable = MakeDecodeTable(false);
constexpr DecodeTable kUrlSafeTable = MakeDecodeTable(true);

static_assert(kStandardTable['='] == kNotInAlphabet && kStandardTable['-'] == kNotInAlphabet);

std::string Decode(std::string_view text, const DecodeTable& table)
{
    std::string bytes;
    bytes.reserve((text.size() + 3) / 4 * 3);
    uint32_t group = 0;
    size_t filled = 0;
    for (const char c : text) {
        const uint8_t value = table[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet) {
            break;
        }
        group = (group << 6) | value;
        if (++filled == 4) {
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
            filled = 0;
        }
    }
    // Two characters carry 12 bits, of which the low 4 are dropped: "TQ" gives 19 and 16, group
    // 1232, and 1232 >> 4 is 77, "M".
    if (filled == 2) {
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (filled == 3) {
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    return bytes;
}

}  // namespace

std::string Base64Encode(const void* bytes, size_t length)
{
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        text.push_back(kBase64Alphabet[group >> 18]);
        text.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        text.push_back(kBase64Alphabet[(group >> 6) & 0x3F]);
        text.push_back(kBase64Alphabet[group & 0x3F]);
    }
    const size_t rest = length - i;
    if (rest != 0) {
        // One or two bytes are left; missing ones count as zero bits, and in[i + 1] is read only
        // when it exists. A lone byte 77 gives the values 19 and 16, so "TQ==".
        const uint32_t group = (uint32_t{in[i]} << 16) | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0);
        text.push_back(kBase64Alphabet[group >> 18]);
        text.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        text.push_back(rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

std::string Base64Decode(std::string_view text)
{
    return Decode(text, kStandardTable);
}

std::string Base64UrlDecode(std::string_view text)
{
    // Decoding stops at the first "=" and takes short last groups as they are, so the padding the
    // URL form leaves out needs no restoring and the text needs no copy.
    return Decode(text, kUrlSafeTable);
}

}  // namespace Vorn

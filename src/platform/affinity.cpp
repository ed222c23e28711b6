/*
 * Turns kernel CPU list text into a 64-bit mask, one comma-separated item at a time, each item a
 * number or a range. The file reader loads the text into a stack buffer and hands it to the
 * parser. Both clear the caller's mask first and the parser stores its result at the very end, so
 * a false return leaves the mask 0.
 */
#include "platform/affinity.h"

#include "platform/text_file.h"

namespace Vorn::Platform {

namespace {

// Past this a processor number is simply "too large for a mask"; capping keeps parsing safe
// from overflow.
constexpr uint32_t kNumberCap = 1u << 24;

bool ParseNumber(std::string_view text, size_t& position, uint32_t& value)
{
    const size_t first = position;
    value = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        // Once value reaches the cap, further digits are consumed but not added; the largest
        // possible result is 16777215 * 10 + 9, which fits in 32 bits.
        if (value < kNumberCap) {
            value = value * 10 + static_cast<uint32_t>(text[position] - '0');
        }
        ++position;
    }
    return position > first;
}

}  // namespace

bool ParseCpuList(std::string_view text, AffinityMask& mask)
{
    mask = 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return true;
    }
    AffinityMask parsed = 0;
    size_t position = 0;
    for (;;) {
        uint32_t first = 0;
        if (!ParseNumber(text, position, first)) {
            return false;
        }
        uint32_t last = first;
        if (position < text.size() && text[position] == '-') {
            ++position;
            if (!ParseNumber(text, position, last) || last < first) {
                return false;
            }
        }
        // Stops at bit 63 however large the range is: "62-70" sets bits 62 and 63 and is still a
        // valid list.
        for (uint32_t processor = first; processor <= last && processor < kAffinityMaskBits; ++processor) {
            parsed |= ProcessorBit(processor);
        }
        if (position == text.size()) {
            break;
        }
        if (text[position] != ',') {
            return false;
        }
        // A number must follow the comma, so "0-3," is refused.
        ++position;
    }
    mask = parsed;
    return true;
}

bool ReadCpuListFile(const char* path, AffinityMask& mask)
{
    mask = 0;
    char text[4096];
    const ptrdiff_t length = ReadTextFile(path, text, sizeof text);
    if (length < 0) {
        return false;
    }
    return ParseCpuList(std::string_view(text, static_cast<size_t>(length)), mask);
}

}  // namespace Vorn::Platform

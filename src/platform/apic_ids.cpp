/*
 * Scans a per-processor text listing line by line and collects one 8-bit APIC id per processor.
 * ReadInitialApicIds carries the current block's state between lines: a "processor" line opens a
 * block, and the id lines after it belong to that processor until the next one. MatchField splits
 * a line at its colon and ParseDecimal checks the value.
 */
#include "platform/apic_ids.h"

#include <string_view>

#include "platform/text_file.h"

namespace Vorn::Platform {

namespace {

constexpr uint32_t kNumberCap = 1u << 24;

// "key<tabs/spaces>: value": true with the trimmed value when the line's key is exactly key.
bool MatchField(std::string_view line, std::string_view key, std::string_view& value)
{
    if (line.substr(0, key.size()) != key) {
        return false;
    }
    std::string_view rest = line.substr(key.size());
    const size_t colon = rest.find(':');
    // Only blanks may stand between key and colon, so a longer key that merely begins with key is
    // refused.
    if (colon == std::string_view::npos || rest.substr(0, colon).find_first_not_of(" \t") != std::string_view::npos) {
        return false;
    }
    value = rest.substr(colon + 1);
    const size_t first = value.find_first_not_of(" \t");
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    return true;
}

bool ParseDecimal(std::string_view text, uint32_t& value)
{
    value = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        if (value < kNumberCap) {
            value = value * 10 + static_cast<uint32_t>(text[digits] - '0');
        }
        ++digits;
    }
    // Trailing blanks are accepted, but "12x" or an empty value is not a number.
    return digits > 0 && text.substr(digits).find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

AffinityMask ReadInitialApicIds(const char* path, uint8_t (&ids)[kAffinityMaskBits])
{
    TextFileLines lines(path);
    AffinityMask found = 0;
    bool inBlock = false;
    uint32_t processor = 0;
    bool haveInitial = false;
    std::string_view line;
    std::string_view value;
    while (lines.Next(line)) {
        uint32_t number = 0;
        if (MatchField(line, "processor", value)) {
            // An unreadable number or one of 64 and above closes the block, which keeps processor
            // a valid index into ids below.
            inBlock = ParseDecimal(value, number) && number < kAffinityMaskBits;
            processor = number;
            haveInitial = false;
        } else if (!inBlock) {
            continue;
        } else if (MatchField(line, "initial apicid", value)) {
            if (ParseDecimal(value, number)) {
                ids[processor] = static_cast<uint8_t>(number & 0xFF);
                found |= ProcessorBit(processor);
                // From here a later "apicid" line of the block is ignored; an earlier one has just
                // been overwritten.
                haveInitial = true;
            }
        } else if (!haveInitial && MatchField(line, "apicid", value)) {
            if (ParseDecimal(value, number)) {
                ids[processor] = static_cast<uint8_t>(number & 0xFF);
                found |= ProcessorBit(processor);
            }
        }
    }
    return found;
}

}  // namespace Vorn::Platform

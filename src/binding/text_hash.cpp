#include "binding/text_hash.h"

#include <cstring>

namespace Vorn::TextHashDetail {

uint32_t HashLongText(std::string_view text, size_t& length, bool stopAtNul) noexcept
{
    const auto* const bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t size = text.size();
    if (stopAtNul) {
        // The end first, so the blocks cover the same bytes as for the text before the NUL.
        if (const void* const nul = std::memchr(bytes, 0, size)) {
            size = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes);
            if (size < kBlockTextBytes) {
                return HashWords<false>(bytes, size, 0, kSeed, length);
            }
        }
    }
    size_t offset = 0;
    const uint64_t state = HashBlocks(bytes, size, offset);
    return HashWords<false>(bytes, size, offset, state, length);
}

}  // namespace Vorn::TextHashDetail

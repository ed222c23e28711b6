// Small string operations shared by the binding layer and the runtime: split, tokenize, join,
// replace and ASCII lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vorn {

// The pieces between occurrences of `delimiter`, empty pieces kept: n occurrences give n + 1
// pieces, so an empty text gives one empty piece. An empty delimiter gives the whole text.
std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter);

// The maximal runs of characters not in `delimiters`; never an empty piece.
std::vector<std::string> TokenizeString(std::string_view text, std::string_view delimiters);

// Elements first .. first + count - 1 (cut at the end of `items`) joined by `separator`; empty when
// first is past the end or count is 0.
std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator, size_t first, size_t count);

// Every non-overlapping occurrence of `from`, scanned left to right, replaced by `to`; replaced text
// is not scanned again. An empty `from` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// A copy with "A" to "Z" lowered; every other byte unchanged, whatever the process locale.
std::string ToLower(std::string_view text);

}  // namespace Vorn

#include "core/text_utils.h"

namespace Vorn {

std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter)
{
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(delimiter, start);
        if (found == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
}

std::vector<std::string> TokenizeString(std::string_view text, std::string_view delimiters)
{
    std::vector<std::string> pieces;
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, end - start));
        start = text.find_first_not_of(delimiters, end);
    }
    return pieces;
}

std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator, size_t first, size_t count)
{
    std::string result;
    if (first >= items.size() || count == 0) {
        return result;
    }
    // Counted from what is left after `first`, so a huge count cannot wrap the index.
    const size_t end = first + (count < items.size() - first ? count : items.size() - first);
    size_t capacity = 0;
    for (size_t i = first; i < end; ++i) {
        capacity += items[i].size() + separator.size();
    }
    result.reserve(capacity);
    result.append(items[first]);
    for (size_t i = first + 1; i < end; ++i) {
        result.append(separator);
        result.append(items[i]);
    }
    return result;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (text.empty() || from.empty() || from == to) {
        return std::string(text);
    }
    size_t found = text.find(from);
    if (found == std::string_view::npos) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    do {
        result.append(text, start, found - start);
        result.append(to);
        start = found + from.size();
        found = text.find(from, start);
    } while (found != std::string_view::npos);
    result.append(text, start);
    return result;
}

std::string ToLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

}  // namespace Vorn

/*
 * Splits a route template into literal and capture items, then matches whole paths against them
 * without regular expressions or recursion. Compile checks the template, walks its braces
 * alongside the parameter list and stores the items. Match compares a literal path directly,
 * measures a single capture from the text around it, and hands two or more captures to a
 * table-based search. A pattern must be compiled before it can match; matching changes only the
 * caller's capture list.
 */
#include "api/route_pattern.h"

#include <cstdint>

namespace Vorn {

namespace {

// What "[^/]" and "." (no line terminator in ECMAScript) accept.
inline bool Accepts(bool noSlash, char c) noexcept
{
    return noSlash ? c != '/' : (c != '\n' && c != '\r');
}

inline bool LiteralAt(std::string_view path, size_t position, const std::string& literal) noexcept
{
    // The position test comes first because the subtraction is unsigned and would wrap for a
    // position past the end.
    return position <= path.size() && path.size() - position >= literal.size() &&
           path.compare(position, literal.size(), literal) == 0;
}

}  // namespace

bool RoutePattern::Compile(std::string_view routeTemplate)
{
    // Only '{' makes a template a pattern, so a text with a lone '}' is compared literally.
    // Clearing the items and parameters keeps captures of an earlier Compile from surviving.
    if (routeTemplate.empty() || routeTemplate.find('{') == std::string_view::npos) {
        literal_ = true;
        compiled_ = true;
        literalPath_.assign(routeTemplate);
        items_.clear();
        parameters_.clear();
        return true;
    }
    if (!IsWellFormedRouteTemplate(routeTemplate)) {
        return false;
    }
    // Collected in locals and moved into the members at the end, so an exception while building
    // leaves the old pattern intact.
    std::vector<Item> items;
    std::vector<RouteTemplateParameter> parameters;
    // Called for the parameters alone; the returned expression is dropped.
    RouteTemplateToRegex(routeTemplate, parameters);
    // The walk of RouteTemplateToRegex again, keeping the literal pieces unescaped.
    auto appendLiteral = [&items](std::string_view text) {
        if (text.empty()) {
            return;
        }
        // Neighbouring literal text is merged into one item: "/a{#b}" gives the literal "/a#" and
        // one capture. The single-capture branch of Match relies on this, as it expects at most
        // one literal on each side.
        if (items.empty() || items.back().kind != ItemKind::Literal) {
            items.push_back({ItemKind::Literal, {}});
        }
        items.back().text.append(text);
    };
    size_t capture = 0;
    size_t position = 0;
    while (position < routeTemplate.size()) {
        const size_t open = routeTemplate.find('{', position);
        if (open == std::string_view::npos) {
            appendLiteral(routeTemplate.substr(position));
            break;
        }
        appendLiteral(routeTemplate.substr(position, open - position));
        const size_t close = routeTemplate.find('}', open);  // present: the template is well formed
        // Both walks go left to right over a well-formed template, so the nth brace pair belongs
        // to the nth parameter and the index stays in range.
        switch (parameters[capture++].form) {
            case RouteCaptureForm::Plain:
                items.push_back({ItemKind::NoSlash, {}});
                break;
            case RouteCaptureForm::Rest:
                items.push_back({ItemKind::AnyButLineEnd, {}});
                break;
            case RouteCaptureForm::Fragment:
                appendLiteral("#");
                items.push_back({ItemKind::AnyButLineEnd, {}});
                break;
        }
        position = close + 1;
    }
    literal_ = false;
    compiled_ = true;
    literalPath_.clear();
    items_ = std::move(items);
    parameters_ = std::move(parameters);
    return true;
}

bool RoutePattern::Match(std::string_view path, std::vector<std::string_view>& captures) const
{
    captures.clear();
    if (!compiled_) {
        return false;
    }
    if (literal_) {
        return path == literalPath_;
    }
    if (parameters_.size() >= 2) {
        return MatchTwoOrMoreCaptures(path, captures);
    }
    // One capture: the literal pieces around it fix its length.
    const std::string empty;
    // The items are now an optional literal, the capture and an optional literal, in that order.
    size_t index = 0;
    const std::string& head = items_[index].kind == ItemKind::Literal ? items_[index++].text : empty;
    const bool noSlash = items_[index++].kind == ItemKind::NoSlash;
    const std::string& tail = index < items_.size() ? items_[index].text : empty;
    // The length test must come first: it keeps the tail position from wrapping and stops head and
    // tail from sharing characters. For "/x{id}x" the path "/x" is refused, since 2 + 1 exceeds
    // its length of 2, although both ends match on their own.
    if (path.size() < head.size() + tail.size() || !LiteralAt(path, 0, head) ||
        !LiteralAt(path, path.size() - tail.size(), tail)) {
        return false;
    }
    const std::string_view value = path.substr(head.size(), path.size() - head.size() - tail.size());
    // An empty value passes, so "/teams/{id}" matches "/teams/" with an empty capture.
    for (const char c : value) {
        if (!Accepts(noSlash, c)) {
            return false;
        }
    }
    captures.push_back(value);
    return true;
}

bool RoutePattern::MatchTwoOrMoreCaptures(std::string_view path, std::vector<std::string_view>& captures) const
{
    // rows[k][p]: whether items k.. match path[p..] exactly; built from the end.
    const size_t width = path.size() + 1;
    const size_t count = items_.size();
    // One byte per item and path position, plus a row for "no items left" and a column for the
    // path's end. Zero means no match. The table bounds the work where backtracking could retry
    // the same positions many times.
    std::vector<uint8_t> rows((count + 1) * width, 0);
    auto row = [&](size_t k) { return rows.data() + k * width; };
    // With no items left, only the empty rest of the path matches.
    row(count)[path.size()] = 1;
    for (size_t k = count; k-- > 0;) {
        const Item& item = items_[k];
        uint8_t* const current = row(k);
        const uint8_t* const next = row(k + 1);
        if (item.kind == ItemKind::Literal) {
            const size_t length = item.text.size();
            // Positions where the literal would run past the end keep their zero.
            for (size_t p = 0; p + length <= path.size(); ++p) {
                current[p] = next[p + length] != 0 && path.compare(p, length, item.text) == 0;
            }
            continue;
        }
        const bool noSlash = item.kind == ItemKind::NoSlash;
        // At the path's end a capture can only be empty, so the answer is that of the following
        // items.
        current[path.size()] = next[path.size()];
        for (size_t p = path.size(); p-- > 0;) {
            // The capture either ends here or takes this character and goes on at p + 1. The
            // second case reads the current row, which is why p runs downwards.
            current[p] = next[p] != 0 || (Accepts(noSlash, path[p]) && current[p + 1] != 0);
        }
    }
    if (row(0)[0] == 0) {
        return false;
    }
    // Forward: each capture takes the longest text that still lets the rest match.
    size_t position = 0;
    for (size_t k = 0; k < count; ++k) {
        const Item& item = items_[k];
        if (item.kind == ItemKind::Literal) {
            // No comparison is needed: row k is known to hold at this position.
            position += item.text.size();
            continue;
        }
        const bool noSlash = item.kind == ItemKind::NoSlash;
        size_t end = position;
        while (end < path.size() && Accepts(noSlash, path[end])) {
            ++end;
        }
        const uint8_t* const next = row(k + 1);
        // Gives characters back until the remaining items match. For "/{a}-{b}" on "/x-y-z" the
        // first capture reaches 6, backs off to the '-' at 4 and becomes "x-y"; the second is "z".
        while (next[end] == 0) {
            --end;  // stops at `position` at the latest: row k holds at `position`
        }
        captures.push_back(path.substr(position, end - position));
        position = end;
    }
    return true;
}

}  // namespace Vorn

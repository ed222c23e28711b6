/*
 * Decides whether a path fits a template and how closely, by cutting both at each '/' and
 * comparing them piece by piece. Each template piece adds one number to the rank, so the ranks of
 * several fitting templates can be compared from left to right. No text is copied: the pieces are
 * views into the caller's strings.
 */
#include "host/path_template.h"

namespace TavHost {

namespace {

// Only their order counts. For "/a/b", the template "/a/b" ranks 3, 3, 3 and "/a/{id}" ranks 3, 3,
// 1, the leading 3 being the empty piece before the first '/'.
constexpr int kRankRest = 0;
constexpr int kRankCapture = 1;
constexpr int kRankMixed = 2;
constexpr int kRankLiteral = 3;

// The result is never empty: "" gives one empty piece, and "/a/" gives "", "a" and "".
std::vector<std::string_view> Segments(std::string_view text)
{
    std::vector<std::string_view> segments;
    size_t start = 0;
    for (;;) {
        const size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) {
            segments.push_back(text.substr(start));
            return segments;
        }
        segments.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
}

bool IsWholeCapture(std::string_view segment)
{
    // The first '}' must also be the last character: "{a}-{b}" begins and ends like a capture but
    // is mixed text.
    return segment.size() >= 2 && segment.front() == '{' && segment.back() == '}' &&
           segment.find('}') == segment.size() - 1;
}

bool IsRestCapture(std::string_view segment)
{
    return IsWholeCapture(segment) && segment.size() >= 3 && (segment[1] == '+' || segment[1] == '#');
}

// One template segment with captures among its text against one path segment: each capture
// takes any run of characters. Iterative, going back only to the latest capture.
bool MatchMixedSegment(std::string_view pattern, std::string_view text)
{
    size_t p = 0;
    size_t t = 0;
    size_t resumePattern = std::string_view::npos;  // just after the latest capture
    size_t resumeText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '{') {
            const size_t close = pattern.find('}', p);
            if (close != std::string_view::npos) {
                p = close + 1;
                resumePattern = p;
                resumeText = t;
                continue;
            }
        }
        if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
            continue;
        }
        if (resumePattern == std::string_view::npos) return false;
        // The latest capture takes one more character and the rest is tried again. "{a}-x" against
        // "1-2-x" first stops at '2', then the capture grows to "1-2".
        p = resumePattern;
        t = ++resumeText;
    }
    // Captures left at the end take nothing.
    while (p < pattern.size() && pattern[p] == '{') {
        const size_t close = pattern.find('}', p);
        if (close == std::string_view::npos) return false;
        p = close + 1;
    }
    return p == pattern.size();
}

}  // namespace

std::optional<TemplateRank> MatchPathTemplate(std::string_view pathTemplate, std::string_view path)
{
    const std::vector<std::string_view> pattern = Segments(pathTemplate);
    const std::vector<std::string_view> segments = Segments(path);
    TemplateRank rank;
    rank.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const std::string_view part = pattern[i];
        // "/a/{+rest}" fits "/a/" but not "/a". Before the last place such a capture counts as an
        // ordinary one-segment capture.
        if (i + 1 == pattern.size() && IsRestCapture(part)) {
            // At least one segment is left, an empty one after a trailing '/' included.
            if (i >= segments.size()) return std::nullopt;
            rank.push_back(kRankRest);
            return rank;
        }
        if (i >= segments.size()) return std::nullopt;
        if (IsWholeCapture(part)) {
            rank.push_back(kRankCapture);
        } else if (part.find('{') == std::string_view::npos) {
            if (part != segments[i]) return std::nullopt;
            rank.push_back(kRankLiteral);
        } else {
            if (!MatchMixedSegment(part, segments[i])) return std::nullopt;
            rank.push_back(kRankMixed);
        }
    }
    if (segments.size() != pattern.size()) return std::nullopt;
    return rank;
}

}  // namespace TavHost

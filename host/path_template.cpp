#include "host/path_template.h"

namespace TavHost {

namespace {

// Only their order counts. For "/a/b", the template "/a/b" ranks 3, 3, 3 and "/a/{id}" ranks 3, 3,
// 1, the leading 3 being the empty piece before the first '/'.
constexpr int kRankRest = 0;
constexpr int kRankCapture = 1;
constexpr int kRankMixed = 2;
constexpr int kRankLiteral = 3;

// The '/'-separated segments of a text, one at a time (an empty text is one empty segment): a
// lookup tries every template, so nothing is allocated for one that does not fit.
class SegmentCursor {
public:
    explicit SegmentCursor(std::string_view text) : text_(text) {}

    bool Done() const { return done_; }

    // The next segment; only while not Done.
    std::string_view Next()
    {
        const size_t slash = text_.find('/', start_);
        if (slash == std::string_view::npos) {
            done_ = true;
            return text_.substr(start_);
        }
        const std::string_view segment = text_.substr(start_, slash - start_);
        start_ = slash + 1;
        return segment;
    }

private:
    std::string_view text_;
    size_t start_ = 0;
    bool done_ = false;
};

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

// Whether the path fits the template; the rank of each segment goes to `rank` when given.
bool WalkTemplate(std::string_view pathTemplate, std::string_view path, TemplateRank* rank)
{
    const auto note = [rank](int segmentRank) {
        if (rank != nullptr) rank->push_back(segmentRank);
    };
    SegmentCursor pattern(pathTemplate);
    SegmentCursor segments(path);
    while (!pattern.Done()) {
        const std::string_view part = pattern.Next();
        if (pattern.Done() && IsRestCapture(part)) {
            // At least one segment is left, an empty one after a trailing '/' included.
            if (segments.Done()) return false;
            note(kRankRest);
            return true;
        }
        if (segments.Done()) return false;
        const std::string_view segment = segments.Next();
        if (IsWholeCapture(part)) {
            note(kRankCapture);
        } else if (part.find('{') == std::string_view::npos) {
            if (part != segment) return false;
            note(kRankLiteral);
        } else {
            if (!MatchMixedSegment(part, segment)) return false;
            note(kRankMixed);
        }
    }
    return segments.Done();
}

}  // namespace

std::optional<TemplateRank> MatchPathTemplate(std::string_view pathTemplate, std::string_view path)
{
    // Few templates fit, so only those are walked a second time for their rank.
    if (!WalkTemplate(pathTemplate, path, nullptr)) return std::nullopt;
    TemplateRank rank;
    WalkTemplate(pathTemplate, path, &rank);
    return rank;
}

}  // namespace TavHost

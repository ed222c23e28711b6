/*
 * Turns report lines, structures whose first member's name tells their kind, into output on a C
 * stream, as JSON or as indented text for people. In a stable report a line is first rebuilt as a
 * copy in which uuids, known tokens, job delays and memory figures give way to fixed placeholders,
 * and that copy is then printed in either format. The rebuilding walks nested structures and
 * collections, while the text format picks its wording by kind. The one thing remembered from line
 * to line is the last event, so lines must be printed in the order they happened.
 */
#include "host/scenario_report.h"

#include <cctype>
#include <optional>
#include <utility>

#include "host/plugin_host.h"

namespace TavHost {

namespace {

constexpr char kUuidPlaceholder[] = "<uuid>";
constexpr char kGeneralResourceEvent[] = "OnJsonApiEvent";
constexpr char kTokenPlaceholder[] = "<jwt>";
constexpr char kDelayPlaceholder[] = "<delay>";
constexpr char kFigurePlaceholder[] = "<n>";

// True only when the 8-4-4-4-12 hex pattern, in upper or lower case, begins exactly at the given
// position. The length is tested before each character is read, so a position near the end of the
// text simply gives false.
bool IsUuidAt(std::string_view text, size_t at)
{
    static const size_t kGroups[] = {8, 4, 4, 4, 12};
    size_t position = at;
    for (size_t group = 0; group < 5; ++group) {
        if (group > 0) {
            if (position >= text.size() || text[position] != '-') return false;
            ++position;
        }
        for (size_t i = 0; i < kGroups[group]; ++i, ++position) {
            if (position >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[position]))) return false;
        }
    }
    // Part of a longer run of hex digits is no uuid.
    const bool before = at > 0 && std::isxdigit(static_cast<unsigned char>(text[at - 1]));
    // The position now stands just past the last group, 36 characters on from the start. Only a
    // hex digit there disqualifies the match: a thirteenth digit in the last group does, a hyphen,
    // a space or a "g" does not.
    const bool after = position < text.size() && std::isxdigit(static_cast<unsigned char>(text[position]));
    return !before && !after;
}

// 8 + 4 + 4 + 4 + 12 = 32 digits plus 4 hyphens. It must agree with the groups in IsUuidAt,
// because StableText skips this many characters after a match.
constexpr size_t kUuidLength = 36;

// Strings come back bare, without JSON quotes; other kinds come back as JSON text, so a boolean
// true reads "true". Null gives an empty string, which lets callers pass the result of a member
// lookup unchecked.
std::string Text(const Vorn::NativeValue* value)
{
    if (value == nullptr) return "";
    const std::optional<std::string_view> text = NativeText(*value);
    return text ? std::string(*text) : NativeToJson(*value);
}


// Member order matters here: {"step": 2, "set": "/x"} is a "step" line, and the same members the
// other way round would be a "set" line. Anything without a usable first name gives an empty
// string, which matches no kind and so reaches the callers' general case.
std::string FirstKey(const Vorn::NativeValue& line)
{
    if (line.kind.Get() != Vorn::NativeKindStructure || line.structure.size.Get() == 0) return "";
    const char* name = line.structure.data.Get()[0].name.Get();
    return name != nullptr ? name : "";
}

// A deep copy that recurses through structures and collections and passes each string through
// StableText. The input is left untouched, and the order of members and items is kept.
HostValue Stabilised(const Vorn::NativeValue& value, const std::vector<std::string>& tokens)
{
    const uint32_t kind = value.kind.Get();
    if (kind == Vorn::NativeKindBorrowedString || kind == Vorn::NativeKindOwnedString) {
        return HostValue::String(StableText(NativeText(value).value_or(std::string_view{}), tokens));
    }
    if (kind == Vorn::NativeKindStructure) {
        const Vorn::NativeField* fields = value.structure.data.Get();
        // A null data pointer counts as no members, whatever the size says, so the loop never
        // reads through it.
        const uint32_t count = fields != nullptr ? value.structure.size.Get() : 0;
        std::vector<HostValue::Member> members;
        for (uint32_t i = 0; i < count; ++i) {
            const char* name = fields[i].name.Get();
            // Names are stabilised as well as values, since a structure may be keyed by a uuid or
            // a token.
            members.emplace_back(StableText(name != nullptr ? name : "", tokens), Stabilised(fields[i].value, tokens));
        }
        return HostValue::Structure(std::move(members));
    }
    if (kind == Vorn::NativeKindCollection) {
        const Vorn::NativeValue* items = value.collection.data.Get();
        const uint32_t count = items != nullptr ? value.collection.size.Get() : 0;
        std::vector<HostValue> copies;
        for (uint32_t i = 0; i < count; ++i) copies.push_back(Stabilised(items[i], tokens));
        return HostValue::Collection(std::move(copies));
    }
    HostValue copy;
    std::string problem;
    HostValue::CopyOf(value, &copy, &problem);
    return copy;
}

// The line with each member's value of the given names replaced by the placeholder.
HostValue WithPlaceholders(const Vorn::NativeValue& line, const std::vector<std::string>& names, const char* placeholder,
                           const std::vector<std::string>& tokens)
{
    // The line must already be known to be a structure. StableLine ensures this by calling only
    // after FirstKey has returned a name.
    const Vorn::NativeField* fields = line.structure.data.Get();
    const uint32_t count = fields != nullptr ? line.structure.size.Get() : 0;
    std::vector<HostValue::Member> members;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = fields[i].name.Get() != nullptr ? fields[i].name.Get() : "";
        bool hide = false;
        for (const std::string& hidden : names) hide = hide || hidden == name;
        // Only members at the top level of the line are matched by name. A hidden value is
        // replaced whatever its kind, so a numeric delay becomes the string "<delay>"; the rest
        // are still stabilised.
        members.emplace_back(name, hide ? HostValue::String(placeholder) : Stabilised(fields[i].value, tokens));
    }
    return HostValue::Structure(std::move(members));
}

}  // namespace

// Each line of the text gets the prefix and a newline, the last one included. Empty text therefore
// prints one line holding just the prefix.
void PrintIndented(std::FILE* out, const std::string& text, const char* prefix)
{
    size_t start = 0;
    // The comparison includes the size so that the last line is printed even when it is empty. For
    // "a\nb", size 3, start goes 0, 2, 4 and the loop ends after two lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::fputs(prefix, out);
        std::fwrite(text.data() + start, 1, end - start, out);
        std::fputc('\n', out);
        start = end + 1;
    }
}

// One pass from left to right; text already replaced is not scanned again. Tokens are tried before
// uuids and in list order, so if one token is the beginning of another, the earlier in the list
// wins.
std::string StableText(std::string_view text, const std::vector<std::string>& tokens)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const std::string& token : tokens) {
            // An empty token would match everywhere without moving the position on, and the loop
            // would never end. A token longer than the remaining text does not match, because
            // compare stops at the end of the text.
            if (!token.empty() && text.compare(i, token.size(), token) == 0) {
                out += kTokenPlaceholder;
                i += token.size();
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        if (IsUuidAt(text, i)) {
            out += kUuidPlaceholder;
            i += kUuidLength;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// Job and memory lines hold figures that no text pattern could recognise, so these are hidden by
// name; other kinds need only the replacement of text.
HostValue StableLine(const Vorn::NativeValue& line, const std::vector<std::string>& tokens)
{
    const std::string kind = FirstKey(line);
    if (kind == "job") return WithPlaceholders(line, {"delay"}, kDelayPlaceholder, tokens);
    if (kind == "memory") {
        const Vorn::NativeValue* figures = NativeMember(line, "memory");
        std::vector<HostValue::Member> hidden;
        if (figures != nullptr && figures->kind.Get() == Vorn::NativeKindStructure) {
            const Vorn::NativeField* fields = figures->structure.data.Get();
            for (uint32_t i = 0; fields != nullptr && i < figures->structure.size.Get(); ++i) {
                hidden.emplace_back(fields[i].name.Get() != nullptr ? fields[i].name.Get() : "",
                                    HostValue::String(kFigurePlaceholder));
            }
        }
        // The line is rebuilt with "memory" as its sole member. The names of the figures stay and
        // each value becomes "<n>", so a figure added or dropped still shows up; a missing or
        // non-structure "memory" gives an empty structure.
        return HostValue::Structure({{"memory", HostValue::Structure(std::move(hidden))}});
    }
    return Stabilised(line, tokens);
}

// The token list is kept as a pointer, not copied: it must outlive the report, and tokens added to
// it later apply to the lines printed after that. It may be null, which means no tokens.
ScenarioReport::ScenarioReport(std::FILE* out, ReportOptions options, const std::vector<std::string>* tokens)
    : out_(out), options_(options), tokens_(tokens)
{
}

void ScenarioReport::Print(const Vorn::NativeValue& line)
{
    static const std::vector<std::string> kNoTokens;
    HostValue stable;
    // Points either at the caller's line or into the stabilised copy, which is why that copy is
    // declared outside the branch: it has to live until printing is done.
    const Vorn::NativeValue* shown = &line;
    if (options_.stable) {
        stable = StableLine(line, tokens_ != nullptr ? *tokens_ : kNoTokens);
        shown = &stable.Native();
    }
    if (options_.json) {
        const std::string text = NativeToJson(*shown);
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fputc('\n', out_);
    } else {
        PrintForPeople(*shown);
    }
    // Flushing after each line means that what has been reported so far has left the buffer even
    // if a later step ends the process abruptly.
    std::fflush(out_);
}

// Chooses the wording by the line's kind and, for a step, by the first of the known members it
// holds. A member that is absent prints as blank.
void ScenarioReport::PrintForPeople(const Vorn::NativeValue& line)
{
    const std::string kind = FirstKey(line);
    const auto member = [&](const char* name) { return NativeMember(line, name); };
    const auto text = [&](const char* name) { return Text(member(name)); };

    if (kind == "start") {
        std::string plugin = text("plugin");
        // A stable report reads alike for the Linux shared object and the Windows DLL.
        const size_t suffix = plugin.rfind('.');
        // The comparison runs from the last dot to the end of the name, so "tool.so" becomes
        // "tool" while "tool.so.1" is left whole.
        if (options_.stable && suffix != std::string::npos &&
            (plugin.compare(suffix, std::string::npos, ".so") == 0 ||
             plugin.compare(suffix, std::string::npos, ".dll") == 0)) {
            plugin.erase(suffix);
        }
        std::fprintf(out_, "plugin: %s\ncore version: %s\nstart: %s\n", plugin.c_str(),
                     text("coreVersion").c_str(), text("start").c_str());
    } else if (kind == "step") {
        std::fprintf(out_, "step %s: ", text("step").c_str());
        if (member("request") != nullptr) {
            std::fprintf(out_, "%s -> %s", text("request").c_str(), text("status").c_str());
            const Vorn::NativeValue* error = member("error");
            // An error member of the empty kind counts as no error. With a real error only the
            // error is printed, and the value is left out.
            if (error != nullptr && error->kind.Get() != Vorn::NativeKindEmpty) {
                std::fprintf(out_, ", error: %s\n", Text(error).c_str());
            } else {
                std::fputc('\n', out_);
                const Vorn::NativeValue* value = member("value");
                if (value != nullptr) PrintIndented(out_, NativeToIndentedJson(*value), "    ");
            }
        } else if (member("set") != nullptr) {
            std::fprintf(out_, "set %s\n", text("set").c_str());
        } else if (member("delete") != nullptr) {
            // There are three outcomes: true, false, and nothing when the member is absent or not
            // a boolean. The note is printed only for an explicit false, since an empty optional
            // does not compare equal to false.
            const std::optional<bool> found = member("found") ? NativeBool(*member("found")) : std::nullopt;
            std::fprintf(out_, "delete %s%s\n", text("delete").c_str(), found == false ? " (it held nothing)" : "");
        } else if (member("lcdsMessage") != nullptr) {
            std::fprintf(out_, "lcdsMessage %s\n", text("lcdsMessage").c_str());
        } else if (member("serviceProxyEvent") != nullptr) {
            std::fprintf(out_, "serviceProxyEvent %s %s%s%s\n", text("serviceProxyEvent").c_str(), text("name").c_str(),
                         text("uuid").empty() ? "" : " uuid ", text("uuid").c_str());
        } else if (member("together") != nullptr) {
            std::fprintf(out_, "together, %s steps\n", text("together").c_str());
        } else if (member("advance") != nullptr) {
            std::fprintf(out_, "advance %s s\n", text("advance").c_str());
        } else {
            std::fprintf(out_, "%s\n", NativeToJson(line).c_str());
        }
    } else if (kind == "event") {
        const Vorn::NativeValue* data = member("data");
        // The event's own name is left out of this text, so two copies of one event sent under
        // different names compare equal. The data is compared as JSON text, in stable mode with
        // placeholders already in place.
        std::string published = text("uri") + " " + text("eventType") + " " + (data != nullptr ? NativeToJson(*data) : "");
        // A resource event goes out under its own name and again under the general one; the
        // second copy is named, not shown again.
        if (text("event") == kGeneralResourceEvent && published == lastEvent_) {
            std::fprintf(out_, "  event %s: the same again\n", kGeneralResourceEvent);
        } else {
            std::fprintf(out_, "  event %s uri %s eventType %s\n", text("event").c_str(), text("uri").c_str(),
                         text("eventType").c_str());
            if (data != nullptr) PrintIndented(out_, NativeToIndentedJson(*data), "      ");
        }
        // Stored after the comparison and for each event, so a general event is matched only
        // against the event just before it. Lines of other kinds in between do not reset it.
        lastEvent_ = std::move(published);
    } else if (kind == "call") {
        const Vorn::NativeValue* payload = member("payload");
        std::fprintf(out_, "  call %s payload %s\n", text("call").c_str(),
                     payload != nullptr ? NativeToJson(*payload).c_str() : "null");
    } else if (kind == "invoke") {
        std::fprintf(out_, "  invoke %s args: %s\n", text("invoke").c_str(), text("args").c_str());
    } else if (kind == "stream") {
        std::fprintf(out_, "  stream %s: %s reads, %s bytes, %s yields, %s deletes%s\n", text("stream").c_str(),
                     text("reads").c_str(), text("bytes").c_str(), text("yields").c_str(), text("deletes").c_str(),
                     text("failed") == "true" ? ", the read failed" : "");
    } else if (kind == "job") {
        std::fprintf(out_, "  job %s after %s s\n", text("job").c_str(), text("delay").c_str());
    } else if (kind == "log") {
        std::fprintf(out_, "  log %s| %s\n", text("level").c_str(), text("log").c_str());
    } else if (kind == "hostError") {
        std::fprintf(out_, "  host error: %s\n", text("hostError").c_str());
    } else if (kind == "failure") {
        std::fprintf(out_, "failed: %s\n", text("failure").c_str());
    } else if (kind == "memory") {
        const Vorn::NativeValue* figures = member("memory");
        std::fprintf(out_, "memory after shutdown:\n");
        if (figures != nullptr) {
            // The figures are read as text rather than numbers, so the same layout serves the real
            // counts and the "<n>" placeholders.
            const auto figure = [&](const char* name) { return Text(NativeMember(*figures, name)); };
            std::fprintf(out_, "  in use:      %s bytes in %s blocks\n", figure("bytesInUse").c_str(),
                         figure("blocksInUse").c_str());
            std::fprintf(out_, "  peak in use: %s bytes in %s blocks\n", figure("peakBytesInUse").c_str(),
                         figure("blocksInUseAtPeak").c_str());
            std::fprintf(out_, "  allocated:   %s bytes in %s allocations\n", figure("bytesAllocated").c_str(),
                         figure("allocations").c_str());
            std::fprintf(out_, "  freed:       %s bytes in %s frees\n", figure("bytesFreed").c_str(),
                         figure("frees").c_str());
        }
    } else if (kind == "shutdown") {
        std::fprintf(out_, "shutdown: %s\n", text("shutdown").c_str());
        const Vorn::NativeValue* left = member("stillSubscribed");
        if (left != nullptr && left->kind.Get() == Vorn::NativeKindCollection) {
            // One line for each entry still in the collection; an empty collection, or one with
            // null data, adds nothing below the shutdown line.
            for (uint32_t i = 0; left->collection.data.Get() != nullptr && i < left->collection.size.Get(); ++i) {
                std::fprintf(out_, "  still subscribed: %s\n", Text(&left->collection.data.Get()[i]).c_str());
            }
        }
    } else {
        // A kind without wording of its own is shown whole as JSON rather than dropped.
        std::fprintf(out_, "%s\n", NativeToJson(line).c_str());
    }
}

}  // namespace TavHost

/*
 * Renders registry records as epytext help, one writer per kind of record. Each writer appends to
 * the caller's string and leaves earlier text alone, so several helps can be joined in one buffer.
 * Descriptions come first as paragraphs, followed by '@' field lines ending in CR LF. Type names
 * in those lines come from GetHelpTypeName, which links structs and enums by name.
 */
#include "binding/api_help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "binding/binding_type_code.h"
#include "binding/binding_type_records.h"

namespace Vorn {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kParagraphEnd = "\r\n\r\n";

// Empty text writes nothing, not even the blank line, so absent descriptions leave no gap.
void AppendParagraph(std::string& out, const std::string& text)
{
    if (!text.empty()) {
        AppendEscapedEpytext(out, text);
        out += kParagraphEnd;
    }
}

// Tags are joined by a comma without a space, as in "@tags: a,b"; an empty list gives no line at
// all.
void AppendTagsLine(std::string& out, const std::vector<std::string>& tags)
{
    if (tags.empty()) {
        return;
    }
    out += "@tags: ";
    for (size_t index = 0; index < tags.size(); ++index) {
        if (index != 0) {
            out += ',';
        }
        out += tags[index];
    }
    out += kLineEnd;
}

// "@type NAME: TYPE"
void AppendTypeLine(std::string& out, const std::string& name, const BindingTypeRef& type)
{
    out += "@type ";
    out += name;
    out += ": ";
    out += GetHelpTypeName(type);
    out += kLineEnd;
}

}  // namespace

std::string GetHelpTypeName(const BindingTypeRef& type)
{
    // This range test depends on the numeric order of the enumerators: a code placed between Bool
    // and Object is named by GetTypeCodeName and never reaches the switch below.
    const auto code = static_cast<uint32_t>(type.code);
    if (code >= static_cast<uint32_t>(BindingTypeCode::Bool) &&
        code <= static_cast<uint32_t>(BindingTypeCode::Object)) {
        return GetTypeCodeName(type.code);
    }
    // The container's record describes its element, so a vector of the struct Team becomes
    // "list[L{Team}]". The element gets None as its own element code, which ends the recursion.
    const BindingTypeRef element{type.elementCode, BindingTypeCode::None, type.record};
    switch (type.code) {
        case BindingTypeCode::Blob:
            return "bytearray";
        case BindingTypeCode::Vector:
            return "list[" + GetHelpTypeName(element) + "]";
        case BindingTypeCode::Enum:
        case BindingTypeCode::Struct:
            return "L{" + (type.record != nullptr ? type.record->name : std::string()) + "}";
        case BindingTypeCode::Callback:
            return "callback";
        case BindingTypeCode::Map:
            return "dict[" + GetHelpTypeName(element) + "]";
        default:
            return {};
    }
}

std::string EscapeEpytext(std::string_view text)
{
    std::string escaped;
    AppendEscapedEpytext(escaped, text);
    return escaped;
}

void AppendEscapedEpytext(std::string& out, std::string_view text)
{
    // A lower bound, since escapes add characters. It may move the buffer, so the text must not be
    // a view into `out`.
    out.reserve(out.size() + text.size());
    size_t index = 0;
    // Epytext reads a leading '-' as a list item; elsewhere it is ordinary text. The index starts
    // at 1 so the dash is not written twice.
    if (!text.empty() && text.front() == '-') {
        out += "E{-}";
        index = 1;
    }
    for (; index < text.size(); ++index) {
        const char c = text[index];
        // Braces delimit epytext markup: "-a{b}" becomes "E{-}aE{lb}bE{rb}". Escape a text once
        // only, as a second pass would escape the braces of these sequences too.
        if (c == '{') {
            out += "E{lb}";
        } else if (c == '}') {
            out += "E{rb}";
        } else {
            out += c;
        }
    }
}

void WriteParameterHelpEpytext(std::string& out, const BindingParameterRecord& record)
{
    // Without a description the whole @param line is left out, the optional mark with it; the
    // @type line is still written.
    if (!record.description.empty()) {
        out += "@param ";
        out += record.name;
        out += ": ";
        if (record.optional) {
            out += "(optional) ";
        }
        AppendEscapedEpytext(out, record.description);
        out += kLineEnd;
    }
    AppendTypeLine(out, record.name, record.type);
}

void WriteFunctionHelpEpytext(std::string& out, const BindingFunctionRecord& record)
{
    AppendParagraph(out, record.description);
    AppendParagraph(out, record.help);
    for (const BindingParameterRecord& parameter : record.parameters) {
        WriteParameterHelpEpytext(out, parameter);
    }
    // A function without a return type has no @rtype line.
    if (record.returnType.IsSet()) {
        out += "@rtype: ";
        out += GetHelpTypeName(record.returnType);
        out += kLineEnd;
    }
    AppendTagsLine(out, record.tags);
    if (record.threadSafe) {
        out += "@threadsafe: true";
        out += kLineEnd;
    }
    // Repeats the return type: an asynchronous function returning Team has both "@rtype: L{Team}"
    // and "@async: L{Team}".
    if (record.async) {
        out += "@async: ";
        out += GetHelpTypeName(record.returnType);
        out += kLineEnd;
    }
}

void WriteStructHelpEpytext(std::string& out, const BindingTypeRecord& record)
{
    AppendParagraph(out, record.description);
    // Fields keep their order in the record, each with an @ivar line followed by its @type line.
    for (const BindingFieldRecord& field : record.fields) {
        out += "@ivar ";
        out += field.name;
        out += ": ";
        out += field.description;
        out += kLineEnd;
        AppendTypeLine(out, field.name, field.type);
    }
    AppendTagsLine(out, record.tags);
}

void WriteEnumHelpEpytext(std::string& out, const BindingTypeRecord& record)
{
    AppendParagraph(out, record.description);
    // The map walks in name order; a stable sort keeps that order among equal values.
    std::vector<const BindingEnumerator*> byValue;
    // Holds pointers into the record's map to avoid copying enumerators; they stay valid because
    // the record is not changed here.
    byValue.reserve(record.enumerators.size());
    for (const auto& entry : record.enumerators) {
        byValue.push_back(&entry.second);
    }
    // With A = 2, B = 1 and C = 1 the order becomes B, C, A.
    std::stable_sort(byValue.begin(), byValue.end(), [](const BindingEnumerator* left, const BindingEnumerator* right) {
        return left->value < right->value;
    });
    for (const BindingEnumerator* enumerator : byValue) {
        out += "@cvar ";
        out += enumerator->name;
        out += ": (";
        out += std::to_string(enumerator->value);
        out += ')';
        // The separating space belongs to the description, so an enumerator without one ends at
        // the bracket, as in "@cvar A: (2)".
        if (!enumerator->description.empty()) {
            out += ' ';
            out += enumerator->description;
        }
        out += kLineEnd;
    }
    AppendTagsLine(out, record.tags);
    out += "@size: ";
    out += std::to_string(record.nativeSize);
    out += kLineEnd;
}

void WriteEventHelpEpytext(std::string& out, const BindingEventRecord& record)
{
    // AppendParagraph is not used here: an event's paragraph end is written even when the
    // description is empty.
    AppendEscapedEpytext(out, record.description);
    out += kParagraphEnd;
    AppendTagsLine(out, record.tags);
}

}  // namespace Vorn

// JSON and YAML written by hand (small, and exactly the layout wanted); MessagePack by msgpack-c's
// packer, which picks the shortest encoding of each value as any writer of the format would.
#include <msgpack.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "input_tree.h"

namespace Vorn::Bench {

namespace {

// Merges the call operators of several lambdas into one overload set, from which std::visit picks
// by the type held. An alternative added to InputNode needs its own lambda in each visit: without
// one the call fails to compile or falls to an implicit conversion.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the template arguments be deduced from the lambdas, whose types cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

template <typename Number>
void AppendNumber(std::string& out, Number number)
{
    // 32 characters are enough: the lowest int64_t takes 20 and the longest shortest-form double
    // 24.
    std::array<char, 32> digits{};
    // For a double this is the shortest text that reads back as the same value, whatever the
    // locale. 0.5 gives "0.5" but 5.0 gives "5", which is why whole doubles have to stay out of
    // the tree. An infinity or NaN would come out as a word that JSON does not have.
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    out.append(digits.data(), end);
}

// The escapes JSON and YAML double-quoted scalars share; other control characters as \u00XX.
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // Where char is signed, the bytes of a multi-byte UTF-8 sequence are negative:
                // 0xC3 is -61. Without the cast they would count as control characters and be
                // escaped one by one instead of being copied.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Walks the tree depth first and appends to one shared string, without whitespace. Recursion goes
// as deep as the tree, and members come out in stored order, repeated keys included.
void AppendJson(std::string& out, const InputNode& node)
{
    std::visit(Overloaded{
                   [&](std::monostate) { out += "null"; },
                   [&](bool flag) { out += flag ? "true" : "false"; },
                   [&](int64_t number) { AppendNumber(out, number); },
                   [&](uint64_t number) { AppendNumber(out, number); },
                   [&](double number) { AppendNumber(out, number); },
                   [&](const std::string& text) { AppendQuoted(out, text); },
                   [&](const InputArray& elements) {
                       out += '[';
                       for (size_t i = 0; i < elements.size(); ++i) {
                           // The comma goes before each element but the first, so an empty array
                           // gives [] and no comma trails.
                           out += i == 0 ? "" : ",";
                           AppendJson(out, elements[i]);
                       }
                       out += ']';
                   },
                   [&](const InputObject& members) {
                       out += '{';
                       for (size_t i = 0; i < members.size(); ++i) {
                           out += i == 0 ? "" : ",";
                           AppendQuoted(out, members[i].first);
                           out += ':';
                           AppendJson(out, members[i].second);
                       }
                       out += '}';
                   },
               },
               node.value);
}

// Only `text` is folded, so `word` must already be in lower case. Folding covers A to Z and leaves
// other bytes alone.
bool EqualsIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

// A plain scalar for identifiers that no YAML reader types as null, bool or number.
bool CanBePlain(std::string_view text)
{
    // Asking for a leading letter rules out numbers: the player id "21" is a string in the tree
    // and must be quoted to stay one.
    if (text.empty() || !((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
        return false;
    }
    for (const char c : text) {
        // Spaces, colons, hashes and non-ASCII bytes all fail here, so RANKED_SOLO_5x5 stays plain
        // while "Flex League" is quoted.
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) {
            return false;
        }
    }
    // Words that some YAML reader, 1.1 ones included, takes for a null, bool or number. Entries
    // must be in lower case, or EqualsIgnoringCase never matches them.
    constexpr std::string_view kTypedWords[] = {"null", "true", "false", "y",   "n",   "yes",
                                                "no",   "on",   "off",   "nan", "inf", "infinity"};
    for (const std::string_view typed : kTypedWords) {
        if (EqualsIgnoringCase(text, typed)) {
            return false;
        }
    }
    return true;
}

// Serves keys as well as values, so a key such as "no" is quoted too.
void AppendYamlText(std::string& out, std::string_view text)
{
    if (CanBePlain(text)) {
        out += text;
    } else {
        AppendQuoted(out, text);
    }
}

// False for empty containers, because block style has no lines to show them by: a key with nothing
// after it would read as null. They go to AppendYamlInline instead.
bool IsBlockContainer(const InputNode& node)
{
    if (const auto* elements = std::get_if<InputArray>(&node.value)) {
        return !elements->empty();
    }
    if (const auto* members = std::get_if<InputObject>(&node.value)) {
        return !members->empty();
    }
    return false;
}

// Scalars and empty containers, which stay on their line.
void AppendYamlInline(std::string& out, const InputNode& node)
{
    // The two container cases print a bare pair of brackets whatever the container holds, so
    // callers must test IsBlockContainer first or its contents would be lost.
    std::visit(Overloaded{
                   [&](std::monostate) { out += "null"; },
                   [&](bool flag) { out += flag ? "true" : "false"; },
                   [&](int64_t number) { AppendNumber(out, number); },
                   [&](uint64_t number) { AppendNumber(out, number); },
                   [&](double number) { AppendNumber(out, number); },
                   [&](const std::string& text) { AppendYamlText(out, text); },
                   [&](const InputArray&) { out += "[]"; },
                   [&](const InputObject&) { out += "{}"; },
               },
               node.value);
}

// Declared ahead because AppendYamlItem and AppendYamlBlock call each other.
void AppendYamlBlock(std::string& out, const InputNode& node, size_t indent, bool firstInline);

// A node after "- " or "key:": a container opens its own lines, anything else ends this one.
void AppendYamlItem(std::string& out, const InputNode& node, size_t indent, bool afterDash)
{
    if (!IsBlockContainer(node)) {
        // "- " already ends in a space, while "key:" still needs one before its value.
        out += afterDash ? "" : " ";
        AppendYamlInline(out, node);
        out += '\n';
    } else if (afterDash) {
        AppendYamlBlock(out, node, indent, true);  // "- - x" and "- key: x", the compact forms
    } else {
        out += '\n';
        AppendYamlBlock(out, node, indent, false);
    }
}

// A non-empty sequence or mapping whose lines start at `indent`; with `firstInline` the first
// line continues the current one.
void AppendYamlBlock(std::string& out, const InputNode& node, size_t indent, bool firstInline)
{
    // The first line gets no indentation when the caller has already written a dash in front of
    // it; the later lines must then line up with it.
    const auto startLine = [&](size_t index) {
        if (index != 0 || !firstInline) {
            out.append(indent, ' ');
        }
    };
    if (const auto* elements = std::get_if<InputArray>(&node.value)) {
        for (size_t i = 0; i < elements->size(); ++i) {
            startLine(i);
            out += "- ";
            // The dash and its space take two columns, so the item's content sits at indent + 2.
            // An object with x and z in an array under a root key a prints "a:", then "- x: 1"
            // after two spaces, then "z: 2" after four, right below the x.
            AppendYamlItem(out, (*elements)[i], indent + 2, true);
        }
        return;
    }
    // Anything but an array must be an object here, as std::get throws for a scalar.
    const auto& members = std::get<InputObject>(node.value);
    for (size_t i = 0; i < members.size(); ++i) {
        startLine(i);
        AppendYamlText(out, members[i].first);
        out += ':';
        AppendYamlItem(out, members[i].second, indent + 2, false);
    }
}

// The header carries the length in bytes, not characters, and the body must supply exactly that
// many.
void PackText(msgpack_packer& packer, std::string_view text)
{
    msgpack_pack_str(&packer, text.size());
    msgpack_pack_str_body(&packer, text.data(), text.size());
}

void Pack(msgpack_packer& packer, const InputNode& node)
{
    std::visit(Overloaded{
                   [&](std::monostate) { msgpack_pack_nil(&packer); },
                   [&](bool flag) { flag ? msgpack_pack_true(&packer) : msgpack_pack_false(&packer); },
                   [&](int64_t number) { msgpack_pack_int64(&packer, number); },
                   [&](uint64_t number) { msgpack_pack_uint64(&packer, number); },
                   [&](double number) { msgpack_pack_double(&packer, number); },
                   [&](const std::string& text) { PackText(packer, text); },
                   [&](const InputArray& elements) {
                       // The count goes ahead of the elements, so exactly that many values must
                       // follow; the format has no closing mark.
                       msgpack_pack_array(&packer, elements.size());
                       for (const InputNode& element : elements) {
                           Pack(packer, element);
                       }
                   },
                   [&](const InputObject& members) {
                       // The count is of pairs: two members give 2, followed by four values.
                       msgpack_pack_map(&packer, members.size());
                       for (const auto& [key, value] : members) {
                           PackText(packer, key);
                           Pack(packer, value);
                       }
                   },
               },
               node.value);
}

}  // namespace

std::string EmitJson(const InputNode& node)
{
    std::string out;
    AppendJson(out, node);
    return out;
}

std::string EmitYaml(const InputNode& node)
{
    std::string out;
    if (IsBlockContainer(node)) {
        // The root starts at column 0 on a line of its own, so nothing precedes its first line.
        AppendYamlBlock(out, node, 0, false);
    } else {
        AppendYamlInline(out, node);
        out += '\n';
    }
    return out;
}

std::string EmitMessagePack(const InputNode& node)
{
    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    msgpack_packer packer;
    // The packer keeps a pointer to the buffer and appends through the write callback, so the
    // buffer must outlive the packing.
    msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
    Pack(packer, node);
    // The size is passed because packed bytes may contain zeros. The copy has to be made before
    // the destroy below frees the buffer.
    std::string bytes(buffer.data, buffer.size);
    msgpack_sbuffer_destroy(&buffer);
    return bytes;
}

}  // namespace Vorn::Bench

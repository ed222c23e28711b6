/*
 * Builds failure messages in two passes over one set of arguments. FormatNamed walks the brace
 * template and hands each placeholder that has an argument to AppendNamedArgument, which writes a
 * numbered "%N" where the message shows the value and stores the field. Format then fills that
 * positional text from the same arguments, which must come in the same order. Placeholders take
 * arguments by position, so a name only chooses the field's key. Literal percent signs stay
 * doubled between the passes. The MakeFailure builders run both passes.
 */
#include "binding/format_named.h"

#include <charconv>
#include <string_view>

namespace Vorn {

namespace {

// KindSuffix adds only some of these; others, such as "_long" and "_time", count only when the
// template already spells them out in the name.
constexpr std::string_view kTypedSuffixes[] = {"_bool", "_int", "_long", "_float", "_str", "_time", "_ip"};

// Only the part from the last underscore is compared: "retry_count_int" is tested as "_int" and
// passes, "user_id" is tested as "_id" and does not.
bool HasTypedSuffix(std::string_view name)
{
    const size_t underscore = name.rfind('_');
    if (underscore == std::string_view::npos) return false;
    const std::string_view suffix = name.substr(underscore);
    for (const std::string_view known : kTypedSuffixes) {
        if (suffix == known) return true;
    }
    return false;
}

const char* KindSuffix(FailureFieldKind kind)
{
    switch (kind) {
        case FailureFieldKind::Bool:
            return "_bool";
        case FailureFieldKind::Signed:
        case FailureFieldKind::Unsigned:
            return "_int";
        case FailureFieldKind::Double:
            return "_float";
        case FailureFieldKind::Text:
            return "_str";
    }
    return "";
}

// The conversion Format would pick by default for an argument of this kind.
char DefaultLetter(FailureFieldKind kind)
{
    switch (kind) {
        case FailureFieldKind::Unsigned:
            return 'u';
        case FailureFieldKind::Double:
            return 'g';
        case FailureFieldKind::Text:
            return 's';
        default:
            return 'd';
    }
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A replacement text is shown as it is: its "%" must not start a specification later.
void AppendLiteral(std::string& output, std::string_view text)
{
    for (const char c : text) {
        output += c;
        if (c == '%') output += '%';
    }
}

// A bare "%N" directly followed by a digit or "$" would be read back as a longer number or an
// argument prefix; such a placeholder is given its default conversion explicitly ("%N$s").
class BarePlaceholderGuard {
public:
    void Mark(const std::string& output, char letter)
    {
        end_ = output.size();
        letter_ = letter;
    }

    // Must run after each step that may have added text behind the mark. With a text argument,
    // "{a}5" first gives "%1" with the mark at 2; the "5" makes it "%15", and the insertion turns
    // that into "%1$s5".
    void Check(std::string& output)
    {
        // An unchanged length means the last step wrote nothing, so the mark stays: in "{a}{b!}7"
        // it outlives the field-only placeholder and still catches the 7.
        if (end_ == std::string::npos || output.size() == end_) return;
        if (output.size() > end_ && (IsDigit(output[end_]) || output[end_] == '$')) {
            const char conversion[2] = {'$', letter_};
            output.insert(end_, conversion, 2);
        }
        end_ = std::string::npos;
    }

private:
    size_t end_ = std::string::npos;
    char letter_ = 's';
};

// The texts serve twice, as typed fields and as Format's arguments, so "%N" means the same text in
// both passes. Only the template is read as a pattern; a "%" inside a text is not. At least one
// text is needed, as the array cannot be empty.
template <typename... Texts>
Failure MakeFailureFromTexts(Failure failure, const char* pattern, const Texts&... texts)
{
    const FailureField arguments[] = {FailureField::Text(texts)...};
    std::string positional;
    FormatNamed(pattern, arguments, sizeof...(Texts), positional, failure.GetFields());
    failure.SetMessage(Format(positional.c_str(), texts...));
    return failure;
}

}  // namespace

bool AppendNamedArgument(const NamedPlaceholder& placeholder, uint32_t position, const FailureField& argument,
                         std::string& output, FailureFieldMap& fields)
{
    if (placeholder.unnamed) {
        output.append(placeholder.specText);
        return false;
    }

    std::string key = placeholder.name;
    // With a signed argument "{#count}" is stored as "count_int", while "{#count_long}" keeps its
    // own suffix.
    if (placeholder.typedKey && !HasTypedSuffix(key)) key += KindSuffix(argument.kind);

    // Comes before the field is stored, so an empty argument with a replacement leaves no field.
    // It also comes before the field-only test, so the replacement is shown even with "!".
    if (placeholder.hasReplacement && argument.IsEmpty()) {
        AppendLiteral(output, placeholder.replacement);
        return false;
    }

    // A name used twice keeps the later argument; an empty name, as in "{}", stores nothing.
    if (!key.empty()) fields.insert_or_assign(std::move(key), argument);

    // The blanks before a field-only placeholder would be left dangling, so they go: "failed
    // {code!}" becomes "failed".
    if (placeholder.fieldOnly) {
        while (!output.empty() && IsSpace(output.back())) output.pop_back();
        return false;
    }

    // A 32-bit position has at most 10 digits, so the conversion cannot run out of room.
    char digits[16];
    const auto converted = std::to_chars(digits, digits + sizeof digits, position);
    output += '%';
    output.append(digits, converted.ptr);
    // "{x:.2f}" at position 1 becomes "%1$.2f"; it has its own conversion and needs no guard.
    if (placeholder.hasSpec) {
        output += '$';
        output += placeholder.spec;
        return false;
    }
    return true;
}

void FormatNamed(const char* pattern, const FailureField* arguments, size_t count, std::string& output,
                 FailureFieldMap& fields)
{
    if (pattern == nullptr) return;
    // Positions are 32-bit, so a larger count is capped rather than wrapped.
    const uint32_t argumentCount = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
    uint32_t position = 1;
    BarePlaceholderGuard guard;
    const char* p = pattern;

    while (*p != '\0') {
        // Looking at p[1] stays inside the text because p[0] is not the terminator.
        if (p[0] == '{' && p[1] == '{') {
            output += '{';
            p += 2;
        } else if (*p == '{') {
            NamedPlaceholder placeholder;
            ++p;
            if (*p == '#') {
                placeholder.typedKey = true;
                ++p;
            }
            bool closed = false;
            while (*p != '\0' && !closed) {
                char c = *p++;
                switch (c) {
                    // The marks work anywhere inside the braces and are not copied; "continue"
                    // goes to the next character, while "break" leads to the append below. To use
                    // a mark as text, the template puts a backslash before it.
                    case '!':
                        placeholder.fieldOnly = true;
                        continue;
                    case '?':
                        placeholder.hasReplacement = true;
                        continue;
                    case ':':
                        placeholder.hasSpec = true;
                        continue;
                    case '{':
                        continue;
                    case '}':
                        closed = true;
                        continue;
                    case '\\':
                        if (*p == '\0') return;  // a trailing backslash ends the formatting
                        c = *p++;
                        break;
                    default:
                        break;
                }
                // The spec is tested first because it may follow a replacement: "{n?none:5d}"
                // gives the replacement "none" and the spec "5d". In the other order,
                // "{n:5d?none}", everything lands in the spec.
                if (placeholder.hasSpec) {
                    placeholder.spec += c;
                } else if (placeholder.hasReplacement) {
                    placeholder.replacement += c;
                } else {
                    placeholder.name += c;
                }
            }
            if (!closed) return;  // the template ended inside the braces
            // A placeholder beyond the last argument writes nothing and stores no field, but still
            // uses up a position.
            if (position <= argumentCount) {
                const FailureField& argument = arguments[position - 1];
                const bool bare = AppendNamedArgument(placeholder, position, argument, output, fields);
                // Settles the previous placeholder's mark before a new one is set, since a
                // replacement may begin with a digit: "{a}{b?0}" with b empty gives "%1$s0" for a
                // text a.
                guard.Check(output);
                if (bare) guard.Mark(output, DefaultLetter(argument.kind));
            }
            ++position;
            continue;
        } else if (*p == '}') {
            output += '}';
            ++p;
            if (*p == '}') ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            output += "%%";  // stays doubled for the positional pass
            p += 2;
        } else if (*p == '%') {
            const char* start = p;
            FormatSpec spec;
            uint32_t next = position;
            const bool parsed = ParseFormatSpec(p, spec, next, argumentCount);
            NamedPlaceholder placeholder;
            placeholder.unnamed = true;
            placeholder.specText = std::string_view(start, static_cast<size_t>(p - start));
            if (!parsed) {
                output.append(placeholder.specText);  // Format stops on it in the same way
            } else {
                // An explicit number moves the count: after a specification for argument 2, the
                // next placeholder takes argument 3.
                if (spec.explicitArgument) position = spec.argument;
                if (position <= argumentCount) {
                    AppendNamedArgument(placeholder, position, arguments[position - 1], output, fields);
                }
            }
            ++position;
        } else {
            output += *p++;
        }
        guard.Check(output);
    }
}

void FormatNamedArgs3(const char* pattern, const std::string& method, const std::string& url, const std::string& error,
                      std::string& output, FailureFieldMap& fields)
{
    const FailureField arguments[] = {FailureField::Text(method), FailureField::Text(url), FailureField::Text(error)};
    FormatNamed(pattern, arguments, 3, output, fields);
}

Failure MakeFailure1(const char* pattern, const std::string& text)
{
    return MakeFailureFromTexts(Failure(), pattern, text);
}

Failure MakeFailure2(const char* pattern, const std::string& payload, const std::string& typeName)
{
    return MakeFailureFromTexts(Failure(), pattern, payload, typeName);
}

Failure MakeFailure2B(const char* pattern, const std::string& dtoName, const std::string& json)
{
    return MakeFailureFromTexts(Failure(), pattern, dtoName, json);
}

// The order method, url, error is fixed by FormatNamedArgs3 and must be repeated in the Format
// call.
Failure MakeFailure3(const char* pattern, const std::string& method, const std::string& url, const std::string& error)
{
    Failure failure;
    std::string positional;
    FormatNamedArgs3(pattern, method, url, error, positional, failure.GetFields());
    failure.SetMessage(Format(positional.c_str(), method, url, error));
    return failure;
}

Failure MakeFailure3B(const char* pattern, const std::string& method, const std::string& url, const std::string& error)
{
    return MakeFailure3(pattern, method, url, error);
}

Failure MakeFailure4(const char* pattern, const std::string& first, const std::string& second, const std::string& third,
                     const std::string& fourth)
{
    return MakeFailureFromTexts(Failure(), pattern, first, second, third, fourth);
}

// The template cannot show the code, because only the three texts are numbered arguments.
Failure MakeFailureWithCode3(int32_t code, const char* pattern, const std::string& method, const std::string& url,
                             const std::string& error)
{
    Failure failure;
    failure.SetCode(code);
    std::string positional;
    FormatNamedArgs3(pattern, method, url, error, positional, failure.GetFields());
    failure.SetMessage(Format(positional.c_str(), method, url, error));
    return failure;
}

}  // namespace Vorn

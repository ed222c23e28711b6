// Positional message formatting: "%1", "%2", ... with optional printf-style specifications, typed
// per argument so that every value reaches snprintf with the conversion its kind really has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Vorn {

// Size of the buffer Format writes into; the result holds at most one character less.
inline constexpr size_t kFormatBufferSize = 4096;
// A specification that reaches this many characters is refused.
inline constexpr size_t kFormatSpecLimit = 60;
// Returned by a format function when the runtime refused to print: the output ends where it was.
inline constexpr size_t kFormatStop = static_cast<size_t>(-1);

// One parsed specification: its text without argument numbers, and which arguments it takes.
// Argument numbers count from 1; 0 means "none".
struct FormatSpec {
    char text[kFormatSpecLimit + 1] = {};
    size_t length = 0;
    uint32_t argument = 0;
    uint32_t widthArgument = 0;
    uint32_t precisionArgument = 0;
    bool explicitArgument = false;  // the argument number came from a "%N" prefix
};

// Parses the specification that starts at the "%" under `position` and leaves `position` after
// it. Arguments taken in turn come from `nextArgument`, which moves on. False when the
// specification grows to kFormatSpecLimit characters.
bool ParseFormatSpec(const char*& position, FormatSpec& spec, uint32_t& nextArgument, uint32_t count);

// Reads a run of decimal digits that begins with 1..9; 0 when there is none. Saturates.
uint32_t ParseArgumentNumber(const char*& position);

// Reads a width (or, after the ".", a precision): "*" with an optional "N$" argument number, or
// a run of digits. Sets `starArgument` when a "*" is read. False when the specification is full.
bool ParseSpecWidth(const char*& position, FormatSpec& spec, uint32_t& starArgument, uint32_t& nextArgument);

// Appends characters to a specification; false (and nothing appended) once it would reach the limit.
bool AppendSpecChars(FormatSpec& spec, const char* chars, size_t length);

// Where one argument is printed: its specification, the '*' values it takes, and the room left
// (the room includes the byte of the terminating NUL).
struct FormatPrintContext {
    const FormatSpec* spec = nullptr;
    char* output = nullptr;
    size_t room = 0;
    int32_t starValues[2] = {0, 0};
    uint32_t starCount = 0;
};

// The printf conversions a kind accepts (the first is its default) and the length modifier its
// values need.
struct FormatKind {
    const char* allowed;
    const char* lengthModifier;
};

inline constexpr FormatKind kFormatKindInt32{"dciouxX", ""};
inline constexpr FormatKind kFormatKindUInt32{"ucdioxX", ""};
inline constexpr FormatKind kFormatKindInt64{"dciouxX", "ll"};
inline constexpr FormatKind kFormatKindUInt64{"ucdioxX", "ll"};
inline constexpr FormatKind kFormatKindChar{"cdiouxX", ""};
inline constexpr FormatKind kFormatKindDouble{"gaefGAEF", ""};
inline constexpr FormatKind kFormatKindText{"s", ""};

// Completes the context's specification with the kind's conversion letter and length modifier
// and prints one value. Returns the characters written, the whole room when the text did not
// fit, or kFormatStop when the runtime refused. A null text prints as empty.
size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, int32_t value);
size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, uint32_t value);
size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, int64_t value);
size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, uint64_t value);
size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, double value);
size_t PrintArgument(const FormatPrintContext& context, const FormatKind& kind, const char* value);

using FormatFunction = size_t (*)(const FormatPrintContext& context, const void* value);
using FormatIntegerFunction = int32_t (*)(const void* value);

// One row per argument of a Format call, in a constant table per argument tuple.
struct FormatArgDescriptor {
    FormatFunction format;
    FormatIntegerFunction integerValue;  // null for the kinds that cannot give a '*' value
    uint8_t isInteger;
};

// Prints a value of type T (given by address) under the context's specification.
template <typename T>
size_t FormatArgument(const FormatPrintContext& context, const void* value);

template <>
size_t FormatArgument<int>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<unsigned int>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<long>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<unsigned long>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<long long>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<unsigned long long>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<char>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<double>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<float>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<const char*>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<char*>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<std::string>(const FormatPrintContext& context, const void* value);
template <>
size_t FormatArgument<std::pair<std::string, std::string>>(const FormatPrintContext& context, const void* value);

// A character array argument (a literal) given by the address of its first character.
size_t FormatCharArrayArgument(const FormatPrintContext& context, const void* value);

// The value of an integer argument as a '*' width or precision.
template <typename T>
int32_t FormatIntegerValue(const void* value)
{
    if constexpr (std::is_same_v<T, char>) {
        return static_cast<signed char>(*static_cast<const char*>(value));
    } else {
        return static_cast<int32_t>(*static_cast<const T*>(value));  // the low 32 bits
    }
}

// Which row a type gets. Other headers add kinds of their own (Failure, ApiVersion).
template <typename T>
struct FormatArgTraits {
    static_assert(sizeof(T) == 0, "Format has no argument kind for this type");
};

template <typename T>
struct FormatIntegerArgTraits {
    static constexpr FormatArgDescriptor descriptor{&FormatArgument<T>, &FormatIntegerValue<T>, 1};
};

template <typename T>
struct FormatValueArgTraits {
    static constexpr FormatArgDescriptor descriptor{&FormatArgument<T>, nullptr, 0};
};

template <>
struct FormatArgTraits<int> : FormatIntegerArgTraits<int> {
};
template <>
struct FormatArgTraits<unsigned int> : FormatIntegerArgTraits<unsigned int> {
};
template <>
struct FormatArgTraits<long> : FormatIntegerArgTraits<long> {
};
template <>
struct FormatArgTraits<unsigned long> : FormatIntegerArgTraits<unsigned long> {
};
template <>
struct FormatArgTraits<long long> : FormatIntegerArgTraits<long long> {
};
template <>
struct FormatArgTraits<unsigned long long> : FormatIntegerArgTraits<unsigned long long> {
};
template <>
struct FormatArgTraits<char> : FormatIntegerArgTraits<char> {
};
template <>
struct FormatArgTraits<double> : FormatValueArgTraits<double> {
};
template <>
struct FormatArgTraits<float> : FormatValueArgTraits<float> {
};
template <>
struct FormatArgTraits<const char*> : FormatValueArgTraits<const char*> {
};
template <>
struct FormatArgTraits<char*> : FormatValueArgTraits<char*> {
};
template <>
struct FormatArgTraits<std::string> : FormatValueArgTraits<std::string> {
};
template <>
struct FormatArgTraits<std::pair<std::string, std::string>>
    : FormatValueArgTraits<std::pair<std::string, std::string>> {
};
template <size_t N>
struct FormatArgTraits<char[N]> {
    static constexpr FormatArgDescriptor descriptor{&FormatCharArrayArgument, nullptr, 0};
};

// The constant descriptor table of one argument tuple.
template <typename... Args>
inline constexpr std::array<FormatArgDescriptor, sizeof...(Args)> kFormatArgTable{
    FormatArgTraits<std::remove_cvref_t<Args>>::descriptor...};

// Formats `pattern` into `output` (at most size - 1 characters, always NUL-terminated when size
// is not 0) and returns the number of characters written. `arguments` holds each value's address.
size_t FormatPositional(char* output, size_t size, const char* pattern, const FormatArgDescriptor* descriptors,
                        const void* const* arguments, size_t count);

// FormatPositional into a kFormatBufferSize buffer, as a string.
std::string FormatToString(const char* pattern, const FormatArgDescriptor* descriptors, const void* const* arguments,
                           size_t count);

// The entry point: Format("%1 of %2", name, count).
template <typename... Args>
std::string Format(const char* pattern, const Args&... args)
{
    const std::array<const void*, sizeof...(Args)> pointers{static_cast<const void*>(&args)...};
    return FormatToString(pattern, kFormatArgTable<Args...>.data(), pointers.data(), sizeof...(Args));
}

}  // namespace Vorn

// The failure texts of argument binding on the request road. "%1", "%2" and "%3" are Format
// placeholders.
#pragma once

namespace Vorn::BindingMessages {

inline constexpr char kInvalidFunction[] = "Invalid function";
// %1 the argument's name (or a positional argument's index), %2 the function's name.
inline constexpr char kUnknownArgument[] = "Unknown argument '%1' for '%2'.";
// %1 the argument's name, %2 the function's name.
inline constexpr char kInvalidLocation[] = "Argument '%1' for '%2' was specified in an invalid location.";
// %1 the parameter's name.
inline constexpr char kExpectedValue[] = "Expected value for argument '%1'.";
// %1 the index text.
inline constexpr char kIndexFormat[] = "Index %1 is in an incorrect format";
inline constexpr char kIndexRange[] = "Index %1 is out of range";
// %1 the parameter's name (or the path inside it), %2 the function's name, %3 the reader's message.
inline constexpr char kMessagePackValue[] = "Couldn't deserialize MessagePack value for parameter '%1' of '%2': %3";
inline constexpr char kJsonValue[] = "Couldn't deserialize JSON value for parameter '%1' of '%2': %3";
inline constexpr char kYamlValue[] = "Couldn't deserialize YAML value for parameter '%1' of '%2': %3";
// %1 the parameter's name (or the path inside it), %2 the function's name. A decoded "%00" would
// otherwise cut the text short without a word.
inline constexpr char kNulInValue[] = "Value for parameter '%1' of '%2' contains a NUL character.";
inline constexpr char kUnsupportedBody[] = "Unsupported body content type";
inline constexpr char kExtraMessagePack[] = "Extra MessgePack data found in body";

}  // namespace Vorn::BindingMessages

// The failure texts of the member conversions, in one place so that every converter words them
// alike. "%1", "%2" and "%3" are Format placeholders; the field name comes first wherever a
// message has one.
#pragma once

namespace Vorn::ConversionMessages {

// %1 the field name.
inline constexpr char kRequired[] = "A value for '%1' is required.";

// %1 the text, %2 the field name.
inline constexpr char kBoolFormat[] =
    "Value %1 for '%2' of type bool is in an incorrect format. Options are \"true\", \"false\", \"1\", \"0\".";
// %1 the field name, %2 the input's kind name.
inline constexpr char kBoolInvalidType[] =
    "Couldn't assign value to '%1' of type bool because the input is of an invalid type %2.";

// %1 the value, %2 the field name, %3 the member's type name.
inline constexpr char kNumberOutOfRange[] = "Value %1 for '%2' of type %3 is out of range";
inline constexpr char kNumberFormat[] = "Value %1 for '%2' of type %3 is in an incorrect format";
// %1 the field name, %2 the member's type name, %3 the input's kind name.
inline constexpr char kNumberInvalidType[] =
    "Couldn't assign value to '%1' of type %2 because the input is of an invalid type %3.";

// %1 the value, %2 the enum's registered name, %3 the field name.
inline constexpr char kEnumInvalidValue[] = "%1 is not a valid %2 enumeration value for '%3'.";
// %1 the field name, %2 the input's kind name.
inline constexpr char kEnumInvalidType[] =
    "Couldn't assign value to '%1' of enum type because the input is of an invalid type %2.";
// %1 the field name: the member's enum type was not registered when the member was.
inline constexpr char kEnumUnregistered[] =
    "Couldn't assign value to '%1' of enum type because the enum type is unregistered.";

// %1 the enum value, %2 the field name.
inline constexpr char kStringNoEnumName[] = "%1 is not a valid enumeration value for '%2'.";
// %1 the field name.
inline constexpr char kStringInvalidType[] = "Couldn't assign value to '%1' because the input is not a string.";

// %1 the field name.
inline constexpr char kStructUnregistered[] =
    "Couldn't assign value to '%1' because the input is an unregistered structure or not a structure at all.";
// %1 the field name, %2 the struct's registered name.
inline constexpr char kStructNotStructure[] =
    "Couldn't assign value to '%1' of type %2 because the input not a structure.";
// %1 the field name, %2 the struct's registered name, %3 the missing member's name.
inline constexpr char kStructMissingRequired[] =
    "Couldn't assign value to '%1' of type %2 because the input structure doesn't have required field '%3'.";
inline constexpr char kNativeStructUnregistered[] =
    "Couldn't convert native value because it's an unregistered structure.";

// %1 the field name.
inline constexpr char kVectorNotCollection[] =
    "Couldn't assign value to '%1' of type vector because the input not a collection.";

}  // namespace Vorn::ConversionMessages

// The typed arguments of a request the plugin sends to the host, packed into the host's array of
// positional arguments: each converted to a dynamic value by its type's rule, then to an owned
// NativeValue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/failure.h"
#include "binding/native_value_conversion.h"

namespace Vorn {

class BindingTypeRegistry;

// Releases every argument's value and empties the vector.
void FreeHostArguments(std::vector<HostArgument>& arguments) noexcept;

namespace PackRequestArgsDetail {

// Each packs one argument into the zeroed `out`; false with `failure` set when it does not
// convert. A text becomes a string (up to its first NUL), a uint32_t an unsigned number and a
// vector of values a collection of their conversions, without an intermediate copy.
bool PackArgument(const BindingTypeRegistry* registry, Failure& failure, NativeValue& out, const std::string& value);
bool PackArgument(const BindingTypeRegistry* registry, Failure& failure, NativeValue& out, uint32_t value);
bool PackArgument(const BindingTypeRegistry* registry, Failure& failure, NativeValue& out,
                  const std::vector<BindingProperty>& value);
// A converted value into `out`.
bool PackConverted(const BindingTypeRegistry* registry, Failure& failure, NativeValue& out, const BindingResult& value);

// Any other member type, through its converter.
template <typename T>
bool PackArgument(const BindingTypeRegistry* registry, Failure& failure, NativeValue& out, const T& value)
{
    BindingResult converted;
    ToBindingProperty(converted, value, registry);
    return PackConverted(registry, failure, out, converted);
}

// Appends one unnamed argument; a failed one is released and not appended.
template <typename T>
bool AppendArgument(const BindingTypeRegistry* registry, Failure& failure, std::vector<HostArgument>& arguments,
                    const T& value) noexcept
{
    bool appended = false;
    try {
        arguments.push_back(HostArgument{});
        appended = true;
        if (PackArgument(registry, failure, arguments.back().value, value)) {
            return true;
        }
    } catch (...) {
        failure = Failure::FromStatic(kNativeOutOfMemory);
    }
    if (appended) {
        FreeNativeValue(&arguments.back().value);
        arguments.pop_back();
    }
    return false;
}

}  // namespace PackRequestArgsDetail

// Appends one unnamed HostArgument per typed argument, in order, converting enums by name with
// `registry` (the module's). The first argument that does not convert ends the packing: false,
// with its error text as the message of `failure`, and nothing of it or after it appended.
// Whatever was appended belongs to the caller, who releases it after the host call (or on failure)
// with FreeHostArguments.
template <typename... Args>
bool PackRequestArgs(const BindingTypeRegistry* registry, Failure& failure, std::vector<HostArgument>& arguments,
                     const Args&... args) noexcept
{
    return (PackRequestArgsDetail::AppendArgument(registry, failure, arguments, args) && ...);
}

}  // namespace Vorn

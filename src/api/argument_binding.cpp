/*
 * Fills one property per function parameter from the texts of a request or from the host's typed
 * arguments. CollectHeaderArguments picks out matching headers, and BindArguments then applies
 * headers, path parameters and query pairs in that order through BindArgumentValue. Dotted names
 * go on to BindArgumentPath, which builds nested structures and collections on the way.
 * BindHostArguments writes typed values into the same slots, so these must have been sized before.
 * The calls share binding.status, and its first error stops further binding.
 */
#include "api/argument_binding.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "api/argument_decoding.h"
#include "api/argument_location.h"
#include "api/binding_messages.h"
#include "api/route_entry.h"
#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/native_value_conversion.h"
#include "core/format.h"

namespace Vorn {

namespace {

using namespace BindingMessages;

constexpr char AsciiLower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the parameter name is lowered; the header name is compared as it comes. Parameter "X-Token"
// matches header "x-token" but not "X-Token". A shorter header mismatches at its terminator,
// before anything past it is read.
bool EqualsLowerCased(const char* header, const std::string& name) noexcept
{
    size_t i = 0;
    for (; i < name.size(); ++i) {
        if (header[i] != AsciiLower(name[i])) {
            return false;
        }
    }
    return header[i] == '\0';
}

// Without an entry or a stored location the result is 0, the value AddRouteEntry gives each
// parameter at first.
int32_t DeclaredLocation(const RouteEntry* entry, size_t index) noexcept
{
    return entry != nullptr && index < entry->argumentLocations.size() ? entry->argumentLocations[index] : 0;
}

bool IsStructuredCode(BindingTypeCode code) noexcept
{
    return code == BindingTypeCode::Vector || code == BindingTypeCode::Struct || code == BindingTypeCode::Object;
}

[[gnu::cold]] void Fail(ArgumentBinding& binding, const char* pattern, std::string_view name)
{
    binding.status.SetError(Format(pattern, std::string(name), binding.function->name));
}

[[gnu::cold]] void FailIndex(ArgumentBinding& binding, const char* pattern, std::string_view segment)
{
    binding.status.SetError(Format(pattern, std::string(segment)));
}

// The element index a segment that begins with a digit names, read as strtoul does in base 0;
// false after failing the binding.
bool ReadIndex(ArgumentBinding& binding, std::string_view segment, size_t& index)
{
    // strtoull needs terminated text, and the segment may be a slice in the middle of a longer
    // name.
    const std::string text(segment);
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // The whole segment must be consumed. Base 0 reads "12" as 12, "0x10" as 16 and "010" as 8,
    // while "08" stops after the zero and fails here.
    if (end != text.c_str() + text.size()) {
        FailIndex(binding, kIndexFormat, segment);
        return false;
    }
    // errno was cleared first because strtoull sets it on overflow but doesn't reset it on
    // success. The largest index accepted is 2147483647.
    if (errno == ERANGE || value >= (1ull << 31)) {
        FailIndex(binding, kIndexRange, segment);
        return false;
    }
    index = static_cast<size_t>(value);
    return true;
}

}  // namespace

// The match is exact and case-sensitive, and the first parameter of that name wins. A null
// function or an unknown name gives -1.
ptrdiff_t FindParameterIndex(const BindingFunctionRecord* function, std::string_view name) noexcept
{
    if (function == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < function->parameters.size(); ++i) {
        if (function->parameters[i].name == name) {
            return static_cast<ptrdiff_t>(i);
        }
    }
    return -1;
}

// Produces at most one argument per parameter, in parameter order. Headers that match no parameter
// are ignored, whereas an unknown path or query name fails the binding.
void CollectHeaderArguments(HeaderArguments& out, const HostHeader* headers, uint32_t headerCount,
                            const BindingFunctionRecord* function, const RouteEntry& entry)
{
    out.clear();
    if (headers == nullptr || function == nullptr) {
        return;
    }
    for (size_t i = 0; i < function->parameters.size(); ++i) {
        const int32_t location = DeclaredLocation(&entry, i);
        if (location != kArgumentLocationAny && location != kArgumentLocationHeader) {
            continue;
        }
        const std::string& name = function->parameters[i].name;
        // The last header of a name is the one that counts.
        for (uint32_t h = headerCount; h-- > 0;) {
            const char* headerName = headers[h].name.Get();
            if (headerName != nullptr && EqualsLowerCased(headerName, name)) {
                const char* value = headers[h].value.Get();
                // A header without a value counts as present and empty, so for a Bool parameter it
                // later binds as true.
                out.push_back({i, value != nullptr ? value : ""});
                break;
            }
        }
    }
}

void BindArguments(ArgumentBinding& binding, const HeaderArguments& headers, const PathParameters& path,
                   const QueryPairs& query)
{
    const auto& parameters = binding.function->parameters;
    binding.arguments.clear();
    // Clearing before the resize matters: resize alone would keep values from an earlier use of
    // the binding.
    binding.arguments.resize(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        // A required Bool that the request doesn't mention is thus false rather than unset. An
        // optional one stays unset, so its absence can still be told.
        if (parameters[i].type.code == BindingTypeCode::Bool && !parameters[i].optional) {
            binding.arguments[i].SetBool(false);
        }
    }
    for (const HeaderArgument& header : headers) {
        if (!binding.status.IsOk()) {
            return;
        }
        BindArgumentValue(binding, parameters[header.parameter].name, header.value, kArgumentLocationHeader);
    }
    for (const PathParameter& parameter : path) {
        if (!binding.status.IsOk()) {
            return;
        }
        BindArgumentValue(binding, parameter.name, parameter.value, kArgumentLocationPath);
    }
    for (const QueryPair& pair : query) {
        if (!binding.status.IsOk()) {
            return;
        }
        BindArgumentValue(binding, pair.name, pair.value, kArgumentLocationQuery);
    }
}

void BindArgumentValue(ArgumentBinding& binding, std::string_view name, std::string_view value, int32_t location)
{
    if (!binding.status.IsOk()) {
        return;
    }
    const size_t dot = name.find('.');
    // For "filter.ids.2" the base is "filter" and the rest is "ids.2". Without a dot, substr takes
    // the whole name.
    const std::string_view base = name.substr(0, dot);
    const ptrdiff_t index = FindParameterIndex(binding.function, base);
    if (index < 0) {
        Fail(binding, kUnknownArgument, base);
        return;
    }
    const int32_t declared = DeclaredLocation(binding.entry, static_cast<size_t>(index));
    // The location is checked for the base parameter, so nested parts of a dotted name follow the
    // same rule.
    if (declared != kArgumentLocationAny && declared != location) {
        Fail(binding, kInvalidLocation, base);
        return;
    }
    BindingProperty& target = binding.arguments[static_cast<size_t>(index)];
    if (dot != std::string_view::npos) {
        BindArgumentPath(binding, target, name.substr(dot + 1), value);
        return;
    }
    const BindingParameterRecord& parameter = binding.function->parameters[static_cast<size_t>(index)];
    const BindingTypeCode code = parameter.type.code;
    // A name with no value is a flag for Bool and an empty container for structured types. Other
    // types, text included, have no meaning for it and fail.
    if (value.empty()) {
        target.Reset();
        if (code == BindingTypeCode::Bool) {
            target.SetBool(true);
        } else if (code == BindingTypeCode::Object || code == BindingTypeCode::Struct) {
            target.SetStructure();
        } else if (code == BindingTypeCode::Vector) {
            target.SetCollection();
        } else {
            binding.status.SetError(Format(kExpectedValue, parameter.name));
        }
        return;
    }
    DecodeArgumentValue(binding.status, target, binding.function->name, parameter.name, value, IsStructuredCode(code));
}

// Walks the segments and creates what is missing. For "ids.2" with value "7", the target becomes a
// structure, its member "ids" a collection, and element 2 receives the decoded 7. An empty
// segment, as in "a..b", is a member with an empty name.
void BindArgumentPath(ArgumentBinding& binding, BindingProperty& target, std::string_view path, std::string_view value)
{
    BindingProperty* current = &target;
    while (binding.status.IsOk()) {
        const size_t dot = path.find('.');
        const std::string_view segment = path.substr(0, dot);
        if (!segment.empty() && segment.front() >= '0' && segment.front() <= '9') {
            size_t index = 0;
            if (!ReadIndex(binding, segment, index)) {
                return;
            }
            // A value of another kind is dropped, not merged: after "a.0", a name such as "a.x"
            // replaces the collection with a structure.
            if (current->GetKind() != BindingPropertyKind::Collection) {
                current->Reset();
                current->SetCollection();
            }
            if (current->Size() <= index) {
                const size_t growth = index + 1 - current->Size();
                // The budget is checked before the element is accessed, so a short name with a
                // huge index fails early. It belongs to the binding and is shared by all its
                // names. Index 2 in an empty collection costs 3.
                if (growth > binding.indexBudget) {
                    FailIndex(binding, kIndexRange, segment);
                    return;
                }
                binding.indexBudget -= growth;
            }
            current = &(*current)[index];
        } else {
            if (current->GetKind() != BindingPropertyKind::Structure) {
                current->Reset();
                current->SetStructure();
            }
            current = &(*current)[segment];
        }
        if (dot == std::string_view::npos) {
            // The last segment, not the parameter, is the name passed to the decoder, and the
            // structured flag is off whatever the parameter's type.
            DecodeArgumentValue(binding.status, *current, binding.function->name, segment, value, false);
            return;
        }
        path.remove_prefix(dot + 1);
    }
}

void BindHostArguments(ArgumentBinding& binding, const HostArgument* arguments, uint32_t count,
                       size_t pathParameterCount)
{
    if (arguments == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < count && binding.status.IsOk(); ++i) {
        const HostArgument& argument = arguments[i];
        const char* name = argument.name.Get();
        ptrdiff_t index = -1;
        if (name != nullptr) {
            index = FindParameterIndex(binding.function, name);
            if (index < 0) {
                Fail(binding, kUnknownArgument, name);
                return;
            }
        } else {
            // An unnamed argument goes by position after the path parameters: with one path
            // parameter, argument 0 fills parameter 1. Named arguments before it count towards the
            // position too.
            const size_t position = i + pathParameterCount;
            if (position >= binding.function->parameters.size()) {
                Fail(binding, kUnknownArgument, std::to_string(position));
                return;
            }
            index = static_cast<ptrdiff_t>(position);
        }
        BindingProperty& target = binding.arguments[static_cast<size_t>(index)];
        // A host argument replaces whatever an earlier source left in the slot.
        target.Reset();
        NativeStatus status{};
        const char* parameterName = binding.function->parameters[static_cast<size_t>(index)].name.c_str();
        if (!NativeToValue(&status, target, argument.value, parameterName)) {
            const char* error = status.error.Get();
            binding.status.SetError(error != nullptr ? error : "");
        }
        // Runs on success and failure alike, and must follow the use of the error text, which is
        // read from this status.
        FreeNativeStatus(&status);
    }
}

}  // namespace Vorn

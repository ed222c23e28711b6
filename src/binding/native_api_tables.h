// The packed tables that describe the registry's functions, types and events to the host, and the
// object that owns their arrays. Texts point into the registry's records (no copies).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "binding/binding_type_code.h"
#include "binding/native_value.h"

namespace Vorn {

class BindingTypeRegistry;
struct BindingEventRecord;
struct BindingFunctionRecord;
struct BindingTypeRecord;

// The kind a table reports for a type code: 1..19 unchanged, anything else 0.
uint32_t ToNativeTypeKind(BindingTypeCode code) noexcept;

// Owns the arrays of one build of the tables. They stay valid, and unchanged, until the next
// build into this object or its destruction; the registry's records must outlive them.
class NativeApiTableSet {
public:
    NativeApiTableSet() = default;
    NativeApiTableSet(const NativeApiTableSet&) = delete;
    NativeApiTableSet& operator=(const NativeApiTableSet&) = delete;
    NativeApiTableSet(NativeApiTableSet&&) noexcept = default;
    NativeApiTableSet& operator=(NativeApiTableSet&&) noexcept = default;
    ~NativeApiTableSet() = default;

    // The first element and count of each array; all zero before the first build.
    const NativeApiTables& GetTables() const noexcept { return tables_; }
    // The function entry of that name, or null.
    const NativeFunctionInfo* FindFunction(std::string_view name) const noexcept;

private:
    friend const NativeApiTables& BuildNativeApiHelp(NativeApiTableSet&, std::span<const BindingFunctionRecord* const>,
                                                     std::span<const BindingTypeRecord* const>,
                                                     std::span<const BindingEventRecord* const>);

    NativeApiTables tables_{};
    std::vector<NativeFunctionInfo> functions_;
    std::vector<NativeArgumentInfo> arguments_;
    std::vector<NativeTypeInfo> types_;
    std::vector<NativeFieldInfo> fields_;
    std::vector<NativeEnumValueInfo> enumValues_;
    std::vector<NativeEventInfo> events_;
    std::vector<const char*> tags_;  // the tag pointer arrays of every entry, back to back
};

// Builds the function, type and event arrays, each in the order of its list (null entries are
// skipped), into `tables`, replacing what it held, and returns its tables. Every element links to
// the next (the last to null). A function's arguments follow its parameters; a type with fields
// lists them in registration order, any other type its enumerators in name order. Sizes and
// offsets are those of the native records. Throws std::bad_alloc when memory runs out, `tables`
// keeping its earlier build.
const NativeApiTables& BuildNativeApiHelp(NativeApiTableSet& tables,
                                          std::span<const BindingFunctionRecord* const> functions,
                                          std::span<const BindingTypeRecord* const> types,
                                          std::span<const BindingEventRecord* const> events);
// The same over the registry's own snapshots.
const NativeApiTables& BuildNativeApiHelp(NativeApiTableSet& tables, const BindingTypeRegistry& registry);

}  // namespace Vorn

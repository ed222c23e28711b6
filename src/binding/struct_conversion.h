// The walkers that convert a whole registered struct: a structure value into the native record
// (field by field, by byte offset, each through its field's converter) and a native record into a
// structure value.
#pragma once

#include <cstdint>

namespace Vorn {

class BindingProperty;
class BindingResult;
class BindingTypeRegistry;
struct BindingTypeRecord;

// An empty input fails as a missing value; otherwise PropertyToStructFields.
void PropertyToStruct(BindingResult& status, void* target, const BindingProperty& input, const char* name,
                      const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry, uintptr_t context);

// Reads the members of a structure into the native record at `target`, in the type's field order.
// A missing or empty member leaves the native member as it was (unless the field is required);
// members that match no field are ignored. Stops at the first failure; members converted before
// it keep their new values. `context` is passed on to every field converter.
void PropertyToStructFields(BindingResult& status, void* target, const BindingProperty& input, const char* name,
                            const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry,
                            uintptr_t context);

// The native record at `native` as a structure value in `out` (cleared first), or the failure of
// the first member that does not convert.
void NativeStructToProperty(BindingResult& out, const void* native, const BindingTypeRecord* typeRecord,
                            const BindingTypeRegistry* registry);

// NativeStructToProperty written straight into `target`, a value inside `status`'s tree (or its
// root), so nested records are built in place. On failure `status` holds the message and no
// longer holds `target`.
void WriteNativeStruct(BindingResult& status, BindingProperty& target, const void* native,
                       const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry);

// Whether a converted value counts as zero for fields that leave zero values out: an empty value,
// bool false, a number 0, an enum value 0, or a text, blob, collection or structure of size 0.
bool IsZeroPropertyValue(const BindingProperty& value) noexcept;

}  // namespace Vorn

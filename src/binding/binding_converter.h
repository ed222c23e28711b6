// The converter of one registered struct member between its native form and a dynamic value.
// `BindingConverter<>` is the abstract base that a field record owns; `BindingConverter<T>`, one
// class per member type, derives from it. Converters keep no state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/host_records.h"

namespace Vorn {

class BindingProperty;
class NativeBlock;
class BindingResult;
class BindingTypeRegistry;
struct BindingTypeRecord;

// The per-type converters are specialisations (or a definition) of this template; a later
// declaration must not repeat the default argument.
template <typename T = void>
class BindingConverter;

template <>
class BindingConverter<void> {
public:
    BindingConverter() = default;
    BindingConverter(const BindingConverter&) = delete;
    BindingConverter& operator=(const BindingConverter&) = delete;

    // Reads `input` into the native member at `target`. `status` carries success in and the
    // failure out; `name` names the member in messages; `typeRecord` is the record of the field's
    // type (the struct or enum, or a vector's element type), null for scalars; `context` is passed
    // on unchanged by nested conversions.
    virtual void FromProperty(BindingResult& status, void* target, const BindingProperty& input, const char* name,
                              const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry,
                              uintptr_t context) const = 0;

    // Writes the native member at `value` into `out` (the value, or the failure).
    virtual void ToProperty(BindingResult& out, const void* value, const BindingTypeRecord* typeRecord,
                            const BindingTypeRegistry* registry) const = 0;

    virtual ~BindingConverter() = default;

    // Writes the native member at `value` straight into `target`, a value inside `status`'s tree
    // (or its root), so nested members are built in place instead of being copied up level by
    // level. A failure goes to `status`, whose tree then no longer holds `target`. The default goes
    // through ToProperty and moves the result in.
    virtual void WriteProperty(BindingResult& status, BindingProperty& target, const void* value,
                               const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry) const;

    // The native member at `value` in a reply's form, without the dynamic value in between
    // (binding/native_member_writing.h): the bytes it takes in a block (a failure goes to
    // `status`), its writing into a zeroed `out` from that block, and whether its value counts as
    // zero. The defaults go through ToProperty.
    virtual size_t NativeSize(BindingResult& status, const void* value, const BindingTypeRecord* typeRecord,
                              const BindingTypeRegistry* registry) const;
    virtual bool WriteNative(NativeValue* out, const void* value, const BindingTypeRecord* typeRecord,
                             const BindingTypeRegistry* registry, NativeBlock& block) const;
    virtual bool IsZeroNative(const void* value, const BindingTypeRecord* typeRecord,
                              const BindingTypeRegistry* registry) const;
};

}  // namespace Vorn

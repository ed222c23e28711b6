// `BindingConverter<T>`: the stateless converter of one member type, as a field record owns it,
// and the typed entry points that convert a whole native value of type T with T's own rule.
//
// Member types: bool, int32_t, uint32_t, int64_t, uint64_t, float, std::string, BindingProperty,
// registered enums and structs, and std::vector of any of these.
#pragma once

#include <cstdint>

#include "binding/binding_converter.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/member_conversion.h"
#include "binding/native_member_writing.h"
#include "binding/vector_conversion.h"

namespace Vorn {

template <typename T>
class BindingConverter final : public BindingConverter<void> {
public:
    void FromProperty(BindingResult& status, void* target, const BindingProperty& input, const char* name,
                      const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry,
                      uintptr_t context) const override
    {
        MemberConversion<T>::Read(status, *static_cast<T*>(target), input, name, typeRecord, registry, context);
    }

    void ToProperty(BindingResult& out, const void* value, const BindingTypeRecord* typeRecord,
                    const BindingTypeRegistry* registry) const override
    {
        out.Clear();
        MemberConversion<T>::Write(out, out.GetValue(), *static_cast<const T*>(value), typeRecord, registry);
    }

    void WriteProperty(BindingResult& status, BindingProperty& target, const void* value,
                       const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry) const override
    {
        if (status.IsOk()) {
            MemberConversion<T>::Write(status, target, *static_cast<const T*>(value), typeRecord, registry);
        }
    }

    size_t NativeSize(BindingResult& status, const void* value, const BindingTypeRecord* typeRecord,
                      const BindingTypeRegistry* registry) const override
    {
        return NativeMemberWriting<T>::Size(status, *static_cast<const T*>(value), typeRecord, registry);
    }

    bool WriteNative(NativeValue* out, const void* value, const BindingTypeRecord* typeRecord,
                     const BindingTypeRegistry* registry, NativeBlock& block) const override
    {
        return NativeMemberWriting<T>::Write(out, *static_cast<const T*>(value), typeRecord, registry, block);
    }

    bool IsZeroNative(const void* value, const BindingTypeRecord* typeRecord,
                      const BindingTypeRegistry* registry) const override
    {
        return IsZeroNativeMember(*static_cast<const T*>(value), typeRecord, registry);
    }
};

// The native value as a dynamic value in `out` (cleared first), with the record of T (or of its
// elements) looked up in `registry`: a struct becomes a structure, a vector a collection, an enum
// an enum value.
template <typename T>
void ToBindingProperty(BindingResult& out, const T& value, const BindingTypeRegistry* registry)
{
    out.Clear();
    MemberConversion<T>::Write(out, out.GetValue(), value, MemberConversion<T>::FindRecord(registry), registry);
}

// The dynamic value into the native `target`, under the field name `name` ("<value>",
// "<result>"), with the record of T (or of its elements) looked up in `registry`. A struct's
// members that the input lacks keep their values in `target`.
template <typename T>
void FromBindingProperty(BindingResult& status, T& target, const BindingProperty& input, const char* name,
                         const BindingTypeRegistry* registry, uintptr_t context = 0)
{
    MemberConversion<T>::Read(status, target, input, name, MemberConversion<T>::FindRecord(registry), registry,
                              context);
}

}  // namespace Vorn

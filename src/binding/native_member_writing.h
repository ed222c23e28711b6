// How each member type is written straight into a reply's block, giving the tree that writing it
// as a dynamic value (MemberConversion<T>::Write) and that value with ValueToNativeBlock gives,
// without building the dynamic value. `NativeMemberWriting<T>` has, for every member type:
//   Size(status, value, record, registry)   the bytes the value takes in the block; a failure
//                                           (a struct without a record) goes to `status`;
//   Write(out, value, record, registry, block)
//                                           the value into a zeroed `out`; false only when the
//                                           block runs short of what Size measured;
//   IsZero(value)                           whether its dynamic value is zero for fields that
//                                           leave zero values out (IsZeroPropertyValue); a
//                                           struct's takes its record and the registry too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_registry.h"
#include "binding/member_conversion.h"
#include "binding/native_block.h"
#include "binding/native_struct_writing.h"
#include "binding/static_type_info.h"
#include "binding/struct_conversion.h"

namespace Vorn {

template <typename T>
struct NativeMemberWriting;

// Numbers and flags take no bytes of the block.
template <typename T, void (*Set)(NativeValue*, T) noexcept>
struct ScalarNativeWriting {
    template <typename V>
    static size_t Size(BindingResult&, V, const BindingTypeRecord*, const BindingTypeRegistry*) noexcept
    {
        return 0;
    }
    template <typename V>
    static bool Write(NativeValue* out, V value, const BindingTypeRecord*, const BindingTypeRegistry*, NativeBlock&)
    {
        Set(out, static_cast<T>(value));
        return true;
    }
    template <typename V>
    static bool IsZero(V value) noexcept
    {
        return value == 0;
    }
};

inline void SetNativeFlag(NativeValue* out, bool flag) noexcept
{
    NativeValues::SetBool(out, flag ? 1 : 0);
}

template <>
struct NativeMemberWriting<bool> : ScalarNativeWriting<bool, &SetNativeFlag> {
};
template <>
struct NativeMemberWriting<int32_t> : ScalarNativeWriting<int64_t, &NativeValues::SetInt64> {
};
template <>
struct NativeMemberWriting<int64_t> : ScalarNativeWriting<int64_t, &NativeValues::SetInt64> {
};
template <>
struct NativeMemberWriting<uint32_t> : ScalarNativeWriting<uint64_t, &NativeValues::SetUint64> {
};
template <>
struct NativeMemberWriting<uint64_t> : ScalarNativeWriting<uint64_t, &NativeValues::SetUint64> {
};
// Widened to double as the dynamic value holds it.
template <>
struct NativeMemberWriting<float> : ScalarNativeWriting<double, &NativeValues::SetDouble> {
};

// A dynamic value's text ends at the first NUL, so the member's does too.
template <>
struct NativeMemberWriting<std::string> {
    static std::string_view Text(const std::string& value) noexcept
    {
        return std::string_view(value).substr(0, value.find('\0'));
    }
    static size_t Size(BindingResult&, const std::string& value, const BindingTypeRecord*,
                       const BindingTypeRegistry*) noexcept
    {
        return NativeBlock::TextBytes(Text(value).size());
    }
    static bool Write(NativeValue* out, const std::string& value, const BindingTypeRecord*, const BindingTypeRegistry*,
                      NativeBlock& block)
    {
        return WriteNativeText(out, Text(value), block);
    }
    static bool IsZero(const std::string& value) noexcept { return Text(value).empty(); }
};

template <>
struct NativeMemberWriting<BindingProperty> {
    static size_t Size(BindingResult&, const BindingProperty& value, const BindingTypeRecord*,
                       const BindingTypeRegistry* registry)
    {
        return MeasureNativeBlock(value, registry);
    }
    static bool Write(NativeValue* out, const BindingProperty& value, const BindingTypeRecord*,
                      const BindingTypeRegistry* registry, NativeBlock& block)
    {
        return WriteNativeBlock(out, value, registry, block);
    }
    static bool IsZero(const BindingProperty& value) noexcept { return IsZeroPropertyValue(value); }
};

// By enumerator name when the registry names the value in the enum's own type, else as a number.
template <BindingEnumMember E>
struct NativeMemberWriting<E> {
    static const char* Name(E value, const BindingTypeRegistry* registry)
    {
        return registry != nullptr ? registry->GetEnumValueName(StaticTypeId<E>().GetId(), static_cast<int32_t>(value))
                                   : nullptr;
    }
    static size_t Size(BindingResult&, E value, const BindingTypeRecord*, const BindingTypeRegistry* registry)
    {
        const char* name = Name(value, registry);
        return name != nullptr ? NativeBlock::TextBytes(std::strlen(name)) : 0;
    }
    static bool Write(NativeValue* out, E value, const BindingTypeRecord*, const BindingTypeRegistry* registry,
                      NativeBlock& block)
    {
        if (const char* name = Name(value, registry)) {
            return WriteNativeText(out, name, block);
        }
        NativeValues::SetInt64(out, static_cast<int32_t>(value));
        return true;
    }
    static bool IsZero(E value) noexcept { return static_cast<int32_t>(value) == 0; }
};

template <BindingStructMember S>
struct NativeMemberWriting<S> {
    static size_t Size(BindingResult& status, const S& value, const BindingTypeRecord* record,
                       const BindingTypeRegistry* registry)
    {
        return NativeStructBlockSize(status, &value, record, registry);
    }
    static bool Write(NativeValue* out, const S& value, const BindingTypeRecord* record,
                      const BindingTypeRegistry* registry, NativeBlock& block)
    {
        return WriteNativeStructBlock(out, &value, record, registry, block);
    }
    static bool IsZero(const S& value, const BindingTypeRecord* record, const BindingTypeRegistry* registry)
    {
        return CountNativeStructMembers(&value, record, registry) == 0;
    }
};

template <typename T>
struct NativeMemberWriting<std::vector<T>> {
    static size_t Size(BindingResult& status, const std::vector<T>& value, const BindingTypeRecord* elementRecord,
                       const BindingTypeRegistry* registry)
    {
        size_t total = NativeBlock::Rounded(sizeof(NativeValue) * value.size());
        for (const T& element : value) {
            total += NativeMemberWriting<T>::Size(status, element, elementRecord, registry);
            if (!status.IsOk()) {
                return 0;
            }
        }
        return total;
    }
    static bool Write(NativeValue* out, const std::vector<T>& value, const BindingTypeRecord* elementRecord,
                      const BindingTypeRegistry* registry, NativeBlock& block)
    {
        if (value.size() > UINT32_MAX) {
            return false;
        }
        const auto count = static_cast<uint32_t>(value.size());
        auto* array = TakeNativeArray<NativeValue>(count, block);
        if (array == nullptr && count != 0) {
            return false;
        }
        NativeValues::SetCollection(out, array, count);
        for (uint32_t index = 0; index < count; ++index) {
            if (!NativeMemberWriting<T>::Write(&array[index], value[index], elementRecord, registry, block)) {
                return false;
            }
        }
        return true;
    }
    static bool IsZero(const std::vector<T>& value) noexcept { return value.empty(); }
};

// Whether the member counts as zero; only a struct needs its record to tell.
template <typename T>
bool IsZeroNativeMember(const T& value, const BindingTypeRecord* record, const BindingTypeRegistry* registry)
{
    if constexpr (BindingStructMember<T>) {
        return NativeMemberWriting<T>::IsZero(value, record, registry);
    } else {
        (void)record;
        (void)registry;
        return NativeMemberWriting<T>::IsZero(value);
    }
}

}  // namespace Vorn

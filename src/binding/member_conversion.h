// The conversion rule of each member type, between a native member and a dynamic value:
// `MemberConversion<T>` gives the type reference a field of type T records, reads a value into
// the member (Read) and writes the member into a value in place (Write). The per-type converters
// and the vector rule are built on it. Vectors are in binding/vector_conversion.h.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_ref.h"
#include "binding/binding_type_registry.h"
#include "binding/property_conversions.h"
#include "binding/static_type_info.h"
#include "binding/struct_conversion.h"

namespace Vorn {

template <typename T>
struct IsStdVector : std::false_type {
};
template <typename T, typename Allocator>
struct IsStdVector<std::vector<T, Allocator>> : std::true_type {
};

// A registered enum member: stored as its 32-bit value.
template <typename T>
concept BindingEnumMember = std::is_enum_v<T>;

// A registered struct member: any other class that is not one of the library's own member kinds.
template <typename T>
concept BindingStructMember = std::is_class_v<T> && !IsStdVector<T>::value && !std::is_same_v<T, std::string> &&
                              !std::is_same_v<T, BindingProperty>;

// Defined for every member type a field may have; other types do not compile.
//
// Every rule has:
//   kCode, kElementCode            the codes of the type reference;
//   FindRecord(registry)           the record the reference carries (the enum or struct, or a
//                                  vector's element type), or null;
//   Read(status, target, input, name, record, registry, context)
//                                  the input into the member; nothing when the status has failed;
//   Write(status, target, value, record, registry)
//                                  the member into `target`, a value inside status's tree.
template <typename T>
struct MemberConversion;

// What every rule without a record shares.
template <BindingTypeCode Code>
struct ScalarMemberConversion {
    static constexpr BindingTypeCode kCode = Code;
    static constexpr BindingTypeCode kElementCode = BindingTypeCode::None;
    static const BindingTypeRecord* FindRecord(const BindingTypeRegistry*) noexcept { return nullptr; }
};

template <>
struct MemberConversion<bool> : ScalarMemberConversion<BindingTypeCode::Bool> {
    static void Read(BindingResult& status, bool& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            target = PropertyToBool(status, input, name);
        }
    }
    static void Write(BindingResult&, BindingProperty& target, bool value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetBool(value);
    }
};

template <>
struct MemberConversion<int32_t> : ScalarMemberConversion<BindingTypeCode::Int32> {
    static void Read(BindingResult& status, int32_t& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            target = static_cast<int32_t>(PropertyToSigned(status, input, name, std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max(), "int32"));
        }
    }
    static void Write(BindingResult&, BindingProperty& target, int32_t value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetSigned(value);
    }
};

template <>
struct MemberConversion<uint32_t> : ScalarMemberConversion<BindingTypeCode::UInt32> {
    static void Read(BindingResult& status, uint32_t& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            target = static_cast<uint32_t>(
                PropertyToUnsigned(status, input, name, std::numeric_limits<uint32_t>::max(), "uint32"));
        }
    }
    static void Write(BindingResult&, BindingProperty& target, uint32_t value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetUnsigned(value);
    }
};

template <>
struct MemberConversion<int64_t> : ScalarMemberConversion<BindingTypeCode::Int64> {
    static void Read(BindingResult& status, int64_t& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            target = PropertyToSigned(status, input, name, std::numeric_limits<int64_t>::min(),
                                      std::numeric_limits<int64_t>::max(), "int64");
        }
    }
    static void Write(BindingResult&, BindingProperty& target, int64_t value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetSigned(value);
    }
};

template <>
struct MemberConversion<uint64_t> : ScalarMemberConversion<BindingTypeCode::UInt64> {
    static void Read(BindingResult& status, uint64_t& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            target = PropertyToUnsigned(status, input, name, std::numeric_limits<uint64_t>::max(), "uint64");
        }
    }
    static void Write(BindingResult&, BindingProperty& target, uint64_t value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetUnsigned(value);
    }
};

template <>
struct MemberConversion<float> : ScalarMemberConversion<BindingTypeCode::Float> {
    static void Read(BindingResult& status, float& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            // In range of float by the bounds, so the narrowing is defined.
            target = static_cast<float>(PropertyToFloat(status, input, name, -FLT_MAX, FLT_MAX, "float"));
        }
    }
    static void Write(BindingResult&, BindingProperty& target, float value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetDouble(value);
    }
};

template <>
struct MemberConversion<std::string> : ScalarMemberConversion<BindingTypeCode::String> {
    static void Read(BindingResult& status, std::string& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord*, const BindingTypeRegistry* registry, uintptr_t)
    {
        if (status.IsOk()) {
            // One copy, from the value's text into the member; empty on failure.
            target.assign(PropertyToStringView(status, input, name, registry));
        }
    }
    static void Write(BindingResult&, BindingProperty& target, const std::string& value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetString(value);
    }
};

// Any value, empty included, copied both ways.
template <>
struct MemberConversion<BindingProperty> : ScalarMemberConversion<BindingTypeCode::Object> {
    static void Read(BindingResult& status, BindingProperty& target, const BindingProperty& input, const char*,
                     const BindingTypeRecord*, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            target = input;
        }
    }
    static void Write(BindingResult&, BindingProperty& target, const BindingProperty& value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target = value;
    }
};

template <BindingEnumMember E>
struct MemberConversion<E> {
    static_assert(sizeof(E) == sizeof(int32_t), "an enum member is stored as a 32-bit value");

    static constexpr BindingTypeCode kCode = BindingTypeCode::Enum;
    static constexpr BindingTypeCode kElementCode = BindingTypeCode::None;
    static const BindingTypeRecord* FindRecord(const BindingTypeRegistry* registry)
    {
        return GetTypeRecord(StaticTypeId<E>(), registry);
    }

    static void Read(BindingResult& status, E& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord* record, const BindingTypeRegistry*, uintptr_t)
    {
        if (status.IsOk()) {
            target = static_cast<E>(PropertyToEnum(status, input, name, record));
        }
    }
    static void Write(BindingResult&, BindingProperty& target, E value, const BindingTypeRecord*,
                      const BindingTypeRegistry*)
    {
        target.SetEnum(static_cast<int32_t>(value), &StaticTypeId<E>());
    }
};

// Every struct member converts the same way, driven by the field's type record.
template <BindingStructMember S>
struct MemberConversion<S> {
    static constexpr BindingTypeCode kCode = BindingTypeCode::Struct;
    static constexpr BindingTypeCode kElementCode = BindingTypeCode::None;
    static const BindingTypeRecord* FindRecord(const BindingTypeRegistry* registry)
    {
        return GetTypeRecord(StaticTypeId<S>(), registry);
    }

    static void Read(BindingResult& status, S& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord* record, const BindingTypeRegistry* registry, uintptr_t context)
    {
        PropertyToStruct(status, &target, input, name, record, registry, context);
    }
    static void Write(BindingResult& status, BindingProperty& target, const S& value, const BindingTypeRecord* record,
                      const BindingTypeRegistry* registry)
    {
        WriteNativeStruct(status, target, &value, record, registry);
    }
};

// The reference a field of type T records, with the record found in the registry now.
template <typename T>
BindingTypeRef MakeMemberTypeRef(const BindingTypeRegistry* registry)
{
    return {MemberConversion<T>::kCode, MemberConversion<T>::kElementCode, MemberConversion<T>::FindRecord(registry)};
}

}  // namespace Vorn

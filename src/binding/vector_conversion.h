// The vector rule: a collection value into a std::vector member element by element, and a vector
// into a collection, each element by the rule of its own type (binding/member_conversion.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/member_conversion.h"
#include "binding/static_type_info.h"

namespace Vorn {

// Fails `status` with the not-a-collection message for the field `name`.
void FailNotCollection(BindingResult& status, const char* name);

// Clears `target`, then reads every element of the collection `input` into its slot with the
// same field name; empty elements keep their default. Anything but a collection (an empty value
// included) fails. Stops at the first failure, the vector keeping its full size. `elementRecord`
// is the element type's record (the struct or enum), null for the other kinds.
template <typename T>
void AssignVectorFromProperty(BindingResult& status, std::vector<T>& target, const BindingProperty& input,
                              const char* name, const BindingTypeRecord* elementRecord,
                              const BindingTypeRegistry* registry, uintptr_t context = 0)
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no member rule");
    if (!status.IsOk()) {
        return;
    }
    target.clear();
    if (input.GetKind() != BindingPropertyKind::Collection) {
        FailNotCollection(status, name);
        return;
    }
    const std::span<const BindingProperty> elements = input.Elements();
    target.resize(elements.size());
    for (size_t index = 0; index < elements.size(); ++index) {
        const BindingProperty& element = elements[index];
        if (element.IsEmpty()) {
            continue;
        }
        MemberConversion<T>::Read(status, target[index], element, name, elementRecord, registry, context);
        if (!status.IsOk()) {
            return;
        }
    }
}

// Writes `source` as a collection straight into `target`, a value inside `status`'s tree (or its
// root). The first element that fails fails `status` with its message, which then no longer holds
// `target`.
template <typename T>
void WriteNativeVector(BindingResult& status, BindingProperty& target, const std::vector<T>& source,
                       const BindingTypeRecord* elementRecord, const BindingTypeRegistry* registry)
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no member rule");
    if (!status.IsOk()) {
        return;
    }
    target.Reset();
    target.SetCollection();
    target.Reserve(source.size());
    for (const T& element : source) {
        MemberConversion<T>::Write(status, target.Append(), element, elementRecord, registry);
        if (!status.IsOk()) {
            return;
        }
    }
}

// The vector as a collection value in `out` (cleared first), or the first failing element's
// failure.
template <typename T>
void NativeVectorToProperty(BindingResult& out, const std::vector<T>& source, const BindingTypeRecord* elementRecord,
                            const BindingTypeRegistry* registry)
{
    out.Clear();
    WriteNativeVector(out, out.GetValue(), source, elementRecord, registry);
}

template <typename T>
struct MemberConversion<std::vector<T>> {
    static_assert(!IsStdVector<T>::value, "a vector member holds no vectors");

    static constexpr BindingTypeCode kCode = BindingTypeCode::Vector;
    static constexpr BindingTypeCode kElementCode = MemberConversion<T>::kCode;
    static const BindingTypeRecord* FindRecord(const BindingTypeRegistry* registry)
    {
        return MemberConversion<T>::FindRecord(registry);
    }

    static void Read(BindingResult& status, std::vector<T>& target, const BindingProperty& input, const char* name,
                     const BindingTypeRecord* elementRecord, const BindingTypeRegistry* registry, uintptr_t context)
    {
        AssignVectorFromProperty(status, target, input, name, elementRecord, registry, context);
    }
    static void Write(BindingResult& status, BindingProperty& target, const std::vector<T>& value,
                      const BindingTypeRecord* elementRecord, const BindingTypeRegistry* registry)
    {
        WriteNativeVector(status, target, value, elementRecord, registry);
    }
};

}  // namespace Vorn

// The vectors of library types that are members, arguments or results.
VORN_STATIC_TYPE(VectorString, std::vector<std::string>);
VORN_STATIC_TYPE(VectorUInt64, std::vector<uint64_t>);
VORN_STATIC_TYPE(VectorBindingProperty, std::vector<Vorn::BindingProperty>);

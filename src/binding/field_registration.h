// `BindingTypeBuilder::Field<T>`: registers one member of a struct type with its type reference,
// identity and a new converter. Registration code includes this header to call it.
#pragma once

#include <cstdint>
#include <memory>

#include "binding/binding_converters.h"
#include "binding/binding_type_builder.h"
#include "binding/binding_type_registry.h"
#include "binding/static_type_info.h"

namespace Vorn {

// The record of a struct or enum member (or of a vector's elements) is looked up now, so that type
// must be registered first; otherwise the reference keeps its codes with a null record and the
// member fails to convert with the unregistered-type messages. An inert builder does nothing.
template <typename T>
BindingTypeBuilder& BindingTypeBuilder::Field(const char* name, uint32_t offset, const char* description,
                                              uint32_t flags, const BindingTypeRef* overrideType)
{
    if (IsInert()) {
        return *this;
    }
    return AddField(name != nullptr ? name : "", description != nullptr ? description : "", offset,
                    StaticTypeId<T>(), MakeMemberTypeRef<T>(registry_), overrideType, flags,
                    std::make_unique<BindingConverter<T>>(), false);
}

}  // namespace Vorn

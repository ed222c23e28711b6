#include "binding/binding_converter.h"

#include <utility>

#include "binding/binding_result.h"
#include "binding/native_block.h"
#include "binding/struct_conversion.h"

namespace Vorn {

void BindingConverter<void>::WriteProperty(BindingResult& status, BindingProperty& target, const void* value,
                                           const BindingTypeRecord* typeRecord,
                                           const BindingTypeRegistry* registry) const
{
    // Kept apart from status because ToProperty may clear its result, and status's tree may hold
    // the target.
    BindingResult converted;
    ToProperty(converted, value, typeRecord, registry);
    if (!converted.IsOk()) {
        status.SetError(converted.GetError());
        return;
    }
    target = std::move(converted.GetValue());
}

size_t BindingConverter<void>::NativeSize(BindingResult& status, const void* value, const BindingTypeRecord* typeRecord,
                                          const BindingTypeRegistry* registry) const
{
    BindingResult converted;
    ToProperty(converted, value, typeRecord, registry);
    if (!converted.IsOk()) {
        status.SetError(converted.GetError());
        return 0;
    }
    return MeasureNativeBlock(converted.GetValue(), registry);
}

bool BindingConverter<void>::WriteNative(NativeValue* out, const void* value, const BindingTypeRecord* typeRecord,
                                         const BindingTypeRegistry* registry, NativeBlock& block) const
{
    BindingResult converted;
    ToProperty(converted, value, typeRecord, registry);
    return converted.IsOk() && WriteNativeBlock(out, converted.GetValue(), registry, block);
}

bool BindingConverter<void>::IsZeroNative(const void* value, const BindingTypeRecord* typeRecord,
                                          const BindingTypeRegistry* registry) const
{
    BindingResult converted;
    ToProperty(converted, value, typeRecord, registry);
    return IsZeroPropertyValue(converted.GetValue());
}

}  // namespace Vorn

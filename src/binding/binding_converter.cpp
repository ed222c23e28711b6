/*
 * Supplies the fallback for writing a member in place: convert into a separate result, then move
 * the value into the target.
 */
#include "binding/binding_converter.h"

#include <utility>

#include "binding/binding_result.h"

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

}  // namespace Vorn

// The type of a registered member, parameter or result: a kind code, the element's code for a
// vector or map, and the type record for an enum or struct (or a vector of them).
#pragma once

#include "binding/binding_type_code.h"

namespace Vorn {

struct BindingTypeRecord;

struct BindingTypeRef {
    BindingTypeCode code = BindingTypeCode::None;
    BindingTypeCode elementCode = BindingTypeCode::None;
    const BindingTypeRecord* record = nullptr;

    // An unset reference has code 0.
    constexpr bool IsSet() const noexcept { return code != BindingTypeCode::None; }

    friend constexpr bool operator==(const BindingTypeRef&, const BindingTypeRef&) = default;
};

}  // namespace Vorn

// The API description as native records: one function, struct type, enum type or event of the
// registry described by its help record, and the type identifier of a member, parameter or result.
#pragma once

#include "binding/binding_type_ref.h"
#include "binding/help_types.h"

namespace Vorn {

struct BindingEventRecord;
struct BindingFunctionRecord;
struct BindingTypeRecord;

// {"vector" or "map", the element's type name} for a vector or map; the record's name for an enum
// or struct ("enum" or "struct" without a record); the code's name for any other code ("" for an
// unset or unknown code). The element type is empty except for a vector or map.
BindingFullTypeIdentifier BuildTypeIdentifier(const BindingTypeRef& type);

// Parameters in position order with the types of the handler's signature; `async` names the
// return type's record for an asynchronous function ("" without a record).
BindingFullFunctionHelp BuildFunctionHelp(const BindingFunctionRecord& record);
// Fields in registration order; no values.
BindingFullTypeHelp BuildStructTypeHelp(const BindingTypeRecord& record);
// Values in name order; no fields.
BindingFullTypeHelp BuildEnumTypeHelp(const BindingTypeRecord& record);
// The payload as an enum or struct reference ("struct" when the event has no payload record).
BindingFullEventHelp BuildEventHelp(const BindingEventRecord& record);

}  // namespace Vorn

// The walker that writes a registered struct straight into a reply's block, field by field through
// each field's converter: the structure WriteNativeStruct would build, in the host's form.
#pragma once

#include <cstddef>

#include "records/host_records.h"

namespace Vorn {

class BindingResult;
class BindingTypeRegistry;
class NativeBlock;
struct BindingTypeRecord;

// The members the structure of the record at `native` holds: in key order, of the fields of one
// name the last one with a converter whose value is not a zero left out.
size_t CountNativeStructMembers(const void* native, const BindingTypeRecord* typeRecord,
                                const BindingTypeRegistry* registry);

// The bytes the structure takes in a block. Every field is measured in key order, as
// WriteNativeStruct converts them, and the first failure goes to `status` (a struct without a
// record fails as an unregistered structure).
size_t NativeStructBlockSize(BindingResult& status, const void* native, const BindingTypeRecord* typeRecord,
                             const BindingTypeRegistry* registry);

// The structure into a zeroed `out`; false when the block runs short or there is no record.
bool WriteNativeStructBlock(NativeValue* out, const void* native, const BindingTypeRecord* typeRecord,
                            const BindingTypeRegistry* registry, NativeBlock& block);

}  // namespace Vorn

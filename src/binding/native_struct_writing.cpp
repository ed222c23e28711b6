#include "binding/native_struct_writing.h"

#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/conversion_messages.h"
#include "binding/native_block.h"

namespace Vorn {

namespace {

bool IsHeld(const BindingFieldRecord& field, const char* base, const BindingTypeRegistry* registry)
{
    return field.converter != nullptr &&
           ((field.flags & kBindingFieldOmitZero) == 0 ||
            !field.converter->IsZeroNative(base + field.offset, field.type.record, registry));
}

// Calls visit(field) for each member the structure holds, in key order; stops when it says false.
template <class Visit>
bool ForEachMember(const BindingTypeRecord& record, const char* base, const BindingTypeRegistry* registry,
                   Visit&& visit)
{
    size_t begin = 0;
    for (const uint32_t end : record.keyRunEnds) {
        const BindingFieldRecord* held = nullptr;
        for (size_t index = begin; index < end; ++index) {
            const BindingFieldRecord& field = record.fields[record.keyOrder[index]];
            if (IsHeld(field, base, registry)) {
                held = &field;
            }
        }
        if (held != nullptr && !visit(*held)) {
            return false;
        }
        begin = end;
    }
    return true;
}

}  // namespace

size_t CountNativeStructMembers(const void* native, const BindingTypeRecord* typeRecord,
                                const BindingTypeRegistry* registry)
{
    if (typeRecord == nullptr) {
        return 0;
    }
    size_t count = 0;
    ForEachMember(*typeRecord, static_cast<const char*>(native), registry, [&count](const BindingFieldRecord&) {
        ++count;
        return true;
    });
    return count;
}

size_t NativeStructBlockSize(BindingResult& status, const void* native, const BindingTypeRecord* typeRecord,
                             const BindingTypeRegistry* registry)
{
    if (!status.IsOk()) {
        return 0;
    }
    if (typeRecord == nullptr) {
        status.SetError(ConversionMessages::kNativeStructUnregistered);
        return 0;
    }
    const char* const base = static_cast<const char*>(native);
    size_t total = 0;
    size_t count = 0;
    size_t begin = 0;
    for (const uint32_t end : typeRecord->keyRunEnds) {
        size_t heldBytes = 0;
        bool held = false;
        for (size_t index = begin; index < end; ++index) {
            const BindingFieldRecord& field = typeRecord->fields[typeRecord->keyOrder[index]];
            if (field.converter == nullptr) {
                continue;
            }
            const size_t bytes = field.converter->NativeSize(status, base + field.offset, field.type.record, registry);
            if (!status.IsOk()) {
                return 0;
            }
            if (IsHeld(field, base, registry)) {
                heldBytes = NativeBlock::TextBytes(field.keyLength) + bytes;
                held = true;
            }
        }
        if (held) {
            total += heldBytes;
            ++count;
        }
        begin = end;
    }
    return total + NativeBlock::Rounded(sizeof(NativeField) * count);
}

bool WriteNativeStructBlock(NativeValue* out, const void* native, const BindingTypeRecord* typeRecord,
                            const BindingTypeRegistry* registry, NativeBlock& block)
{
    if (typeRecord == nullptr) {
        return false;
    }
    const size_t count = CountNativeStructMembers(native, typeRecord, registry);
    auto* fields = TakeNativeArray<NativeField>(count, block);
    if (fields == nullptr && count != 0) {
        return false;
    }
    NativeValues::SetStructure(out, fields, static_cast<uint32_t>(count));
    const char* const base = static_cast<const char*>(native);
    NativeField* next = fields;
    return ForEachMember(*typeRecord, base, registry, [&](const BindingFieldRecord& field) {
        char* name = CopyNativeText(field.GetKey().GetText(), block);
        if (name == nullptr) {
            return false;
        }
        next->name.Set(name);
        next->nameOwned = 1;
        NativeField& written = *next++;
        return field.converter->WriteNative(&written.value, base + field.offset, field.type.record, registry, block);
    });
}

}  // namespace Vorn

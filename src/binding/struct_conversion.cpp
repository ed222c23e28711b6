/*
 * Converts between native records and structure values by following a type record's field list,
 * with each field's converter doing the work at the field's byte offset. Both directions share a
 * status: an error already in it makes the walkers return at once, and a converter's failure ends
 * the loop. Nested records can be handled by the converters, which receive the field's own type
 * record and the registry.
 */
#include "binding/struct_conversion.h"

#include <utility>

#include "binding/binding_key.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/conversion_messages.h"
#include "core/format.h"

namespace Vorn {

namespace {

using namespace ConversionMessages;

// Kept out of line and marked cold so that message formatting does not weigh on the successful
// path.
template <typename... Args>
[[gnu::noinline, gnu::cold]] void Fail(BindingResult& status, const char* pattern, const Args&... args)
{
    status.SetError(Format(pattern, args...));
}

inline const char* OrEmpty(const char* text) noexcept
{
    return text != nullptr ? text : "";
}

}  // namespace

void PropertyToStruct(BindingResult& status, void* target, const BindingProperty& input, const char* name,
                      const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry, uintptr_t context)
{
    if (!status.IsOk()) {
        return;
    }
    if (input.IsEmpty()) {
        Fail(status, kRequired, OrEmpty(name));
        return;
    }
    PropertyToStructFields(status, target, input, name, typeRecord, registry, context);
}

void PropertyToStructFields(BindingResult& status, void* target, const BindingProperty& input, const char* name,
                            const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry,
                            uintptr_t context)
{
    if (!status.IsOk()) {
        return;
    }
    name = OrEmpty(name);
    // Must come before the kind check, whose message reads the record's name.
    if (typeRecord == nullptr) {
        Fail(status, kStructUnregistered, name);
        return;
    }
    if (input.GetKind() != BindingPropertyKind::Structure) {
        Fail(status, kStructNotStructure, name, typeRecord->name);
        return;
    }
    char* const base = static_cast<char*>(target);
    for (const BindingFieldRecord& field : typeRecord->fields) {
        // A miss yields an empty value, so an absent member and one that is present but empty are
        // treated alike.
        const BindingProperty& member = input.Find(field.GetKey());
        if (member.IsEmpty()) {
            // Checked before the converter, so a required field fails when missing even if it has
            // no converter.
            if ((field.flags & kBindingFieldRequired) != 0) {
                Fail(status, kStructMissingRequired, name, typeRecord->name, field.name);
                return;
            }
            continue;  // the native member keeps its value
        }
        if (field.converter == nullptr) {
            continue;
        }
        // base is a char pointer, so an offset of 16 means 16 bytes. The field's name replaces the
        // struct's, so a nested failure can name the field.
        field.converter->FromProperty(status, base + field.offset, member, field.name.c_str(), field.type.record,
                                      registry, context);
        if (!status.IsOk()) {
            return;
        }
    }
}

void WriteNativeStruct(BindingResult& status, BindingProperty& target, const void* native,
                       const BindingTypeRecord* typeRecord, const BindingTypeRegistry* registry)
{
    if (!status.IsOk()) {
        return;
    }
    if (typeRecord == nullptr) {
        status.SetError(kNativeStructUnregistered);
        return;
    }
    target.Reset();
    target.SetStructure();
    const char* const base = static_cast<const char*>(native);
    // In key order each member goes at the end of the structure.
    for (const uint32_t index : typeRecord->keyOrder) {
        const BindingFieldRecord& field = typeRecord->fields[index];
        if (field.converter == nullptr) {
            continue;
        }
        const void* const member = base + field.offset;
        // A member left out here is not reset when the structure is read back:
        // PropertyToStructFields leaves the native member alone.
        if ((field.flags & kBindingFieldOmitZero) != 0) {
            // The value must be seen before it is known to belong in the structure.
            BindingResult converted;
            field.converter->ToProperty(converted, member, field.type.record, registry);
            if (!converted.IsOk()) {
                status.SetError(converted.GetError());
                return;
            }
            // With two fields of one name, a zero in the later one leaves the earlier one's member
            // standing.
            if (!IsZeroPropertyValue(converted.GetValue())) {
                target[field.GetKey()] = std::move(converted.GetValue());
            }
            continue;
        }
        // A second field of the same name overwrites the first one's member.
        BindingProperty& slot = target[field.GetKey()];
        slot.Reset();
        field.converter->WriteProperty(status, slot, member, field.type.record, registry);
        if (!status.IsOk()) {
            return;  // `target` went with the failed status's value
        }
    }
}

void NativeStructToProperty(BindingResult& out, const void* native, const BindingTypeRecord* typeRecord,
                            const BindingTypeRegistry* registry)
{
    // Without this, an error left from earlier use would make WriteNativeStruct return at its
    // first check.
    out.Clear();
    WriteNativeStruct(out, out.GetValue(), native, typeRecord, registry);
}

bool IsZeroPropertyValue(const BindingProperty& value) noexcept
{
    switch (value.GetKind()) {
    case BindingPropertyKind::Empty:
        return true;
    case BindingPropertyKind::Bool:
        return !value.GetBool();
    case BindingPropertyKind::Signed:
        return value.GetSigned() == 0;
    case BindingPropertyKind::Unsigned:
        return value.GetUnsigned() == 0;
    case BindingPropertyKind::Float:
        // True for -0.0 as well, but not for a NaN.
        return value.GetDouble() == 0.0;
    case BindingPropertyKind::Enum:
        return value.GetEnum().value == 0;
    default:
        // Only the size counts, not the content: a collection of two zeros has size 2 and is not
        // zero.
        return value.Size() == 0;
    }
}

}  // namespace Vorn

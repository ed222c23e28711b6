#include <cstring>
#include <string>

#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "binding/native_block.h"
#include "binding/native_value_conversion.h"
#include "core/memory.h"

namespace Vorn {

namespace {

// The enumerator name a value travels by, or null when it travels as its number.
const char* EnumeratorName(const BindingEnumValue& value, const BindingTypeRegistry* registry)
{
    return registry != nullptr && value.type != nullptr ? registry->GetEnumValueName(value.type->GetId(), value.value)
                                                        : nullptr;
}

// Buffers of their own, each from MemAlloc: the tree is released with FreeNativeValue.
struct SeparateBuffers {
    static void* Take(size_t bytes) noexcept { return MemAlloc(bytes); }
};

// The bytes NativeBlock hands out for the tree, in the order the writer asks for them.
size_t MeasureNative(const BindingProperty& value, const BindingTypeRegistry* registry)
{
    switch (value.GetKind()) {
        case BindingPropertyKind::String:
            return NativeBlock::TextBytes(value.GetString(&SharedEmptyString)->size());
        case BindingPropertyKind::Blob:
            return NativeBlock::Rounded(value.GetBlob().size());
        case BindingPropertyKind::Enum: {
            const char* name = EnumeratorName(value.GetEnum(), registry);
            return name != nullptr ? NativeBlock::TextBytes(std::strlen(name)) : 0;
        }
        case BindingPropertyKind::Collection: {
            const std::span<const BindingProperty> elements = value.Elements();
            size_t total = NativeBlock::Rounded(sizeof(NativeValue) * elements.size());
            for (const BindingProperty& element : elements) {
                total += MeasureNative(element, registry);
            }
            return total;
        }
        case BindingPropertyKind::Structure: {
            size_t total = NativeBlock::Rounded(sizeof(NativeField) * value.Size());
            for (auto member = value.MembersBegin(); member != value.MembersEnd(); ++member) {
                total += NativeBlock::TextBytes(member.GetKey().size()) + MeasureNative(member.GetValue(), registry);
            }
            return total;
        }
        default:
            return 0;
    }
}

// Writes into a zeroed `out`. Containers get their kind and count before their entries are
// filled, so on a failure the caller's one release of the root frees everything.
template <class Buffers>
bool WriteNative(NativeValue* out, const BindingProperty& value, const BindingTypeRegistry* registry, Buffers& buffers)
{
    switch (value.GetKind()) {
        case BindingPropertyKind::Empty:
            return true;
        case BindingPropertyKind::Bool:
            NativeValues::SetBool(out, value.GetBool() ? 1 : 0);
            return true;
        case BindingPropertyKind::Signed:
            NativeValues::SetInt64(out, value.GetSigned());
            return true;
        case BindingPropertyKind::Unsigned:
            NativeValues::SetUint64(out, value.GetUnsigned());
            return true;
        case BindingPropertyKind::Float:
            NativeValues::SetDouble(out, value.GetDouble());
            return true;
        case BindingPropertyKind::String: {
            const std::string& text = *value.GetString(&SharedEmptyString);
            return WriteNativeText(out, text, buffers);
        }
        case BindingPropertyKind::Blob: {
            const std::vector<uint8_t>& bytes = value.GetBlob();
            if (bytes.size() > UINT32_MAX) {
                return false;
            }
            uint8_t* copy = nullptr;
            if (!bytes.empty()) {
                copy = static_cast<uint8_t*>(buffers.Take(bytes.size()));
                if (copy == nullptr) {
                    return false;
                }
                std::memcpy(copy, bytes.data(), bytes.size());
            }
            out->kind.Set(NativeKindOwnedBlob);
            out->blob.data.Set(copy);
            out->blob.size.Set(static_cast<uint32_t>(bytes.size()));
            return true;
        }
        case BindingPropertyKind::Enum: {
            const BindingEnumValue enumValue = value.GetEnum();
            if (const char* name = EnumeratorName(enumValue, registry)) {
                return WriteNativeText(out, name, buffers);
            }
            NativeValues::SetInt64(out, enumValue.value);
            return true;
        }
        case BindingPropertyKind::Collection: {
            const std::span<const BindingProperty> elements = value.Elements();
            const uint32_t count = static_cast<uint32_t>(elements.size());
            auto* array = TakeNativeArray<NativeValue>(count, buffers);
            if (array == nullptr && count != 0) {
                return false;
            }
            NativeValues::SetCollection(out, array, count);
            for (uint32_t index = 0; index < count; ++index) {
                if (!WriteNative(&array[index], elements[index], registry, buffers)) {
                    return false;
                }
            }
            return true;
        }
        case BindingPropertyKind::Structure: {
            const uint32_t count = static_cast<uint32_t>(value.Size());
            auto* fields = TakeNativeArray<NativeField>(count, buffers);
            if (fields == nullptr && count != 0) {
                return false;
            }
            NativeValues::SetStructure(out, fields, count);
            NativeField* field = fields;
            for (auto member = value.MembersBegin(); member != value.MembersEnd(); ++member, ++field) {
                // The key's length is known: copied with its NUL, not measured again.
                char* fieldName = CopyNativeText(member.GetKey(), buffers);
                if (fieldName == nullptr) {
                    return false;
                }
                field->name.Set(fieldName);
                field->nameOwned = 1;
                if (!WriteNative(&field->value, member.GetValue(), registry, buffers)) {
                    return false;
                }
            }
            return true;
        }
    }
    return true;
}

// The one buffer a block tree starts with: the root's own.
void* RootBuffer(const NativeValue& value) noexcept
{
    switch (value.kind.Get()) {
        case NativeKindOwnedString:
            return value.text.data.Get();
        case NativeKindOwnedBlob:
            return value.blob.data.Get();
        case NativeKindCollection:
            return value.collection.data.Get();
        case NativeKindStructure:
            return value.structure.data.Get();
        default:
            return nullptr;
    }
}

}  // namespace

bool ValueToNative(NativeStatus* /*status*/, NativeValue* out, const BindingProperty& value,
                   const BindingTypeRegistry* registry) noexcept
{
    if (out == nullptr) {
        return false;
    }
    FreeNativeValue(out);
    SeparateBuffers buffers;
    bool written = false;
    try {
        written = WriteNative(out, value, registry, buffers);
    } catch (...) {
        written = false;
    }
    if (!written) {
        FreeNativeValue(out);
    }
    return written;
}

bool ValueToNativeBlock(NativeValue* out, const BindingProperty& value, const BindingTypeRegistry* registry) noexcept
{
    if (out == nullptr) {
        return false;
    }
    size_t size = 0;
    try {
        size = MeasureNative(value, registry);
    } catch (...) {
        std::memset(static_cast<void*>(out), 0, sizeof(*out));
        return false;
    }
    return FillNativeBlock(out, size,
                           [&](NativeValue* root, NativeBlock& block) { return WriteNative(root, value, registry, block); });
}

size_t MeasureNativeBlock(const BindingProperty& value, const BindingTypeRegistry* registry)
{
    return MeasureNative(value, registry);
}

bool WriteNativeBlock(NativeValue* out, const BindingProperty& value, const BindingTypeRegistry* registry,
                      NativeBlock& block)
{
    return WriteNative(out, value, registry, block);
}

void FreeNativeBlock(NativeValue* value) noexcept
{
    if (value == nullptr) {
        return;
    }
    MemFree(RootBuffer(*value));
    std::memset(static_cast<void*>(value), 0, sizeof(*value));
}

}  // namespace Vorn

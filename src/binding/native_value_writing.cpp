#include <cstring>
#include <string>

#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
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

// Every buffer cut from one block measured beforehand. Each piece starts on a multiple of
// kAlignment so the arrays stay aligned; a request past the end (a measuring fault) is refused.
class BlockBuffers {
public:
    static constexpr size_t kAlignment = 8;
    static constexpr size_t Rounded(size_t bytes) noexcept { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

    BlockBuffers(unsigned char* block, size_t size) noexcept : next_(block), end_(block + size) {}

    void* Take(size_t bytes) noexcept
    {
        const size_t rounded = Rounded(bytes);
        if (rounded > static_cast<size_t>(end_ - next_)) {
            return nullptr;
        }
        void* piece = next_;
        next_ += rounded;
        return piece;
    }

private:
    unsigned char* next_;
    unsigned char* end_;
};

// The bytes BlockBuffers hands out for the tree, in the order the writer asks for them.
size_t MeasureNative(const BindingProperty& value, const BindingTypeRegistry* registry)
{
    switch (value.GetKind()) {
        case BindingPropertyKind::String:
            return BlockBuffers::Rounded(value.GetString(&SharedEmptyString)->size() + 1);
        case BindingPropertyKind::Blob:
            return BlockBuffers::Rounded(value.GetBlob().size());
        case BindingPropertyKind::Enum: {
            const char* name = EnumeratorName(value.GetEnum(), registry);
            return name != nullptr ? BlockBuffers::Rounded(std::strlen(name) + 1) : 0;
        }
        case BindingPropertyKind::Collection: {
            const std::span<const BindingProperty> elements = value.Elements();
            size_t total = BlockBuffers::Rounded(sizeof(NativeValue) * elements.size());
            for (const BindingProperty& element : elements) {
                total += MeasureNative(element, registry);
            }
            return total;
        }
        case BindingPropertyKind::Structure: {
            size_t total = BlockBuffers::Rounded(sizeof(NativeField) * value.Size());
            for (auto member = value.MembersBegin(); member != value.MembersEnd(); ++member) {
                total += BlockBuffers::Rounded(member.GetKey().size() + 1) + MeasureNative(member.GetValue(), registry);
            }
            return total;
        }
        default:
            return 0;
    }
}

template <class Buffers>
bool WriteText(NativeValue* out, const char* text, size_t size, Buffers& buffers)
{
    if (size > UINT32_MAX) {
        return false;
    }
    auto* copy = static_cast<char*>(buffers.Take(size + 1));
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, text, size);
    copy[size] = '\0';
    out->kind.Set(NativeKindOwnedString);
    out->text.data.Set(copy);
    out->text.size.Set(static_cast<uint32_t>(size));
    return true;
}

// A zeroed array of `count` entries; null for none, or when it cannot be had.
template <class Entry, class Buffers>
Entry* TakeArray(size_t count, Buffers& buffers)
{
    if (count == 0) {
        return nullptr;
    }
    auto* array = static_cast<Entry*>(buffers.Take(sizeof(Entry) * count));
    if (array != nullptr) {
        std::memset(static_cast<void*>(array), 0, sizeof(Entry) * count);
    }
    return array;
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
            return WriteText(out, text.data(), text.size(), buffers);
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
                return WriteText(out, name, std::strlen(name), buffers);
            }
            NativeValues::SetInt64(out, enumValue.value);
            return true;
        }
        case BindingPropertyKind::Collection: {
            const std::span<const BindingProperty> elements = value.Elements();
            const uint32_t count = static_cast<uint32_t>(elements.size());
            auto* array = TakeArray<NativeValue>(count, buffers);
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
            auto* fields = TakeArray<NativeField>(count, buffers);
            if (fields == nullptr && count != 0) {
                return false;
            }
            NativeValues::SetStructure(out, fields, count);
            NativeField* field = fields;
            for (auto member = value.MembersBegin(); member != value.MembersEnd(); ++member, ++field) {
                // The key's length is known: copied with its NUL, not measured again.
                const std::string& key = member.GetKey();
                auto* fieldName = static_cast<char*>(buffers.Take(key.size() + 1));
                if (fieldName == nullptr) {
                    return false;
                }
                std::memcpy(fieldName, key.c_str(), key.size() + 1);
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
    std::memset(static_cast<void*>(out), 0, sizeof(*out));
    void* block = nullptr;
    bool written = false;
    try {
        const size_t size = MeasureNative(value, registry);
        block = size != 0 ? MemAlloc(size) : nullptr;
        if (size == 0 || block != nullptr) {
            BlockBuffers buffers(static_cast<unsigned char*>(block), size);
            written = WriteNative(out, value, registry, buffers);
        }
    } catch (...) {
        written = false;
    }
    if (!written) {
        MemFree(block);
        std::memset(static_cast<void*>(out), 0, sizeof(*out));
    }
    return written;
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

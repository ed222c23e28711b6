/*
 * Fills, resets and releases value records whose kind decides which payload is live.
 * FreeNativeValue acts on that kind, recurses through collections and, by way of FreeFields,
 * through structures, and then zeroes the record. The setters call it before storing anything, so
 * a record must be zeroed or hold a valid value before its first use; stray bytes in the kind
 * could be taken for a buffer to free. Setters that copy do so before this release.
 */
#include "binding/native_value.h"

#include <cstring>

#include "core/memory.h"

namespace Vorn {

namespace {

// Sets the kind to 0, which owns nothing, so releasing the same value twice does no harm.
void ZeroValue(NativeValue* value) noexcept
{
    std::memset(static_cast<void*>(value), 0, sizeof(NativeValue));
}

// Releases what the fields hold but not the array itself, which the caller frees afterwards. A
// name is freed only if its flag says it is owned.
void FreeFields(NativeField* fields, uint32_t count) noexcept
{
    for (uint32_t index = 0; index < count; ++index) {
        NativeField& field = fields[index];
        if (field.nameOwned != 0) {
            MemFree(field.name.Get());
        }
        FreeNativeValue(&field.value);
    }
}

}  // namespace

// The result is a string literal, so the caller must not free it.
const char* GetNativeKindName(uint32_t kind) noexcept
{
    switch (kind) {
    case NativeKindBool:
        return "bool";
    case NativeKindSigned:
        return "signed";
    case NativeKindUnsigned:
        return "unsigned";
    case NativeKindFloat:
        return "float";
    case NativeKindBorrowedString:
    case NativeKindOwnedString:
        return "string";
    case NativeKindBorrowedBlob:
    case NativeKindOwnedBlob:
        return "blob";
    case NativeKindCollection:
        return "collection";
    case NativeKindStructure:
        return "structure";
    default:
        return "";
    }
}

void FreeNativeValue(NativeValue* value) noexcept
{
    if (value == nullptr) {
        return;
    }
    switch (value->kind.Get()) {
    case NativeKindOwnedString:
        MemFree(value->text.data.Get());
        break;
    case NativeKindOwnedBlob:
        MemFree(value->blob.data.Get());
        break;
    case NativeKindCollection:
        // The elements are released before the array that holds them. A null array is skipped
        // whatever the size says.
        if (NativeValue* elements = value->collection.data.Get()) {
            const uint32_t count = value->collection.size.Get();
            for (uint32_t index = 0; index < count; ++index) {
                FreeNativeValue(&elements[index]);
            }
            MemFree(elements);
        }
        break;
    case NativeKindStructure:
        if (NativeField* fields = value->structure.data.Get()) {
            FreeFields(fields, value->structure.size.Get());
            MemFree(fields);
        }
        break;
    default:
        break;
    }
    ZeroValue(value);
}

void FreeNativeStatus(NativeStatus* status) noexcept
{
    if (status == nullptr) {
        return;
    }
    FreeNativeValue(&status->value);
    // The flag decides, not the pointer: SetNativeError may have stored the constant
    // kNativeOutOfMemory, which must not reach MemFree.
    if (status->errorOwned != 0) {
        MemFree(status->error.Get());
    }
    status->error.Set(nullptr);
    status->errorOwned = 0;
}

void SetNativeError(NativeStatus* status, const char* text) noexcept
{
    if (status == nullptr) {
        return;
    }
    // The text may be the status's own error: copy it before the old one goes.
    char* copy = MemStrdup(text != nullptr ? text : "");
    FreeNativeStatus(status);
    if (copy != nullptr) {
        status->error.Set(copy);
        status->errorOwned = 1;
    } else {
        // The cast only fits the constant to the member's non-const type; nothing may write
        // through it.
        status->error.Set(const_cast<char*>(kNativeOutOfMemory));
        status->errorOwned = 0;
    }
}

namespace NativeValues {

void SetBool(NativeValue* value, uint8_t flag) noexcept
{
    // The release zeroes the whole record, so kind and payload have to be set after it, here and
    // in the other setters.
    FreeNativeValue(value);
    value->kind.Set(NativeKindBool);
    value->boolean = flag != 0 ? 1 : 0;
}

void SetInt64(NativeValue* value, int64_t number) noexcept
{
    FreeNativeValue(value);
    value->kind.Set(NativeKindSigned);
    value->signedValue.Set(number);
}

void SetUint64(NativeValue* value, uint64_t number) noexcept
{
    FreeNativeValue(value);
    value->kind.Set(NativeKindUnsigned);
    value->unsignedValue.Set(number);
}

void SetDouble(NativeValue* value, double number) noexcept
{
    FreeNativeValue(value);
    value->kind.Set(NativeKindFloat);
    value->floatValue.Set(number);
}

bool SetOwnedString(NativeValue* value, const char* text) noexcept
{
    const char* source = text != nullptr ? text : "";
    // The length is measured before anything is released, so the text may belong to the old value
    // here too.
    return SetOwnedString(value, source, std::strlen(source));
}

bool SetOwnedString(NativeValue* value, const char* text, size_t size) noexcept
{
    // Copied before the release: the text may live inside the old value.
    char* copy = nullptr;
    // The length is stored in 32 bits, so a longer text is refused rather than cut. The extra byte
    // holds the NUL and is not counted: "abc" allocates 4 bytes and stores size 3.
    if (size <= UINT32_MAX && (text != nullptr || size == 0)) {
        copy = static_cast<char*>(MemAlloc(size + 1));
    }
    if (copy != nullptr) {
        // The source may be null when the size is 0, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (size != 0) {
            std::memcpy(copy, text, size);
        }
        copy[size] = '\0';
    }
    FreeNativeValue(value);
    if (copy == nullptr) {
        return false;
    }
    value->kind.Set(NativeKindOwnedString);
    value->text.data.Set(copy);
    value->text.size.Set(static_cast<uint32_t>(size));
    return true;
}

// Adds no terminator, unlike the string setter. The bytes are copied before the release, so they
// may lie inside the old value.
bool SetOwnedBlob(NativeValue* value, const void* bytes, size_t size) noexcept
{
    uint8_t* copy = nullptr;
    bool copied = false;
    if (size <= UINT32_MAX && (bytes != nullptr || size == 0)) {
        copy = static_cast<uint8_t*>(MemAlloc(size));
        // An allocator may answer a zero-size request with null; that is still an empty blob.
        copied = copy != nullptr || size == 0;
        if (copy != nullptr && size != 0) {
            std::memcpy(copy, bytes, size);
        }
    }
    FreeNativeValue(value);
    if (!copied) {
        return false;
    }
    value->kind.Set(NativeKindOwnedBlob);
    value->blob.data.Set(copy);
    value->blob.size.Set(static_cast<uint32_t>(size));
    return true;
}

// Takes the array without copying it. As the old contents are released first, the array must not
// be part of them; the same holds for SetStructure.
void SetCollection(NativeValue* value, NativeValue* elements, uint32_t count) noexcept
{
    FreeNativeValue(value);
    value->kind.Set(NativeKindCollection);
    value->collection.data.Set(elements);
    value->collection.size.Set(count);
}

void SetStructure(NativeValue* value, NativeField* fields, uint32_t count) noexcept
{
    FreeNativeValue(value);
    value->kind.Set(NativeKindStructure);
    value->structure.data.Set(fields);
    value->structure.size.Set(count);
}

}  // namespace NativeValues

}  // namespace Vorn

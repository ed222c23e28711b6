#include "host/host_value.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace TavHost {

using Vorn::NativeField;
using Vorn::NativeValue;

namespace {

// All zero bytes read as an empty value without buffers, which the constructor, Release and
// FreeOwned rely on.
void Zero(NativeValue& value)
{
    std::memset(&value, 0, sizeof value);
}

char* CopyText(HostBuffers& buffers, const char* text, size_t size)
{
    char* copy = buffers.Allocate(size + 1);
    if (size > 0) std::memcpy(copy, text, size);
    copy[size] = '\0';
    return copy;
}

// HostBuffers hands out unaligned bytes, which only packed records may live in.
static_assert(alignof(NativeValue) == 1 && alignof(NativeField) == 1);

// Zeroed arrays: every entry starts as an empty value (fields without a name).
NativeValue* NewValues(HostBuffers& buffers, size_t count)
{
    char* bytes = buffers.Allocate(count * sizeof(NativeValue));
    std::memset(bytes, 0, count * sizeof(NativeValue));
    return reinterpret_cast<NativeValue*>(bytes);
}

NativeField* NewFields(HostBuffers& buffers, size_t count)
{
    char* bytes = buffers.Allocate(count * sizeof(NativeField));
    std::memset(bytes, 0, count * sizeof(NativeField));
    return reinterpret_cast<NativeField*>(bytes);
}

// Copies source into target (zeroed on entry), every buffer from `buffers`. On failure target
// holds what was copied so far.
bool CopyInto(const NativeValue& source, NativeValue& target, HostBuffers& buffers, int depth, std::string* error)
{
    const uint32_t kind = source.kind.Get();
    if (depth > HostValue::kMaxDepth) {
        *error = "value nested deeper than " + std::to_string(HostValue::kMaxDepth) + " levels";
        return false;
    }
    switch (kind) {
        case Vorn::NativeKindEmpty:
            return true;
        case Vorn::NativeKindBool:
        case Vorn::NativeKindSigned:
        case Vorn::NativeKindUnsigned:
        case Vorn::NativeKindFloat:
            std::memcpy(&target, &source, sizeof target);
            if (kind == Vorn::NativeKindBool) {
                // Only the first payload byte carries a bool.
                const uint8_t flag = source.boolean;
                Zero(target);
                target.kind.Set(kind);
                target.boolean = flag;
            }
            return true;
        case Vorn::NativeKindBorrowedString:
        case Vorn::NativeKindOwnedString: {
            const char* text = source.text.data.Get();
            const uint32_t size = source.text.size.Get();
            if (text == nullptr && size != 0) {
                *error = "string value with a null text and length " + std::to_string(size);
                return false;
            }
            target.kind.Set(kind);
            target.text.data.Set(CopyText(buffers, text, size));
            target.text.size.Set(size);
            return true;
        }
        case Vorn::NativeKindBorrowedBlob:
        case Vorn::NativeKindOwnedBlob: {
            const uint8_t* bytes = source.blob.data.Get();
            const uint32_t size = source.blob.size.Get();
            if (bytes == nullptr && size != 0) {
                *error = "blob value with null bytes and size " + std::to_string(size);
                return false;
            }
            auto* copy = reinterpret_cast<uint8_t*>(buffers.Allocate(size));
            if (size > 0) std::memcpy(copy, bytes, size);
            target.kind.Set(kind);
            target.blob.data.Set(copy);
            target.blob.size.Set(size);
            return true;
        }
        case Vorn::NativeKindCollection: {
            const NativeValue* items = source.collection.data.Get();
            const uint32_t count = source.collection.size.Get();
            if (items == nullptr && count != 0) {
                *error = "collection with a null array and " + std::to_string(count) + " elements";
                return false;
            }
            NativeValue* copy = NewValues(buffers, count);
            target.kind.Set(kind);
            target.collection.data.Set(copy);
            target.collection.size.Set(count);
            for (uint32_t i = 0; i < count; ++i) {
                if (!CopyInto(items[i], copy[i], buffers, depth + 1, error)) return false;
            }
            return true;
        }
        case Vorn::NativeKindStructure: {
            const NativeField* fields = source.structure.data.Get();
            const uint32_t count = source.structure.size.Get();
            if (fields == nullptr && count != 0) {
                *error = "structure with a null field array and " + std::to_string(count) + " fields";
                return false;
            }
            NativeField* copy = NewFields(buffers, count);
            target.kind.Set(kind);
            target.structure.data.Set(copy);
            target.structure.size.Set(count);
            for (uint32_t i = 0; i < count; ++i) {
                const char* name = fields[i].name.Get();
                if (name == nullptr) {
                    *error = "structure field " + std::to_string(i) + " without a name";
                    return false;
                }
                copy[i].name.Set(CopyText(buffers, name, std::strlen(name)));
                copy[i].nameOwned = fields[i].nameOwned;
                if (!CopyInto(fields[i].value, copy[i].value, buffers, depth + 1, error)) return false;
            }
            return true;
        }
        default:
            *error = "value of unknown kind " + std::to_string(kind);
            return false;
    }
}

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        // Plain char may be signed. Without the cast a UTF-8 byte such as 0xC3 would be negative,
        // pass the test for control characters and be escaped.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", u);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// indent 0 writes compact JSON; otherwise every element and member goes on a line of its own,
// indent spaces deeper than its container.
void AppendJson(std::string& out, const NativeValue& value, int depth, int indent)
{
    // Starts a line at the given level: level 2 with an indent of 4 gives eight spaces. In compact
    // mode it does nothing.
    const auto newline = [&](int level) {
        if (indent == 0) return;
        out += '\n';
        out.append(static_cast<size_t>(level) * static_cast<size_t>(indent), ' ');
    };
    // The value printed need not have passed CopyInto, so the writer keeps the depth limit itself
    // and puts null where the value would be.
    if (depth > HostValue::kMaxDepth) {
        out += "null";
        return;
    }
    switch (value.kind.Get()) {
        case Vorn::NativeKindBool:
            out += value.boolean != 0 ? "true" : "false";
            return;
        case Vorn::NativeKindSigned:
            out += std::to_string(value.signedValue.Get());
            return;
        case Vorn::NativeKindUnsigned:
            out += std::to_string(value.unsignedValue.Get());
            return;
        case Vorn::NativeKindFloat: {
            const double number = value.floatValue.Get();
            // JSON has no notation for NaN or infinity.
            if (!std::isfinite(number)) {
                out += "null";
                return;
            }
            char text[32];
            // Seventeen significant digits are enough to read the same double back, so 0.1 prints
            // as 0.10000000000000001. A whole number gets no decimal point: 2.0 prints as 2.
            std::snprintf(text, sizeof text, "%.17g", number);
            out += text;
            return;
        }
        case Vorn::NativeKindBorrowedString:
        case Vorn::NativeKindOwnedString:
            AppendJsonString(out, NativeText(value).value_or(std::string_view{}));
            return;
        case Vorn::NativeKindBorrowedBlob:
        case Vorn::NativeKindOwnedBlob: {
            const uint8_t* bytes = value.blob.data.Get();
            const uint32_t size = bytes != nullptr ? value.blob.size.Get() : 0;
            out += '[';
            // Bytes stay on one line in the indented form too: 1, 2 and 255 give [1,2,255].
            for (uint32_t i = 0; i < size; ++i) {
                if (i > 0) out += ',';
                out += std::to_string(bytes[i]);
            }
            out += ']';
            return;
        }
        case Vorn::NativeKindCollection: {
            const NativeValue* items = value.collection.data.Get();
            const uint32_t count = items != nullptr ? value.collection.size.Get() : 0;
            out += '[';
            for (uint32_t i = 0; i < count; ++i) {
                if (i > 0) out += ',';
                newline(depth + 1);
                AppendJson(out, items[i], depth + 1, indent);
            }
            // The closing bracket gets its own line only after elements, so an empty collection
            // stays [].
            if (count > 0) newline(depth);
            out += ']';
            return;
        }
        case Vorn::NativeKindStructure: {
            const NativeField* fields = value.structure.data.Get();
            const uint32_t count = fields != nullptr ? value.structure.size.Get() : 0;
            out += '{';
            for (uint32_t i = 0; i < count; ++i) {
                if (i > 0) out += ',';
                newline(depth + 1);
                // CopyInto refuses a field without a name, while here it prints under an empty
                // one.
                const char* name = fields[i].name.Get();
                AppendJsonString(out, name != nullptr ? name : "");
                out += indent == 0 ? ":" : ": ";
                AppendJson(out, fields[i].value, depth + 1, indent);
            }
            if (count > 0) newline(depth);
            out += '}';
            return;
        }
        // Empty values end up here together with unknown kinds.
        default:
            out += "null";
            return;
    }
}

}  // namespace

HostValue::HostValue()
{
    Zero(native_);
}

HostValue::~HostValue() = default;

HostValue::HostValue(HostValue&& other) noexcept : native_(other.native_), buffers_(std::move(other.buffers_))
{
    Zero(other.native_);
}

HostValue& HostValue::operator=(HostValue&& other) noexcept
{
    if (this != &other) {
        native_ = other.native_;
        buffers_ = std::move(other.buffers_);
        Zero(other.native_);
    }
    return *this;
}

// Clone returns a temporary, so the delegation picks the move constructor and the buffers are
// copied once.
HostValue::HostValue(const HostValue& other) : HostValue(other.Clone()) {}

HostValue& HostValue::operator=(const HostValue& other)
{
    // The clone is complete before the old buffers are freed, so an allocation that throws leaves
    // this value unchanged.
    if (this != &other) *this = other.Clone();
    return *this;
}

NativeValue HostValue::MoveInto(HostBuffers& buffers)
{
    const NativeValue taken = native_;
    buffers.Adopt(std::move(buffers_));
    Zero(native_);
    return taken;
}

HostValue HostValue::Bool(bool value)
{
    HostValue result;
    result.native_.kind.Set(Vorn::NativeKindBool);
    result.native_.boolean = value ? 1 : 0;
    return result;
}

HostValue HostValue::Signed(int64_t value)
{
    HostValue result;
    result.native_.kind.Set(Vorn::NativeKindSigned);
    result.native_.signedValue.Set(value);
    return result;
}

HostValue HostValue::Unsigned(uint64_t value)
{
    HostValue result;
    result.native_.kind.Set(Vorn::NativeKindUnsigned);
    result.native_.unsignedValue.Set(value);
    return result;
}

HostValue HostValue::Float(double value)
{
    HostValue result;
    result.native_.kind.Set(Vorn::NativeKindFloat);
    result.native_.floatValue.Set(value);
    return result;
}

HostValue HostValue::String(std::string_view text)
{
    HostValue result;
    result.native_.kind.Set(Vorn::NativeKindOwnedString);
    result.native_.text.data.Set(CopyText(result.buffers_, text.data(), text.size()));
    result.native_.text.size.Set(static_cast<uint32_t>(text.size()));
    return result;
}

HostValue HostValue::Blob(const void* bytes, size_t size)
{
    HostValue result;
    auto* copy = reinterpret_cast<uint8_t*>(result.buffers_.Allocate(size));
    if (size > 0) std::memcpy(copy, bytes, size);
    result.native_.kind.Set(Vorn::NativeKindOwnedBlob);
    result.native_.blob.data.Set(copy);
    result.native_.blob.size.Set(static_cast<uint32_t>(size));
    return result;
}

HostValue HostValue::Collection(std::vector<HostValue> items)
{
    HostValue result;
    NativeValue* array = NewValues(result.buffers_, items.size());
    for (size_t i = 0; i < items.size(); ++i) array[i] = items[i].MoveInto(result.buffers_);
    result.native_.kind.Set(Vorn::NativeKindCollection);
    result.native_.collection.data.Set(array);
    result.native_.collection.size.Set(static_cast<uint32_t>(items.size()));
    return result;
}

HostValue HostValue::Structure(std::vector<Member> members)
{
    HostValue result;
    NativeField* fields = NewFields(result.buffers_, members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        fields[i].name.Set(CopyText(result.buffers_, members[i].first.data(), members[i].first.size()));
        fields[i].nameOwned = 1;
        fields[i].value = members[i].second.MoveInto(result.buffers_);
    }
    result.native_.kind.Set(Vorn::NativeKindStructure);
    result.native_.structure.data.Set(fields);
    result.native_.structure.size.Set(static_cast<uint32_t>(members.size()));
    return result;
}

bool HostValue::CopyOf(const NativeValue& source, HostValue* out, std::string* error)
{
    HostValue copy;
    std::string message;
    if (!CopyInto(source, copy.native_, copy.buffers_, 0, &message)) {
        *out = HostValue();
        if (error != nullptr) *error = message;
        return false;
    }
    *out = std::move(copy);
    return true;
}

HostValue HostValue::Clone() const
{
    HostValue copy;
    std::string ignored;
    // A HostValue is well formed by construction, so copying it cannot fail.
    CopyInto(native_, copy.native_, copy.buffers_, 0, &ignored);
    return copy;
}

std::optional<std::string_view> NativeText(const NativeValue& value)
{
    // No result means the value is not a string; a string with a null buffer gives an empty view.
    // The view points into the value's buffer and must not outlive it.
    const uint32_t kind = value.kind.Get();
    if (kind != Vorn::NativeKindBorrowedString && kind != Vorn::NativeKindOwnedString) return std::nullopt;
    const char* text = value.text.data.Get();
    if (text == nullptr) return std::string_view{};
    return std::string_view(text, value.text.size.Get());
}

std::optional<uint64_t> NativeUnsigned(const NativeValue& value)
{
    if (value.kind.Get() == Vorn::NativeKindUnsigned) return value.unsignedValue.Get();
    // Signed 5 is accepted as 5, signed -1 gives no result.
    if (value.kind.Get() == Vorn::NativeKindSigned && value.signedValue.Get() >= 0) {
        return static_cast<uint64_t>(value.signedValue.Get());
    }
    return std::nullopt;
}

std::optional<int64_t> NativeSigned(const NativeValue& value)
{
    if (value.kind.Get() == Vorn::NativeKindSigned) return value.signedValue.Get();
    // An unsigned value of 2^63 or more does not fit and gives no result instead of turning
    // negative.
    if (value.kind.Get() == Vorn::NativeKindUnsigned && value.unsignedValue.Get() <= INT64_MAX) {
        return static_cast<int64_t>(value.unsignedValue.Get());
    }
    return std::nullopt;
}

std::optional<bool> NativeBool(const NativeValue& value)
{
    // Numbers are not taken for truth values: an unsigned 1 gives no result.
    if (value.kind.Get() != Vorn::NativeKindBool) return std::nullopt;
    return value.boolean != 0;
}

const NativeValue* NativeMember(const NativeValue& value, std::string_view name)
{
    if (value.kind.Get() != Vorn::NativeKindStructure) return nullptr;
    const NativeField* fields = value.structure.data.Get();
    const uint32_t count = fields != nullptr ? value.structure.size.Get() : 0;
    const NativeValue* found = nullptr;
    // The scan goes on after a match, so {"a":1,"a":2} yields 2. The result points into the value
    // itself.
    for (uint32_t i = 0; i < count; ++i) {
        const char* field = fields[i].name.Get();
        if (field != nullptr && name == field) found = &fields[i].value;
    }
    return found;
}

std::string NativeToJson(const NativeValue& value)
{
    std::string out;
    AppendJson(out, value, 0, 0);
    return out;
}

std::string NativeToIndentedJson(const NativeValue& value)
{
    std::string out;
    AppendJson(out, value, 0, 4);
    return out;
}

const char* NativeKindName(uint32_t kind)
{
    // Indexed by the kind number, so the order must follow the kind constants. String and blob
    // stand twice because their borrowed and owned kinds print alike.
    static const char* const kNames[] = {"empty",  "bool", "signed", "unsigned",   "float",    "string",
                                         "string", "blob", "blob",   "collection", "structure"};
    return kind < sizeof kNames / sizeof kNames[0] ? kNames[kind] : "unknown";
}

}  // namespace TavHost

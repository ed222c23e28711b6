#include "binding/native_value_conversion.h"

#include <string>

#include "binding/binding_property.h"
#include "core/format.h"
#include "serialization/nesting_limit.h"

namespace Vorn {

namespace {

// %1 the name given by the caller, %2 the native kind's name.
constexpr char kIncompatibleType[] =
    "Couldn't assign value to '%1' of type object because the input is of an incompatible type '%2'.";

// Host values are read with a depth count: a value that nests (or loops) too deep fails instead
// of overflowing the stack.
class NativeReader {
public:
    // Only the pointers are kept, so status and name must outlive the reader. A null status is
    // allowed and means that no message is written.
    NativeReader(NativeStatus* status, const char* name) noexcept : status_(status), name_(name != nullptr ? name : "")
    {
    }

    // Returns false in each case, so a caller can report and leave in one statement. For a
    // collection the message ends in "incompatible type 'collection'". Format may throw, and the
    // fallback needs no formatting, which lets this stay noexcept.
    bool Fail(uint32_t kind) noexcept
    {
        if (status_ != nullptr) {
            try {
                const std::string message = Format(kIncompatibleType, name_, GetNativeKindName(kind));
                SetNativeError(status_, message.c_str());
            } catch (...) {
                SetNativeError(status_, kNativeOutOfMemory);
            }
        }
        return false;
    }

    // The depth is the number of containers around this value, 0 for the root. Only collections
    // and structures check it, so a plain value is accepted inside the deepest container allowed.
    bool Read(BindingProperty& target, const NativeValue& native, size_t depth)
    {
        const uint32_t kind = native.kind.Get();
        switch (kind) {
        case NativeKindEmpty:
            target.Reset();
            return true;
        case NativeKindBool:
            target.SetBool(native.boolean != 0);
            return true;
        case NativeKindSigned:
            target.SetSigned(native.signedValue.Get());
            return true;
        case NativeKindUnsigned:
            target.SetUnsigned(native.unsignedValue.Get());
            return true;
        case NativeKindFloat:
            target.SetDouble(native.floatValue.Get());
            return true;
        case NativeKindBorrowedString:
        case NativeKindOwnedString:
            // Up to the NUL, whatever the length word says; a null text is the empty text.
            target.SetString(static_cast<const char*>(native.text.data.Get()));
            return true;
        case NativeKindBorrowedBlob:
        case NativeKindOwnedBlob:
            return ReadBlob(target, native);
        case NativeKindCollection:
            return ReadCollection(target, native, depth);
        case NativeKindStructure:
            return ReadStructure(target, native, depth);
        default:
            return Fail(kind);
        }
    }

private:
    bool ReadBlob(BindingProperty& target, const NativeValue& native)
    {
        const uint8_t* bytes = native.blob.data.Get();
        const uint32_t count = native.blob.size.Get();
        // Null bytes with a count of 0 are an empty blob; null bytes with any other count are
        // refused.
        if (bytes == nullptr && count != 0) {
            return Fail(native.kind.Get());
        }
        target.SetBlob(bytes, count);
        return true;
    }

    // A container with `count` entries at `entries` nested `depth` containers deep.
    static bool IsSoundContainer(const void* entries, uint32_t count, size_t depth) noexcept
    {
        // A container whose depth equals kMaxNestingDepth is refused, which is also where a value
        // that contains itself stops. Bounding the count here keeps the later Reserve within
        // kMaxElements.
        return (entries != nullptr || count == 0) && count <= BindingProperty::kMaxElements &&
               depth < kMaxNestingDepth;
    }

    bool ReadCollection(BindingProperty& target, const NativeValue& native, size_t depth)
    {
        const NativeValue* elements = native.collection.data.Get();
        const uint32_t count = native.collection.size.Get();
        if (!IsSoundContainer(elements, count, depth)) {
            return Fail(native.kind.Get());
        }
        // The target is reset only after the check, so a container refused at this point leaves it
        // as it was.
        target.Reset();
        target.SetCollection();
        target.Reserve(count);
        for (uint32_t index = 0; index < count; ++index) {
            // The new element is filled in place, one level deeper: entries of a root collection
            // are read at depth 1. The failing inner call has already written the message, so this
            // one only passes false on.
            if (!Read(target.Append(), elements[index], depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool ReadStructure(BindingProperty& target, const NativeValue& native, size_t depth)
    {
        const NativeField* fields = native.structure.data.Get();
        const uint32_t count = native.structure.size.Get();
        if (!IsSoundContainer(fields, count, depth)) {
            return Fail(native.kind.Get());
        }
        target.Reset();
        target.SetStructure();
        for (uint32_t index = 0; index < count; ++index) {
            const NativeField& field = fields[index];
            const char* fieldName = field.name.Get();
            // A field without a name cannot be stored, so the whole structure fails under its own
            // kind. Fields read before it stay in the target.
            if (fieldName == nullptr) {
                return Fail(native.kind.Get());
            }
            if (!Read(target[fieldName], field.value, depth + 1)) {
                return false;
            }
        }
        return true;
    }

    NativeStatus* status_;
    const char* name_;
};

}  // namespace

// Success leaves the status untouched, so an earlier error in it stays. When an exception ends the
// read, the message names the root's kind, not that of the nested value being read.
bool NativeToValue(NativeStatus* status, BindingProperty& target, const NativeValue& native, const char* name) noexcept
{
    NativeReader reader(status, name);
    try {
        return reader.Read(target, native, 0);
    } catch (...) {
        // Too large to hold: the host's value cannot be taken in.
        return reader.Fail(native.kind.Get());
    }
}

}  // namespace Vorn

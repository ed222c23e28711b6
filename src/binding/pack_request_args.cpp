#include "binding/pack_request_args.h"

#include <cstring>

#include "core/memory.h"

namespace Vorn {

void FreeHostArguments(std::vector<HostArgument>& arguments) noexcept
{
    for (HostArgument& argument : arguments) {
        FreeNativeValue(&argument.value);
    }
    arguments.clear();
}

namespace PackRequestArgsDetail {

namespace {

// Returns false in every case, so `packed || OutOfMemory(failure)` sets the failure only when
// packing did not succeed.
bool OutOfMemory(Failure& failure)
{
    failure = Failure::FromStatic(kNativeOutOfMemory);
    return false;
}

}  // namespace

bool PackArgument(const BindingTypeRegistry* /*registry*/, Failure& failure, NativeValue& out, const std::string& value)
{
    // Up to the first NUL, as every text handed to the host: the length word must match the text.
    return NativeValues::SetOwnedString(&out, value.c_str()) || OutOfMemory(failure);
}

bool PackArgument(const BindingTypeRegistry* /*registry*/, Failure& /*failure*/, NativeValue& out, uint32_t value)
{
    NativeValues::SetUint64(&out, value);
    return true;
}

bool PackArgument(const BindingTypeRegistry* registry, Failure& failure, NativeValue& out,
                  const std::vector<BindingProperty>& value)
{
    // The elements are converted where they are: the collection of copies the converter would
    // build first is never needed.
    if (value.size() > BindingProperty::kMaxElements) {
        return OutOfMemory(failure);
    }
    // The limit check above comes first so that this narrowing to 32 bits loses nothing.
    const auto count = static_cast<uint32_t>(value.size());
    auto* elements = static_cast<NativeValue*>(MemAlloc(sizeof(NativeValue) * count));
    if (elements == nullptr && count != 0) {
        return OutOfMemory(failure);
    }
    if (count != 0) {
        // Elements not reached yet must read as empty: if the third of five fails, freeing `out`
        // still walks the last two.
        std::memset(static_cast<void*>(elements), 0, sizeof(NativeValue) * count);
    }
    // `out` owns the array before it is filled, so one FreeNativeValue releases the array and the
    // elements already built.
    NativeValues::SetCollection(&out, elements, count);
    for (uint32_t index = 0; index < count; ++index) {
        if (!ValueToNative(nullptr, &elements[index], value[index], registry)) {
            FreeNativeValue(&out);
            return OutOfMemory(failure);
        }
    }
    return true;
}

bool PackConverted(const BindingTypeRegistry* registry, Failure& failure, NativeValue& out, const BindingResult& value)
{
    if (!value.IsOk()) {
        failure = Failure(value.GetError());
        return false;
    }
    NativeStatus status{};
    const bool packed = ValueToNative(&status, &out, value.GetValue(), registry);
    FreeNativeStatus(&status);
    return packed || OutOfMemory(failure);
}

}  // namespace PackRequestArgsDetail

}  // namespace Vorn

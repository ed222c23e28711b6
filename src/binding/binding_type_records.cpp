#include "binding/binding_type_records.h"

#include "binding/hash_name.h"
#include "binding/text_hash.h"

namespace Vorn {

BindingFieldRecord::BindingFieldRecord(std::string_view name, std::string_view description,
                                       const StaticTypeInfo& memberIdentity, uint32_t offset)
    : name(name), description(description), memberIdentity(memberIdentity), offset(offset)
{
    nameHash = HashName(this->name.c_str());
    size_t length = 0;
    keyHash = HashTextUpToNul(this->name, length);
    keyLength = static_cast<uint32_t>(length);
}

BindingTypeRecord::BindingTypeRecord(uint32_t nativeSize, bool isEnum, std::string_view name,
                                     const StaticTypeInfo& identity, BindingTypeRegistry* registry)
    : nativeSize(nativeSize),
      isEnum(isEnum),
      name(name),
      typeId(identity.GetId()),
      identity(identity),
      registry(registry)
{
}

const BindingEnumerator* BindingTypeRecord::FindEnumeratorByValue(int32_t value) const noexcept
{
    // The map is sorted by name, so if "Blue" and "Azure" both have the value 1, "Azure" is
    // returned.
    for (const auto& [enumeratorName, enumerator] : enumerators) {
        if (enumerator.value == value) {
            return &enumerator;
        }
    }
    return nullptr;
}

bool BindingTypeRecord::HasEnumValue(int32_t value) const noexcept
{
    return FindEnumeratorByValue(value) != nullptr;
}

const BindingEnumerator* BindingTypeRecord::FindEnumerator(std::string_view enumeratorName) const noexcept
{
    const auto found = enumerators.find(enumeratorName);
    return found != enumerators.end() ? &found->second : nullptr;
}

// The parameter list gets its full length at once, as default records to be filled in by index.
BindingFunctionRecord::BindingFunctionRecord(std::string_view name, size_t parameterCount,
                                             BindingTypeRegistry* registry)
    : name(name), parameters(parameterCount), registry(registry)
{
}

BindingEventRecord::BindingEventRecord(std::string_view name, const BindingTypeRecord* payloadType)
    : name(name), payloadType(payloadType)
{
}

}  // namespace Vorn

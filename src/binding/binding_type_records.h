// The records of the type registry: struct and enum types with their members and enumerators,
// functions with their parameters, and events. The registry owns every record; pointers to them
// stay valid until the registry removes them (Clear, RemoveFunction, RemoveEvent, destruction).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binding/binding_converter.h"
#include "binding/binding_function_handler.h"
#include "binding/binding_key.h"
#include "binding/binding_type_ref.h"
#include "binding/static_type_info.h"

namespace Vorn {

class BindingTypeRegistry;
struct BindingTypeRecord;
struct BindingFunctionRecord;

// Bits of BindingFieldRecord::flags.
inline constexpr uint32_t kBindingFieldOmitZero = 0x1;  // on output, leave a zero value out
inline constexpr uint32_t kBindingFieldRequired = 0x2;  // on input, a missing member fails

struct BindingEnumerator {
    int32_t value = 0;
    std::string name;
    std::string description;
    const BindingTypeRecord* owner = nullptr;
};

// Enumerators by name, in the byte order of the names.
using BindingEnumeratorMap = std::map<std::string, BindingEnumerator, std::less<>>;

struct BindingFieldRecord {
    BindingFieldRecord(std::string_view name, std::string_view description, const StaticTypeInfo& memberIdentity,
                       uint32_t offset);

    // The type to report: the override when it is set, else the type.
    const BindingTypeRef& GetEffectiveType() const noexcept { return overrideType.IsSet() ? overrideType : type; }

    // The name as a member key: hashed once here, not on every conversion.
    BindingKey GetKey() const noexcept
    {
        return BindingKey::PreHashed(std::string_view(name.data(), keyLength), keyHash);
    }

    std::string name;
    uint32_t nameHash = 0;  // HashName (FNV-1a) of the name
    uint32_t keyHash = 0;   // HashText of the name up to its first NUL, as a member key
    uint32_t keyLength = 0;
    std::string description;
    // Kept by value: an identity may be built on the spot by the caller.
    StaticTypeInfo memberIdentity;
    uint32_t offset = 0;  // of the member in the native record
    BindingTypeRef type;
    BindingTypeRef overrideType;
    uint32_t flags = 0;
    std::unique_ptr<BindingConverter<>> converter;
    const BindingTypeRecord* owner = nullptr;
    bool optional = false;
};

struct BindingTypeRecord {
    BindingTypeRecord(uint32_t nativeSize, bool isEnum, std::string_view name, const StaticTypeInfo& identity,
                      BindingTypeRegistry* registry);
    BindingTypeRecord(const BindingTypeRecord&) = delete;
    BindingTypeRecord& operator=(const BindingTypeRecord&) = delete;

    // Whether any enumerator has that value.
    bool HasEnumValue(int32_t value) const noexcept;
    // The first enumerator in name order with that value, or null.
    const BindingEnumerator* FindEnumeratorByValue(int32_t value) const noexcept;
    // The enumerator of that exact name, or null.
    const BindingEnumerator* FindEnumerator(std::string_view enumeratorName) const noexcept;

    uint32_t nativeSize = 0;
    bool isEnum = false;
    const std::string name;  // the registry key; never changes
    uint32_t typeId = 0;
    // Kept by value, like a field's identity; `typeId` is its id.
    StaticTypeInfo identity;
    std::string nameSpace;
    std::string description;
    std::vector<std::string> tags;
    std::vector<BindingFieldRecord> fields;  // structs, in registration order
    // Indices into `fields` in member key order, fields of one name in registration order:
    // written in this order, a structure's members arrive sorted and need no search.
    std::vector<uint32_t> keyOrder;
    // Where each run of `keyOrder` positions sharing one key ends: the fields of a run are one
    // member, so a walk over the members needs no key comparison.
    std::vector<uint32_t> keyRunEnds;
    BindingEnumeratorMap enumerators;  // enums
    BindingTypeRegistry* registry = nullptr;
};

struct BindingParameterRecord {
    // The type to report: the override when it is set, else the type.
    const BindingTypeRef& GetEffectiveType() const noexcept { return overrideType.IsSet() ? overrideType : type; }

    std::string name;
    uint32_t nameHash = 0;  // HashName (FNV-1a) of the name
    std::string description;
    bool optional = false;
    BindingTypeRef type;          // from the handler's signature
    BindingTypeRef overrideType;  // from the route declaration
    const BindingFunctionRecord* owner = nullptr;
};

using BindingAttributeMap = std::map<std::string, std::string, std::less<>>;

struct BindingFunctionRecord {
    BindingFunctionRecord(std::string_view name, size_t parameterCount, BindingTypeRegistry* registry);
    BindingFunctionRecord(const BindingFunctionRecord&) = delete;
    BindingFunctionRecord& operator=(const BindingFunctionRecord&) = delete;

    // The type the host is told: the async result type when it is set, else the return type.
    const BindingTypeRef& GetReportedReturnType() const noexcept
    {
        return asyncResultType.IsSet() ? asyncResultType : returnType;
    }

    const std::string name;  // the registry key; never changes
    std::vector<BindingParameterRecord> parameters;
    BindingTypeRef returnType;
    BindingTypeRef asyncResultType;
    std::vector<std::string> tags;
    std::string nameSpace;
    std::string description;
    std::string help;
    bool threadSafe = false;
    bool async = false;
    std::unique_ptr<BindingFunctionHandler> handler;  // null until attached
    BindingAttributeMap attributes;
    BindingTypeRegistry* registry = nullptr;
};

struct BindingEventRecord {
    BindingEventRecord(std::string_view name, const BindingTypeRecord* payloadType);

    const std::string name;  // the registry key; never changes
    const BindingTypeRecord* payloadType = nullptr;
    std::string nameSpace;
    std::string description;
    std::vector<std::string> tags;
};

}  // namespace Vorn

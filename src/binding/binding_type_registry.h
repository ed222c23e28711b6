// The reflection catalogue of the binding layer: struct and enum types (found by id or by name),
// functions with their parameters and handlers, and events with their payload types. Registration
// is first-come: registering a name that exists gives an inert builder, so the first definition
// stands. Lookups take the registry's mutex and allocate nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "binding/binding_event_builder.h"
#include "binding/binding_function_builder.h"
#include "binding/binding_type_builder.h"
#include "binding/binding_type_records.h"
#include "binding/binding_type_ref.h"
#include "binding/static_type_info.h"

namespace Vorn {

class BindingTypeRegistry {
public:
    // Empty: no built-in types until Reset.
    BindingTypeRegistry();
    // Frees every record, whether or not the registry was ever Reset.
    virtual ~BindingTypeRegistry();

    BindingTypeRegistry(const BindingTypeRegistry&) = delete;
    BindingTypeRegistry& operator=(const BindingTypeRegistry&) = delete;

    // Types.

    // Creates and indexes a new type record and returns its builder; when the name is taken the
    // builder is inert and stands on the existing record. The lookup and the insertion are one
    // step. A type is indexed by id too, unless its identity is the one of `void`; a later type of
    // the same identity takes over the id.
    BindingTypeBuilder RegisterType(uint32_t nativeSize, std::string_view name, const StaticTypeInfo& identity,
                                    bool isEnum);
    // The same with T's size, identity and enum-ness.
    template <typename T>
    BindingTypeBuilder RegisterType(std::string_view name)
    {
        return RegisterType(static_cast<uint32_t>(sizeof(T)), name, StaticTypeId<T>(), std::is_enum_v<T>);
    }

    // The type indexed under that id, or null.
    const BindingTypeRecord* FindType(uint32_t typeId) const;
    // The type registered under that name, or null.
    const BindingTypeRecord* FindTypeByName(std::string_view name) const;
    // The name of the first enumerator in name order with that value in the enum of that id; null
    // when no enumerator has it or no type has that id.
    const char* GetEnumValueName(uint32_t typeId, int32_t value) const;

    // Functions.

    // Creates a function with `parameterCount` empty parameters. Unless standalone it is indexed
    // by name, taking over the name from an earlier function of that name, and the generation
    // rises. Every record stays owned by the registry, also a standalone or displaced one, until
    // RemoveFunction or Clear.
    BindingFunctionRecord* AddFunction(std::string_view name, size_t parameterCount, bool standalone = false);
    BindingFunctionRecord* FindFunction(std::string_view name);
    const BindingFunctionRecord* FindFunction(std::string_view name) const;
    // Destroys a record this registry owns, with its handler; when it is the one indexed under its
    // name, the name entry goes and the generation rises. A pointer the registry does not own
    // changes nothing (false).
    bool RemoveFunction(const BindingFunctionRecord* record);

    // Events.

    // The builder of the event of that name: new (created with the payload type) or, inert, the
    // existing one. The lookup and the insertion are one step.
    BindingEventBuilder FindOrCreateEvent(std::string_view name, const BindingTypeRecord* payloadType);
    // Creates the event of that name; when the name is taken the existing event stays as it is and
    // is returned.
    BindingEventRecord* AddEvent(std::string_view name, const BindingTypeRecord* payloadType);
    const BindingEventRecord* FindEvent(std::string_view name) const;
    // Destroys the event of that name, if any.
    bool RemoveEvent(std::string_view name);

    // Whole registry.

    // Clear, then the built-in registrations, then the built flag is set.
    void Reset();
    // Only when the built flag is set: destroys every function, event and type (the generation
    // rises once per indexed function), then clears the flag.
    void Clear();

    // Unordered lists of the indexed records, for the help and the host tables.
    std::vector<const BindingFunctionRecord*> SnapshotFunctions() const;
    std::vector<const BindingTypeRecord*> SnapshotTypes() const;
    std::vector<const BindingEventRecord*> SnapshotEvents() const;

    // Raised by one whenever an indexed function is added or removed.
    uint32_t GetGeneration() const;
    // Set once the built-in types are registered.
    bool IsBuilt() const;

private:
    struct Released;

    BindingEventRecord* FindOrInsertEvent(std::string_view name, const BindingTypeRecord* payloadType, bool& existed);
    // Moves every record out of the maps (under the mutex); the caller destroys them unlocked.
    Released ReleaseAll();

    // Keys view the record's own name, which never changes.
    using FunctionsByName = std::unordered_map<std::string_view, BindingFunctionRecord*>;
    using OwnedFunctions = std::unordered_map<const BindingFunctionRecord*, std::unique_ptr<BindingFunctionRecord>>;
    using EventsByName = std::unordered_map<std::string_view, std::unique_ptr<BindingEventRecord>>;
    using TypesByName = std::unordered_map<std::string_view, std::unique_ptr<BindingTypeRecord>>;
    using TypesById = std::unordered_map<uint32_t, BindingTypeRecord*>;

    uint32_t generation_ = 0;
    FunctionsByName functions_;
    EventsByName events_;
    TypesByName types_;
    TypesById typesById_;
    // The one owner of every function record; `functions_` indexes the reachable ones.
    OwnedFunctions ownedFunctions_;
    mutable std::mutex mutex_;
    bool built_ = false;
};

// The record of the identity's type in the registry, or null (also for a null registry).
const BindingTypeRecord* GetTypeRecord(const StaticTypeInfo& identity, const BindingTypeRegistry* registry);
// {enum or struct, none, record} of the identity's type, or an unset reference when it is not
// registered.
BindingTypeRef ResolveTypeReference(const StaticTypeInfo& identity, const BindingTypeRegistry* registry);

}  // namespace Vorn

/*
 * Keeps the registered types, functions and events behind one mutex. Types and events are owned by
 * name, while functions are owned by address, with a separate name map that points to the current
 * holder of each name. Lookups return plain pointers that are used after the lock is gone, so they
 * hold only until the record is removed. Removed records are first moved out of the maps and then
 * destroyed with the mutex free. Reset empties a built registry and registers the builtins, and
 * Clear acts only on a registry that Reset has marked as built.
 */
#include "binding/binding_type_registry.h"

#include <utility>

#include "binding/builtin_types.h"

namespace Vorn {

namespace {

constexpr size_t kInitialBuckets = 8;

template <typename Map>
void PrepareMap(Map& map)
{
    map.max_load_factor(1.0f);
    map.rehash(kInitialBuckets);
}

}  // namespace

// Records taken out of the registry, destroyed once the mutex is released: their destructors run
// handler and converter code, which may call back into the registry.
struct BindingTypeRegistry::Released {
    OwnedFunctions functions;
    EventsByName events;
    TypesByName types;

    // Dependents first: functions and events refer to types.
    void Destroy() noexcept
    {
        // Left to the implicit destructor, the members would go in reverse order of declaration,
        // types first, so they are cleared explicitly.
        functions.clear();
        events.clear();
        types.clear();
    }
};

BindingTypeRegistry::BindingTypeRegistry()
{
    PrepareMap(functions_);
    PrepareMap(events_);
    PrepareMap(types_);
    PrepareMap(typesById_);
    PrepareMap(ownedFunctions_);
}

BindingTypeRegistry::~BindingTypeRegistry()
{
    // Clear would not do here, because it returns early on a registry that was filled but never
    // marked as built.
    ReleaseAll().Destroy();
}

BindingTypeBuilder BindingTypeRegistry::RegisterType(uint32_t nativeSize, std::string_view name,
                                                     const StaticTypeInfo& identity, bool isEnum)
{
    std::lock_guard lock(mutex_);
    // The first definition of a name wins: the size, identity and enum flag of a later call are
    // ignored, and its builder is inert.
    if (const auto found = types_.find(name); found != types_.end()) {
        return BindingTypeBuilder(this, found->second.get(), true);
    }
    auto record = std::make_unique<BindingTypeRecord>(nativeSize, isEnum, name, identity, this);
    BindingTypeRecord* created = record.get();
    // The key is made from the record's own name, as the argument's text need only live for the
    // call. `created` was taken earlier because the move leaves `record` null.
    types_.emplace(std::string_view(created->name), std::move(record));
    // A type of the `void` identity is found by name only.
    if (created->typeId != StaticTypeId<void>().GetId()) {
        // By id the latest registration wins: two names sharing one identity are both found by
        // name, but the id leads to the second.
        typesById_.insert_or_assign(created->typeId, created);
    }
    return BindingTypeBuilder(this, created, false);
}

const BindingTypeRecord* BindingTypeRegistry::FindType(uint32_t typeId) const
{
    std::lock_guard lock(mutex_);
    const auto found = typesById_.find(typeId);
    return found != typesById_.end() ? found->second : nullptr;
}

const BindingTypeRecord* BindingTypeRegistry::FindTypeByName(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    const auto found = types_.find(name);
    return found != types_.end() ? found->second.get() : nullptr;
}

// Gives null for an unknown type or value. The text belongs to the enumerator, so it must not be
// used after the type is removed.
const char* BindingTypeRegistry::GetEnumValueName(uint32_t typeId, int32_t value) const
{
    const BindingTypeRecord* type = FindType(typeId);
    if (type == nullptr) {
        return nullptr;
    }
    const BindingEnumerator* enumerator = type->FindEnumeratorByValue(value);
    return enumerator != nullptr ? enumerator->name.c_str() : nullptr;
}

BindingFunctionRecord* BindingTypeRegistry::AddFunction(std::string_view name, size_t parameterCount, bool standalone)
{
    auto record = std::make_unique<BindingFunctionRecord>(name, parameterCount, this);
    BindingFunctionRecord* created = record.get();
    std::lock_guard lock(mutex_);
    // Every function is owned here, standalone or not. One that loses its name to a later function
    // stays owned too, and pointers to it remain valid until it is removed or the registry is
    // emptied.
    ownedFunctions_.emplace(created, std::move(record));
    if (!standalone) {
        // Erased and inserted again, not assigned: the key must view the new record's name, since
        // the displaced record may be removed first.
        if (const auto found = functions_.find(name); found != functions_.end()) {
            functions_.erase(found);
        }
        functions_.emplace(std::string_view(created->name), created);
        // The generation follows the named functions only, so a standalone one, which no lookup by
        // name can reach, does not change it.
        ++generation_;
    }
    return created;
}

BindingFunctionRecord* BindingTypeRegistry::FindFunction(std::string_view name)
{
    std::lock_guard lock(mutex_);
    const auto found = functions_.find(name);
    return found != functions_.end() ? found->second : nullptr;
}

const BindingFunctionRecord* BindingTypeRegistry::FindFunction(std::string_view name) const
{
    // The other overload only locks and searches, so the cast leads to no change of the registry's
    // contents.
    return const_cast<BindingTypeRegistry*>(this)->FindFunction(name);
}

bool BindingTypeRegistry::RemoveFunction(const BindingFunctionRecord* record)
{
    // This must stay declared ahead of the lock, since locals are destroyed in reverse order.
    std::unique_ptr<BindingFunctionRecord> removed;  // destroyed after the mutex is released
    std::lock_guard lock(mutex_);
    // Found by address alone: a pointer the registry does not own is never read.
    const auto owned = ownedFunctions_.find(record);
    if (owned == ownedFunctions_.end()) {
        return false;
    }
    // Taken out before the erase, which would otherwise destroy the record while its name is still
    // needed below.
    removed = std::move(owned->second);
    ownedFunctions_.erase(owned);
    // The name goes only if it still leads to this record. If "f" was added twice, removing the
    // first record leaves "f" on the second and the generation as it was.
    if (const auto named = functions_.find(removed->name); named != functions_.end() && named->second == record) {
        functions_.erase(named);
        ++generation_;
    }
    return true;
}

// The search and the insertion share one lock, so two threads asking for the same name get the
// same record. An existing event keeps its payload type, and the one passed in is ignored.
BindingEventRecord* BindingTypeRegistry::FindOrInsertEvent(std::string_view name, const BindingTypeRecord* payloadType,
                                                           bool& existed)
{
    std::lock_guard lock(mutex_);
    if (const auto found = events_.find(name); found != events_.end()) {
        existed = true;
        return found->second.get();
    }
    auto record = std::make_unique<BindingEventRecord>(name, payloadType);
    BindingEventRecord* created = record.get();
    events_.emplace(std::string_view(created->name), std::move(record));
    existed = false;
    return created;
}

BindingEventBuilder BindingTypeRegistry::FindOrCreateEvent(std::string_view name, const BindingTypeRecord* payloadType)
{
    bool existed = false;
    BindingEventRecord* record = FindOrInsertEvent(name, payloadType, existed);
    return BindingEventBuilder(record, existed);
}

BindingEventRecord* BindingTypeRegistry::AddEvent(std::string_view name, const BindingTypeRecord* payloadType)
{
    bool existed = false;
    // The flag is dropped, so callers cannot tell a new event from an existing one;
    // FindOrCreateEvent passes it on in its builder.
    return FindOrInsertEvent(name, payloadType, existed);
}

const BindingEventRecord* BindingTypeRegistry::FindEvent(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    const auto found = events_.find(name);
    return found != events_.end() ? found->second.get() : nullptr;
}

bool BindingTypeRegistry::RemoveEvent(std::string_view name)
{
    std::unique_ptr<BindingEventRecord> removed;  // destroyed after the mutex is released
    std::lock_guard lock(mutex_);
    const auto found = events_.find(name);
    if (found == events_.end()) {
        return false;
    }
    removed = std::move(found->second);
    events_.erase(found);
    return true;
}

void BindingTypeRegistry::Reset()
{
    // On a registry not marked as built this does nothing, so whatever was registered before stays
    // beside the builtins.
    Clear();
    // Called with the mutex free, because the registering methods lock it themselves.
    RegisterBuiltins(*this);
    std::lock_guard lock(mutex_);
    built_ = true;
}

void BindingTypeRegistry::Clear()
{
    {
        std::lock_guard lock(mutex_);
        if (!built_) {
            return;
        }
        // Tested and cleared under one lock, so of two threads calling Clear only one goes on to
        // release the records. The block ends before ReleaseAll, which takes the mutex again.
        built_ = false;
    }
    ReleaseAll().Destroy();
}

BindingTypeRegistry::Released BindingTypeRegistry::ReleaseAll()
{
    Released released;
    std::lock_guard lock(mutex_);
    // Moves on by one for each name dropped, as single removals would: with three named functions,
    // 5 becomes 8.
    generation_ += static_cast<uint32_t>(functions_.size());
    functions_.clear();
    released.functions.swap(ownedFunctions_);
    released.events.swap(events_);
    released.types.swap(types_);
    typesById_.clear();
    // The swaps brought in the new maps of `released`, which were never prepared. The two maps
    // that were only cleared need no such step.
    PrepareMap(ownedFunctions_);
    PrepareMap(events_);
    PrepareMap(types_);
    return released;
}

// Copies pointers, not records, so the caller can walk the list without the lock, but only while
// the records stay registered. Standalone functions and those displaced from their name are left
// out.
std::vector<const BindingFunctionRecord*> BindingTypeRegistry::SnapshotFunctions() const
{
    std::vector<const BindingFunctionRecord*> snapshot;
    std::lock_guard lock(mutex_);
    snapshot.reserve(functions_.size());
    for (const auto& [name, record] : functions_) {
        snapshot.push_back(record);
    }
    return snapshot;
}

// Built from the name map, so types that share an identity are each listed.
std::vector<const BindingTypeRecord*> BindingTypeRegistry::SnapshotTypes() const
{
    std::vector<const BindingTypeRecord*> snapshot;
    std::lock_guard lock(mutex_);
    snapshot.reserve(types_.size());
    for (const auto& [name, record] : types_) {
        snapshot.push_back(record.get());
    }
    return snapshot;
}

std::vector<const BindingEventRecord*> BindingTypeRegistry::SnapshotEvents() const
{
    std::vector<const BindingEventRecord*> snapshot;
    std::lock_guard lock(mutex_);
    snapshot.reserve(events_.size());
    for (const auto& [name, record] : events_) {
        snapshot.push_back(record.get());
    }
    return snapshot;
}

// Two equal readings suggest that the named functions have not changed; types and events do not
// affect the number.
uint32_t BindingTypeRegistry::GetGeneration() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

bool BindingTypeRegistry::IsBuilt() const
{
    std::lock_guard lock(mutex_);
    return built_;
}

const BindingTypeRecord* GetTypeRecord(const StaticTypeInfo& identity, const BindingTypeRegistry* registry)
{
    // A null registry and an unregistered type both give null, so callers cannot tell them apart.
    return registry != nullptr ? registry->FindType(identity.GetId()) : nullptr;
}

BindingTypeRef ResolveTypeReference(const StaticTypeInfo& identity, const BindingTypeRegistry* registry)
{
    const BindingTypeRecord* record = GetTypeRecord(identity, registry);
    if (record == nullptr) {
        // The default reference has the code None, so IsSet() is false and shows that nothing was
        // found.
        return {};
    }
    return {record->isEnum ? BindingTypeCode::Enum : BindingTypeCode::Struct, BindingTypeCode::None, record};
}

}  // namespace Vorn

/*
 * Turns lists of function, type and event records into flat arrays that a reader can walk by count
 * or by next pointer. BuildNativeApiHelp works in two passes: it counts arguments, fields,
 * enumerators and tags and reserves the vectors, then FillFunction, FillType and FillEvent append
 * to them. Entries hold raw pointers into the argument, field, enumerator and tag vectors, so the
 * counting pass must cover all that the fillers append; one element too many would reallocate a
 * vector and leave earlier entries dangling. The finished set is then moved into the caller's
 * object.
 */
#include "binding/native_api_tables.h"

#include <cstring>
#include <utility>

#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"

namespace Vorn {

namespace {

// Reported where there is no name to give, so the type name members are never null. It has static
// storage and so outlives any table set.
constexpr char kNoName[] = "";

// The registered name of the referenced type for a vector, enum, struct or map with a record.
const char* TypeNameOf(const BindingTypeRef& type) noexcept
{
    // The record is consulted for these four codes only; another code gives kNoName even when the
    // reference carries a record.
    switch (type.code) {
    case BindingTypeCode::Vector:
    case BindingTypeCode::Enum:
    case BindingTypeCode::Struct:
    case BindingTypeCode::Map:
        return type.record != nullptr ? type.record->name.c_str() : kNoName;
    default:
        return kNoName;
    }
}

template <typename Entry>
void Zero(Entry& entry) noexcept
{
    // Clears padding too, and the members a filler leaves alone, such as the enumValues pointer of
    // a type with fields. It overwrites the whole entry, so it must run before the first Set.
    std::memset(static_cast<void*>(&entry), 0, sizeof(Entry));
}

// Links each element to the next, the last to null.
template <typename Entry>
void Link(Entry* entries, size_t count) noexcept
{
    // With three entries, 0 points to 1, 1 to 2 and 2 to null. The addresses are stored as they
    // are now, so the array must not move afterwards. A count of 0 touches nothing, so a null
    // array is fine then.
    for (size_t index = 0; index < count; ++index) {
        entries[index].next.Set(index + 1 < count ? &entries[index + 1] : nullptr);
    }
}

// An empty range gives null, because data() + first would point at the place where the next
// record's elements land. With 5 elements stored, first 5 and count 0 would otherwise give such a
// pointer.
template <typename Entry>
Entry* FirstOrNull(std::vector<Entry>& entries, size_t first, size_t count) noexcept
{
    return count != 0 ? entries.data() + first : nullptr;
}

// Skips null records as the fill loops do, and counts repeated tags each time, because AddTags
// stores them each time.
template <typename Record>
size_t CountTags(std::span<const Record* const> records) noexcept
{
    size_t count = 0;
    for (const Record* record : records) {
        if (record != nullptr) {
            count += record->tags.size();
        }
    }
    return count;
}

// The fillers append to arrays reserved at their final size before any entry is filled, so the
// pointers between the arrays stay valid.

// Appends the record's tags to the tag pointer store; returns the first pointer or null.
const char* const* AddTags(const std::vector<std::string>& tags, std::vector<const char*>& store)
{
    if (tags.empty()) {
        return nullptr;
    }
    // The start is kept as an index and made a pointer after the pushes: with 5 tags stored and 2
    // added, the result is data() + 5. Pointers returned by earlier calls still rely on the
    // reserve made by the build.
    const size_t first = store.size();
    for (const std::string& tag : tags) {
        store.push_back(tag.c_str());
    }
    return store.data() + first;
}

// Appends the parameters as one unbroken run and points the entry at its start. If the first
// function had 3 parameters and this one has 2, firstArgument is 3 and the entry gets
// arguments.data() + 3 with count 2.
void FillFunction(NativeFunctionInfo& entry, const BindingFunctionRecord& record,
                  std::vector<NativeArgumentInfo>& arguments, std::vector<const char*>& tags)
{
    Zero(entry);
    entry.name.Set(record.name.c_str());
    entry.nameSpace.Set(record.nameSpace.c_str());

    const size_t firstArgument = arguments.size();
    for (const BindingParameterRecord& parameter : record.parameters) {
        NativeArgumentInfo& argument = arguments.emplace_back();
        Zero(argument);
        // Kind, element kind and type name all come from this one reference, so they describe the
        // same type.
        const BindingTypeRef& type = parameter.GetEffectiveType();
        argument.name.Set(parameter.name.c_str());
        argument.description.Set(parameter.description.c_str());
        argument.kind.Set(ToNativeTypeKind(type.code));
        argument.elementKind.Set(ToNativeTypeKind(type.elementCode));
        argument.typeName.Set(TypeNameOf(type));
        argument.optional = parameter.optional ? 1 : 0;
    }
    const size_t argumentCount = arguments.size() - firstArgument;
    // Linking just this function's run ends its chain with null instead of letting it continue
    // into another function's arguments. It waits for the loop because the count is known only
    // then.
    Link(arguments.data() + firstArgument, argumentCount);
    entry.arguments.Set(FirstOrNull(arguments, firstArgument, argumentCount));
    entry.argumentCount.Set(static_cast<uint32_t>(argumentCount));

    const BindingTypeRef& result = record.GetReportedReturnType();
    entry.returnKind.Set(ToNativeTypeKind(result.code));
    entry.returnElementKind.Set(ToNativeTypeKind(result.elementCode));
    entry.returnTypeName.Set(TypeNameOf(result));
    entry.description.Set(record.description.c_str());
    entry.help.Set(record.help.c_str());
    entry.threadSafe = record.threadSafe ? 1 : 0;
    const char* asyncName = kNoName;
    // Reads the declared returnType, not the reported one used above, and takes the record's name
    // directly, without the code check in TypeNameOf. A function that is not async, or whose
    // return type has no record, keeps kNoName.
    if (record.async && record.returnType.record != nullptr) {
        asyncName = record.returnType.record->name.c_str();
    }
    entry.asyncTypeName.Set(asyncName);
    entry.tags.Set(AddTags(record.tags, tags));
    entry.tagCount.Set(static_cast<uint32_t>(record.tags.size()));
}

// An entry describes either fields or enumerators, and its single count belongs to whichever was
// filled. Fields win when a record has both. BuildNativeApiHelp makes the same choice when it
// counts, so the two tests must change together.
void FillType(NativeTypeInfo& entry, const BindingTypeRecord& record, std::vector<NativeFieldInfo>& fields,
              std::vector<NativeEnumValueInfo>& enumValues, std::vector<const char*>& tags)
{
    Zero(entry);
    entry.name.Set(record.name.c_str());
    entry.nameSpace.Set(record.nameSpace.c_str());
    entry.size.Set(record.nativeSize);
    entry.description.Set(record.description.c_str());
    entry.tags.Set(AddTags(record.tags, tags));
    entry.tagCount.Set(static_cast<uint32_t>(record.tags.size()));

    if (!record.fields.empty()) {
        const size_t first = fields.size();
        for (const BindingFieldRecord& field : record.fields) {
            NativeFieldInfo& info = fields.emplace_back();
            Zero(info);
            const BindingTypeRef& type = field.GetEffectiveType();
            info.name.Set(field.name.c_str());
            info.description.Set(field.description.c_str());
            info.offset.Set(field.offset);
            info.kind.Set(ToNativeTypeKind(type.code));
            info.elementKind.Set(ToNativeTypeKind(type.elementCode));
            info.typeName.Set(TypeNameOf(type));
            info.flags = field.optional ? 1 : 0;
        }
        Link(fields.data() + first, record.fields.size());
        entry.fields.Set(fields.data() + first);
        entry.count.Set(static_cast<uint32_t>(record.fields.size()));
        return;
    }

    // The enumerator map is ordered by name already.
    const size_t first = enumValues.size();
    for (const auto& [enumeratorName, enumerator] : record.enumerators) {
        NativeEnumValueInfo& info = enumValues.emplace_back();
        Zero(info);
        info.name.Set(enumerator.name.c_str());
        info.description.Set(enumerator.description.c_str());
        info.value.Set(enumerator.value);
    }
    const size_t count = enumValues.size() - first;
    Link(enumValues.data() + first, count);
    // A type with neither fields nor enumerators ends here with a null pointer and count 0.
    entry.enumValues.Set(FirstOrNull(enumValues, first, count));
    entry.count.Set(static_cast<uint32_t>(count));
}

// Tags are the only array an event refers to; the payload type is given by name alone, kNoName
// when there is none.
void FillEvent(NativeEventInfo& entry, const BindingEventRecord& record, std::vector<const char*>& tags)
{
    Zero(entry);
    entry.name.Set(record.name.c_str());
    entry.nameSpace.Set(record.nameSpace.c_str());
    entry.payloadTypeName.Set(record.payloadType != nullptr ? record.payloadType->name.c_str() : kNoName);
    entry.description.Set(record.description.c_str());
    entry.tags.Set(AddTags(record.tags, tags));
    entry.tagCount.Set(static_cast<uint32_t>(record.tags.size()));
}

// Counts what the fill loops will append: a list of one record, a null and another record gives 2.
template <typename Record>
size_t CountRecords(std::span<const Record* const> records) noexcept
{
    size_t count = 0;
    for (const Record* record : records) {
        count += record != nullptr ? 1 : 0;
    }
    return count;
}

}  // namespace

uint32_t ToNativeTypeKind(BindingTypeCode code) noexcept
{
    const auto value = static_cast<uint32_t>(code);
    // Codes outside the range collapse to 0: 19 passes unchanged and 20 becomes 0. A code added
    // above 19 is reported as 0 until this bound is raised.
    return value >= 1 && value <= 19 ? value : 0;
}

// A linear scan in table order that compares the name and not the namespace, so the first of
// several equal names is returned. The pointer refers to this set's own array and ends with it.
const NativeFunctionInfo* NativeApiTableSet::FindFunction(std::string_view name) const noexcept
{
    for (const NativeFunctionInfo& entry : functions_) {
        const char* entryName = entry.name.Get();
        if (entryName != nullptr && name == entryName) {
            return &entry;
        }
    }
    return nullptr;
}

const NativeApiTables& BuildNativeApiHelp(NativeApiTableSet& tables,
                                          std::span<const BindingFunctionRecord* const> functions,
                                          std::span<const BindingTypeRecord* const> types,
                                          std::span<const BindingEventRecord* const> events)
{
    // Built aside and swapped in, so a failed build leaves the earlier tables whole.
    NativeApiTableSet built;

    // The first pass only adds up sizes. Functions with 2 and 3 parameters and a null between them
    // give 5.
    size_t argumentCount = 0;
    for (const BindingFunctionRecord* record : functions) {
        argumentCount += record != nullptr ? record->parameters.size() : 0;
    }
    size_t fieldCount = 0;
    size_t enumValueCount = 0;
    for (const BindingTypeRecord* record : types) {
        if (record == nullptr) {
            continue;
        }
        // Must stay the same test as in FillType, or the reserve would go to the wrong array.
        if (!record->fields.empty()) {
            fieldCount += record->fields.size();
        } else {
            enumValueCount += record->enumerators.size();
        }
    }

    // After these reserves the appends below need no further growth, so the pointers taken while
    // the vectors are still filling hold. The tag store serves functions, types and events
    // together, hence the sum of three counts.
    built.functions_.reserve(CountRecords(functions));
    built.arguments_.reserve(argumentCount);
    built.types_.reserve(CountRecords(types));
    built.fields_.reserve(fieldCount);
    built.enumValues_.reserve(enumValueCount);
    built.events_.reserve(CountRecords(events));
    built.tags_.reserve(CountTags(functions) + CountTags(types) + CountTags(events));

    for (const BindingFunctionRecord* record : functions) {
        if (record != nullptr) {
            FillFunction(built.functions_.emplace_back(), *record, built.arguments_, built.tags_);
        }
    }
    for (const BindingTypeRecord* record : types) {
        if (record != nullptr) {
            FillType(built.types_.emplace_back(), *record, built.fields_, built.enumValues_, built.tags_);
        }
    }
    for (const BindingEventRecord* record : events) {
        if (record != nullptr) {
            FillEvent(built.events_.emplace_back(), *record, built.tags_);
        }
    }
    // The top-level arrays are linked once they are complete, since a link needs the final count
    // to know which entry is last.
    Link(built.functions_.data(), built.functions_.size());
    Link(built.types_.data(), built.types_.size());
    Link(built.events_.data(), built.events_.size());

    NativeApiTables& result = built.tables_;
    result.functions.Set(FirstOrNull(built.functions_, 0, built.functions_.size()));
    result.functionCount.Set(static_cast<uint32_t>(built.functions_.size()));
    result.types.Set(FirstOrNull(built.types_, 0, built.types_.size()));
    result.typeCount.Set(static_cast<uint32_t>(built.types_.size()));
    result.events.Set(FirstOrNull(built.events_, 0, built.events_.size()));
    result.eventCount.Set(static_cast<uint32_t>(built.events_.size()));

    // Moving the vectors keeps their buffers, so every pointer above stays valid.
    tables = std::move(built);
    return tables.GetTables();
}

// The snapshot vectors end with this call. That is fine because the tables keep pointers into the
// records, not into these lists.
const NativeApiTables& BuildNativeApiHelp(NativeApiTableSet& tables, const BindingTypeRegistry& registry)
{
    const std::vector<const BindingFunctionRecord*> functions = registry.SnapshotFunctions();
    const std::vector<const BindingTypeRecord*> types = registry.SnapshotTypes();
    const std::vector<const BindingEventRecord*> events = registry.SnapshotEvents();
    return BuildNativeApiHelp(tables, functions, types, events);
}

}  // namespace Vorn

#include "binding/binding_type_builder.h"

#include <algorithm>
#include <utility>

#include "binding/binding_type_records.h"

namespace Vorn {

// Taking the record away is enough to make the source inert, whatever its existed flag says.
BindingTypeBuilder::BindingTypeBuilder(BindingTypeBuilder&& other) noexcept
    : registry_(other.registry_), record_(std::exchange(other.record_, nullptr)), existed_(other.existed_)
{
}

BindingTypeBuilder& BindingTypeBuilder::operator=(BindingTypeBuilder&& other) noexcept
{
    if (this != &other) {
        registry_ = other.registry_;
        record_ = std::exchange(other.record_, nullptr);
        existed_ = other.existed_;
    }
    return *this;
}

namespace {

// Fills keyRunEnds from keyOrder, within the capacity AddField reserved: it cannot throw.
void MarkKeyRuns(BindingTypeRecord& record) noexcept
{
    record.keyRunEnds.clear();
    for (size_t position = 1; position <= record.keyOrder.size(); ++position) {
        if (position == record.keyOrder.size() || !(record.fields[record.keyOrder[position]].GetKey() ==
                                                    record.fields[record.keyOrder[position - 1]].GetKey())) {
            record.keyRunEnds.push_back(static_cast<uint32_t>(position));
        }
    }
}

}  // namespace

BindingTypeBuilder& BindingTypeBuilder::AddField(std::string_view name, std::string_view description, uint32_t offset,
                                                 const StaticTypeInfo& memberIdentity, const BindingTypeRef& type,
                                                 const BindingTypeRef* overrideType, uint32_t flags,
                                                 std::unique_ptr<BindingConverter<>> converter, bool optional)
{
    if (IsInert()) {
        return *this;  // the converter goes with the call
    }
    std::vector<BindingFieldRecord>& fields = record_->fields;
    std::vector<uint32_t>& keyOrder = record_->keyOrder;
    // So the inserts below cannot fail once the field is in.
    keyOrder.reserve(fields.size() + 1);
    record_->keyRunEnds.reserve(fields.size() + 1);
    const auto index = static_cast<uint32_t>(fields.size());
    BindingFieldRecord& field = fields.emplace_back(name, description, memberIdentity, offset);
    // After every field of an equal key, so a later field of the same name is written later.
    const auto position =
        std::upper_bound(keyOrder.begin(), keyOrder.end(), field.GetKey(),
                         [&fields](const BindingKey& key, uint32_t other) { return key < fields[other].GetKey(); });
    keyOrder.insert(position, index);
    MarkKeyRuns(*record_);
    field.type = type;
    if (overrideType != nullptr && overrideType->IsSet()) {
        field.overrideType = *overrideType;
    }
    field.flags = flags;
    field.converter = std::move(converter);
    field.owner = record_;
    field.optional = optional;
    return *this;
}

BindingTypeBuilder& BindingTypeBuilder::AddEnumValue(std::string_view name, int32_t value, std::string_view description)
{
    if (IsInert()) {
        return *this;
    }
    auto found = record_->enumerators.find(name);
    if (found == record_->enumerators.end()) {
        found = record_->enumerators.emplace(std::string(name), BindingEnumerator{}).first;
        found->second.name = found->first;
    }
    // Runs for new and existing names alike: adding "Red" as 1 and then as 2 leaves one enumerator
    // with the value 2.
    found->second.value = value;
    found->second.description = description;
    found->second.owner = record_;
    return *this;
}

BindingTypeBuilder& BindingTypeBuilder::AddTag(std::string_view tag)
{
    // The check for an empty text sits here and not in AppendTag, because AddTags shares AppendTag
    // and keeps empty tags.
    if (!tag.empty()) {
        AppendTag(tag);
    }
    return *this;
}

void BindingTypeBuilder::AppendTag(std::string_view tag)
{
    if (!IsInert()) {
        record_->tags.emplace_back(tag);
    }
}

BindingTypeBuilder& BindingTypeBuilder::SetDescription(std::string_view description)
{
    if (!IsInert()) {
        record_->description = description;
    }
    return *this;
}

BindingTypeBuilder& BindingTypeBuilder::SetNameSpace(std::string_view nameSpace)
{
    if (!IsInert()) {
        record_->nameSpace = nameSpace;
    }
    return *this;
}

}  // namespace Vorn

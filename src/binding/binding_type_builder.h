// The builder returned by registering a struct or enum type: adds members, enumerators, tags and
// texts to the new record. A builder for a name that already existed is inert: every call on it
// changes nothing, so the first definition stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ranges>
#include <string_view>

#include "binding/binding_converter.h"
#include "binding/binding_type_ref.h"
#include "binding/static_type_info.h"

namespace Vorn {

class BindingTypeRegistry;
struct BindingTypeRecord;

class BindingTypeBuilder {
public:
    BindingTypeBuilder(BindingTypeRegistry* registry, BindingTypeRecord* record, bool existed) noexcept
        : registry_(registry), record_(record), existed_(existed)
    {
    }
    // Copies the builder and clears the source's record, so only one builder writes a record.
    BindingTypeBuilder(BindingTypeBuilder&& other) noexcept;
    BindingTypeBuilder& operator=(BindingTypeBuilder&& other) noexcept;
    BindingTypeBuilder(const BindingTypeBuilder&) = delete;
    BindingTypeBuilder& operator=(const BindingTypeBuilder&) = delete;

    // Appends a member. The override type is kept only when it is set; the field owns the
    // converter (an inert builder frees it at once).
    BindingTypeBuilder& AddField(std::string_view name, std::string_view description, uint32_t offset,
                                 const StaticTypeInfo& memberIdentity, const BindingTypeRef& type,
                                 const BindingTypeRef* overrideType, uint32_t flags,
                                 std::unique_ptr<BindingConverter<>> converter, bool optional);

    // Registers one member of native type T at `offset`: its type reference, identity and a new
    // converter (defined in binding/field_registration.h, which callers include).
    template <typename T>
    BindingTypeBuilder& Field(const char* name, uint32_t offset, const char* description = "", uint32_t flags = 0,
                              const BindingTypeRef* overrideType = nullptr);

    // Inserts an enumerator, or overwrites value, description and owner of the one of that name.
    BindingTypeBuilder& AddEnumValue(std::string_view name, int32_t value, std::string_view description = {});

    // Appends one tag; an empty text is skipped.
    BindingTypeBuilder& AddTag(std::string_view tag);
    // Appends every tag, empty ones included.
    template <std::ranges::input_range Tags>
    BindingTypeBuilder& AddTags(const Tags& tags)
    {
        for (const auto& tag : tags) {
            AppendTag(std::string_view(tag));
        }
        return *this;
    }
    BindingTypeBuilder& AddTags(std::initializer_list<std::string_view> tags) { return AddTags<>(tags); }

    BindingTypeBuilder& SetDescription(std::string_view description);
    BindingTypeBuilder& SetNameSpace(std::string_view nameSpace);

    BindingTypeRegistry* GetRegistry() const noexcept { return registry_; }
    // The record the builder stands on: the new one, or the existing one when inert; null once
    // moved from.
    BindingTypeRecord* GetRecord() const noexcept { return record_; }
    bool Existed() const noexcept { return existed_; }
    // Whether calls change nothing: the name existed, or the builder was moved from.
    bool IsInert() const noexcept { return existed_ || record_ == nullptr; }

private:
    void AppendTag(std::string_view tag);

    BindingTypeRegistry* registry_;
    BindingTypeRecord* record_;
    bool existed_;
};

}  // namespace Vorn

// The builder of a registered function: names its parameters in order and adds its tags. A
// builder for a function that already existed is inert, yet still counts the parameters it is
// given, so a caller's parameter positions stay the same either way.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ranges>
#include <string_view>

#include "binding/binding_type_ref.h"

namespace Vorn {

struct BindingFunctionRecord;

class BindingFunctionBuilder {
public:
    BindingFunctionBuilder(BindingFunctionRecord* record, uint32_t nextParameterIndex, bool existed) noexcept
        : record_(record), nextParameterIndex_(nextParameterIndex), existed_(existed)
    {
    }

    // Unless inert: grows the parameters to hold the next index and fills that parameter's name,
    // hash, description and (when given and set) override type. Inert or not, the index rises.
    BindingFunctionBuilder& AddParameter(std::string_view name, std::string_view description = {},
                                         const BindingTypeRef* overrideType = nullptr);

    // Sets parameter [index]'s type (from the handler's signature), optional flag and owner.
    // Returns false, changing nothing, for a null record or an index past the last parameter.
    static bool SetParameterType(BindingFunctionRecord* record, uint32_t index, const BindingTypeRef& type,
                                 bool optional);

    // Unless inert, appends the tags to the function's tags.
    template <std::ranges::input_range Tags>
    BindingFunctionBuilder& AddTags(const Tags& tags)
    {
        if (!IsInert()) {
            for (const auto& tag : tags) {
                AppendTag(std::string_view(tag));
            }
        }
        return *this;
    }
    BindingFunctionBuilder& AddTags(std::initializer_list<std::string_view> tags) { return AddTags<>(tags); }

    BindingFunctionRecord* GetRecord() const noexcept { return record_; }
    uint32_t GetNextParameterIndex() const noexcept { return nextParameterIndex_; }
    bool Existed() const noexcept { return existed_; }
    bool IsInert() const noexcept { return existed_ || record_ == nullptr; }

private:
    void AppendTag(std::string_view tag);

    BindingFunctionRecord* record_;
    uint32_t nextParameterIndex_;
    bool existed_;
};

}  // namespace Vorn

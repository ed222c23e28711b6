/*
 * Fills a function's parameters from two sides: AddParameter sets names and texts at a running
 * position, SetParameterType sets types by index. They share slots and, apart from owner, write
 * different fields.
 */
#include "binding/binding_function_builder.h"

#include "binding/binding_type_records.h"
#include "binding/hash_name.h"

namespace Vorn {

BindingFunctionBuilder& BindingFunctionBuilder::AddParameter(std::string_view name, std::string_view description,
                                                             const BindingTypeRef* overrideType)
{
    if (!IsInert()) {
        auto& parameters = record_->parameters;
        // Grows only when the slot is absent, so existing parameters are kept: with size 0 and
        // index 2 the list becomes 3 long.
        if (parameters.size() <= nextParameterIndex_) {
            parameters.resize(static_cast<size_t>(nextParameterIndex_) + 1);
        }
        BindingParameterRecord& parameter = parameters[nextParameterIndex_];
        parameter.name = name;
        // Hashed from the stored copy, which is NUL-terminated; the view passed in need not be.
        parameter.nameHash = HashName(parameter.name.c_str());
        parameter.description = description;
        if (overrideType != nullptr && overrideType->IsSet()) {
            parameter.overrideType = *overrideType;
        }
        parameter.owner = record_;
    }
    ++nextParameterIndex_;
    return *this;
}

bool BindingFunctionBuilder::SetParameterType(BindingFunctionRecord* record, uint32_t index, const BindingTypeRef& type,
                                              bool optional)
{
    if (record == nullptr || index >= record->parameters.size()) {
        return false;
    }
    BindingParameterRecord& parameter = record->parameters[index];
    parameter.type = type;
    parameter.optional = optional;
    parameter.owner = record;
    return true;
}

void BindingFunctionBuilder::AppendTag(std::string_view tag)
{
    // Needs a non-null record: AddTags checks for inertness once, before its loop.
    record_->tags.emplace_back(tag);
}

}  // namespace Vorn

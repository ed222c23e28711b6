/*
 * Answers a handler's questions about names and types from its function record, with a fallback
 * when there is none.
 */
#include "binding/binding_function_handler.h"

#include "binding/binding_type_records.h"

namespace Vorn {

const char* BindingFunctionHandler::GetParameterName(size_t index) const noexcept
{
    if (function_ == nullptr || index >= function_->parameters.size()) {
        return "";
    }
    // Points into the record's own string, so it holds only while that parameter stays in place
    // unchanged.
    return function_->parameters[index].name.c_str();
}

const BindingTypeRecord* BindingFunctionHandler::GetParameterTypeRecord(size_t index) const noexcept
{
    if (function_ == nullptr || index >= function_->parameters.size()) {
        return nullptr;
    }
    // Reads type, not overrideType, so an override from AddParameter does not affect this.
    return function_->parameters[index].type.record;
}

const BindingTypeRecord* BindingFunctionHandler::GetResultTypeRecord() const noexcept
{
    return function_ != nullptr ? function_->returnType.record : nullptr;
}

}  // namespace Vorn

/*
 * Bounds-checked lookups in a function record's parameters, kept outside the templates so that all
 * handler signatures share them.
 */
#include "api/endpoint_call.h"

namespace Vorn {

const char* EndpointParameterName(const BindingFunctionRecord* function, size_t index) noexcept
{
    if (function == nullptr || index >= function->parameters.size()) {
        return "";
    }
    // Points into the record's own string, so it must not outlive it.
    return function->parameters[index].name.c_str();
}

const BindingTypeRecord* EndpointParameterRecord(const BindingFunctionRecord* function, size_t index) noexcept
{
    if (function == nullptr || index >= function->parameters.size()) {
        return nullptr;
    }
    return function->parameters[index].type.record;
}

}  // namespace Vorn

/*
 * Looks up an endpoint's parameter and result descriptions in its route's function record. For
 * parameters, a missing entry is passed on as a null function, so the endpoint helpers deal with
 * both cases.
 */
#include "api/route_handler.h"

#include "api/endpoint_call.h"
#include "api/route_entry.h"

namespace Vorn {

const char* RouteHandler::GetParameterName(size_t index) const noexcept
{
    return EndpointParameterName(entry_ != nullptr ? entry_->function : nullptr, index);
}

const BindingTypeRecord* RouteHandler::GetParameterType(size_t index) const noexcept
{
    return EndpointParameterRecord(entry_ != nullptr ? entry_->function : nullptr, index);
}

const BindingTypeRecord* RouteHandler::GetResultType() const noexcept
{
    return entry_ != nullptr && entry_->function != nullptr ? entry_->function->returnType.record : nullptr;
}

}  // namespace Vorn

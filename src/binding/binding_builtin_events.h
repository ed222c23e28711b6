// The event structs every registry starts with: generic data, a call to a provided callback (the
// payload of "OnCallback"), and the data, failure and cancellation of an asynchronous operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/static_type_info.h"

namespace Vorn {

struct BindingGenericEvent {
    BindingProperty data;
};

struct BindingCallbackEvent {
    uint32_t id = 0;
    std::vector<BindingProperty> parameters;
};

struct BindingGenericAsyncEvent {
    uint32_t asyncToken = 0;
    BindingProperty data;
};

struct BindingAsyncFailureEvent {
    uint32_t asyncToken = 0;
    std::string error;
};

struct BindingAsyncCancelEvent {
    uint32_t asyncToken = 0;
};

}  // namespace Vorn

VORN_STATIC_TYPE(BindingGenericEvent, Vorn::BindingGenericEvent);
VORN_STATIC_TYPE(BindingCallbackEvent, Vorn::BindingCallbackEvent);
VORN_STATIC_TYPE(BindingGenericAsyncEvent, Vorn::BindingGenericAsyncEvent);
VORN_STATIC_TYPE(BindingAsyncFailureEvent, Vorn::BindingAsyncFailureEvent);
VORN_STATIC_TYPE(BindingAsyncCancelEvent, Vorn::BindingAsyncCancelEvent);

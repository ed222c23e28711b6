// The states of an asynchronous operation, as its events report them.
#pragma once

#include <cstdint>

#include "binding/static_type_info.h"

namespace Vorn {

enum class BindingAsyncState : int32_t {
    None = 0,
    Running = 1,
    Cancelling = 2,
    Cancelled = 3,
    Succeeded = 4,
    Failed = 5,
};

}  // namespace Vorn

VORN_STATIC_TYPE(BindingAsyncState, Vorn::BindingAsyncState);

// The format of the API description: structured records, or Epytext documentation texts.
#pragma once

#include <cstdint>

#include "binding/static_type_info.h"

namespace Vorn {

enum class BindingHelpFormat : int32_t {
    Full = 1,
    Epytext = 2,
};

}  // namespace Vorn

VORN_STATIC_TYPE(BindingHelpFormat, Vorn::BindingHelpFormat);

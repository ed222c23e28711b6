// Fails a result with a message built by Format from a template and its arguments; the readers
// report every positioned error through it.
#pragma once

#include "binding/binding_result.h"
#include "core/format.h"

namespace Vorn {

template <typename... Args>
void SetFormattedError(BindingResult& result, const char* pattern, const Args&... args)
{
    result.SetError(Format(pattern, args...));
}

}  // namespace Vorn

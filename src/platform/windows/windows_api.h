// <windows.h> without the macros that would rename this layer's own functions of the same names.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef GetModuleFileName
#undef LoadLibrary
#undef OutputDebugString

namespace Vorn::Platform {

// A function of a loaded system library under its real type; null when the library or the function
// is missing.
template <typename Function>
Function LookUpFunction(HMODULE module, const char* name)
{
    // Through void (*)(): a cast from it to any function type is the documented escape.
    return module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)))
                             : nullptr;
}

}  // namespace Vorn::Platform

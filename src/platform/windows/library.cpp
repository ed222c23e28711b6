#include "platform/library.h"

#include <string_view>

#include "platform/etw.h"
#include "platform/logical_processor_information.h"
#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

namespace {

template <typename Function>
ProcAddress AsProcAddress(Function function)
{
    return reinterpret_cast<ProcAddress>(function);
}

// This layer's function for a system function it knows; the system's own use another calling
// convention and other record layouts, so callers never get them directly.
ProcAddress Adapter(std::string_view function)
{
    if (function == "GetLogicalProcessorInformation") {
        return AsProcAddress(&GetLogicalProcessorInformation);
    }
    if (function == "EventRegister") {
        return AsProcAddress(&EventRegister);
    }
    if (function == "EventWrite") {
        return AsProcAddress(&EventWrite);
    }
    if (function == "EventUnregister") {
        return AsProcAddress(&EventUnregister);
    }
    return nullptr;
}

}  // namespace

const Library* LoadLibrary(const char* name)
{
    // A library loaded here stays loaded for the life of the process, as its functions are kept.
    return name != nullptr ? reinterpret_cast<const Library*>(::LoadLibraryA(name)) : nullptr;
}

ProcAddress GetProcAddress(const Library* library, const char* name)
{
    if (library == nullptr || name == nullptr) {
        return nullptr;
    }
    const HMODULE module = reinterpret_cast<HMODULE>(const_cast<Library*>(library));
    return ::GetProcAddress(module, name) != nullptr ? Adapter(name) : nullptr;
}

}  // namespace Vorn::Platform

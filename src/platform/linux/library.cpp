/*
 * Answers library and function lookups from a constant table: LoadLibrary finds an entry by name,
 * and GetProcAddress calls that entry's lookup function. The returned pointers refer to static
 * data, so they stay valid and are not to be freed.
 */
#include "platform/library.h"

#include <string_view>

#include "platform/etw.h"
#include "platform/logical_processor_information.h"

namespace Vorn::Platform {

struct Library {
    const char* name;
    ProcAddress (*lookup)(std::string_view function);
};

namespace {

// Erases the function's type; the caller must cast back to the exact signature before calling.
template <typename Function>
ProcAddress AsProcAddress(Function function)
{
    return reinterpret_cast<ProcAddress>(function);
}

ProcAddress LookUpKernel32(std::string_view function)
{
    // The topology directory is checked on each lookup of this name, and callers must be ready for
    // null.
    if (function == "GetLogicalProcessorInformation" && HasLogicalProcessorInformation(kSystemCpuDirectory)) {
        return AsProcAddress(&GetLogicalProcessorInformation);
    }
    return nullptr;
}

ProcAddress LookUpAdvapi32(std::string_view function)
{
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

// Names are stored without ".dll", because LoadLibrary strips it before comparing.
constexpr Library kLibraries[] = {
    {"kernel32", &LookUpKernel32},
    {"advapi32", &LookUpAdvapi32},
};

char LowerAscii(char letter)
{
    return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right)
{
    if (left.size() != right.size()) {
        return false;
    }
    for (size_t index = 0; index < left.size(); ++index) {
        if (LowerAscii(left[index]) != LowerAscii(right[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace

const Library* LoadLibrary(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    std::string_view base(name);
    // "Advapi32.dll" becomes "Advapi32" and matches "advapi32". A bare ".dll" has just 4
    // characters, is left whole and matches nothing.
    if (base.size() > 4 && EqualsIgnoringCase(base.substr(base.size() - 4), ".dll")) {
        base.remove_suffix(4);
    }
    for (const Library& library : kLibraries) {
        if (EqualsIgnoringCase(base, library.name)) {
            return &library;
        }
    }
    return nullptr;
}

ProcAddress GetProcAddress(const Library* library, const char* name)
{
    if (library == nullptr || name == nullptr) {
        return nullptr;
    }
    return library->lookup(name);
}

}  // namespace Vorn::Platform

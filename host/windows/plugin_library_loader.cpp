#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "host/plugin_library.h"

namespace TavHost {

namespace {

std::string LastErrorText()
{
    char text[512] = {};
    const DWORD code = ::GetLastError();
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                          text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string* error)
{
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) {
        *error = "cannot load the plugin " + path + ": " + LastErrorText();
        return nullptr;
    }
    // Pinned: the plugin stays loaded after its handle is freed, as a loaded module stays for the
    // life of the client's process, so its process-wide state remains reachable.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, path.c_str(), &pinned);
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(module, path));
}

PluginLibrary::~PluginLibrary()
{
    ::FreeLibrary(static_cast<HMODULE>(handle_));
}

Vorn::PluginLoadFunction PluginLibrary::LoadFunction(std::string* error) const
{
    const FARPROC symbol = ::GetProcAddress(static_cast<HMODULE>(handle_), Vorn::kPluginLoadFunctionName);
    if (symbol == nullptr) {
        *error = "the plugin " + path_ + " does not export " + Vorn::kPluginLoadFunctionName;
        return nullptr;
    }
    // Through void (*)(): a cast from it to any function type is the documented escape.
    return reinterpret_cast<Vorn::PluginLoadFunction>(reinterpret_cast<void (*)()>(symbol));
}

}  // namespace TavHost

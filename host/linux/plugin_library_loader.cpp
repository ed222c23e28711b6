#include <dlfcn.h>

#include "host/plugin_library.h"

namespace TavHost {

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string* error)
{
    dlerror();
    // The plugin stays mapped after its handle is closed, as a loaded module stays for the life of
    // the client's process: its process-wide state (log manager, pool, the C++ runtime's own
    // buffers) remains reachable, and nothing it registered points into unmapped code.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* reason = dlerror();
        *error = "cannot load the plugin " + path + ": " + (reason != nullptr ? reason : "unknown error");
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, path));
}

PluginLibrary::~PluginLibrary()
{
    dlclose(handle_);
}

Vorn::PluginLoadFunction PluginLibrary::LoadFunction(std::string* error) const
{
    dlerror();
    void* symbol = dlsym(handle_, Vorn::kPluginLoadFunctionName);
    if (symbol == nullptr) {
        *error = "the plugin " + path_ + " does not export " + Vorn::kPluginLoadFunctionName;
        return nullptr;
    }
    return reinterpret_cast<Vorn::PluginLoadFunction>(symbol);
}

}  // namespace TavHost

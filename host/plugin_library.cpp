#include "host/plugin_library.h"

namespace TavHost {

std::unique_ptr<PluginLibrary> PluginLibrary::OpenWithLoad(const std::string& path, Vorn::PluginLoadFunction* load,
                                                           std::string* error)
{
    std::unique_ptr<PluginLibrary> library = Open(path, error);
    if (library == nullptr) return nullptr;
    *load = library->LoadFunction(error);
    if (*load == nullptr) return nullptr;
    return library;
}

}  // namespace TavHost

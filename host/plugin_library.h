// A plugin library opened with the system's loader (dlopen, or LoadLibrary on Windows), and the one
// export the host calls in it.
#pragma once

#include <memory>
#include <string>

#include "records/host_records.h"

namespace TavHost {

class PluginLibrary {
public:
    // Null with a message when the file cannot be loaded.
    static std::unique_ptr<PluginLibrary> Open(const std::string& path, std::string* error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The plugin's load function, or null with a message when the library does not export it.
    Vorn::PluginLoadFunction LoadFunction(std::string* error) const;
    // Open and LoadFunction together: null with a message when either fails.
    static std::unique_ptr<PluginLibrary> OpenWithLoad(const std::string& path, Vorn::PluginLoadFunction* load,
                                                       std::string* error);
    const std::string& Path() const { return path_; }

private:
    PluginLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    void* handle_;
    std::string path_;
};

}  // namespace TavHost

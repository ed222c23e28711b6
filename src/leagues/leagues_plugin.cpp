#include "leagues/leagues_plugin.h"

#include <cstring>
#include <new>

#include "core/memory.h"

namespace Vorn::Client::Leagues {

void LeaguesPlugin::RegisterApi()
{
    // The leagues types and routes are registered here as they are built.
}

bool LeaguesPlugin::OnStart()
{
    return true;
}

LeaguesPlugin* CreateLeaguesPlugin(PluginInitRecord* record, const char* shortName)
{
    void* memory = MemAlloc(sizeof(LeaguesPlugin));
    if (memory == nullptr) {
        return nullptr;
    }
    std::memset(memory, 0, sizeof(LeaguesPlugin));
    LeaguesPlugin* plugin = nullptr;
    try {
        plugin = new (memory) LeaguesPlugin();
    } catch (...) {
        MemFree(memory);
        return nullptr;
    }
    try {
        plugin->Initialize(record, shortName);
    } catch (...) {
        // A half-registered plugin is never handed to the host.
        delete plugin;
        return nullptr;
    }
    return plugin;
}

}  // namespace Vorn::Client::Leagues

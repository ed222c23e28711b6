// The leagues plugin object: everything of the plugin lives in it, from the load call to Shutdown.
#pragma once

#include "plugin/app_module.h"

namespace Vorn::Client::Leagues {

class LeaguesPlugin final : public AppModule {
public:
    LeaguesPlugin() = default;
    ~LeaguesPlugin() override = default;

    void RegisterApi() override;
    bool OnStart() override;
};

// Creates and initializes the plugin object; null when it cannot be created.
LeaguesPlugin* CreateLeaguesPlugin(PluginInitRecord* record, const char* shortName);

}  // namespace Vorn::Client::Leagues

// The plugin's one export, the host's way in.
#include "leagues/leagues_plugin.h"

extern "C" YEV_PLUGIN_EXPORT void* load_yev_leagues(Vorn::PluginInitRecord* record)
{
    if (record == nullptr) {
        return nullptr;
    }
    return Vorn::Client::Leagues::CreateLeaguesPlugin(record, "yev-leagues");
}

/*
 * Holds the API version of the plugin and accepts a core by the first part that differs: 18.1.0
 * passes, 17.9.0 does not.
 */
#include "plugin/plugin_api_version.h"

namespace Vorn {

const ApiVersion& PluginApiVersion()
{
    static const ApiVersion version{18, 0, 0, {}, {}};
    return version;
}

bool IsApiVersionCompatible(const ApiVersion& plugin, const ApiVersion& core)
{
    if (core.major != plugin.major) {
        return false;
    }
    if (core.minor != plugin.minor) {
        return core.minor > plugin.minor;
    }
    return core.patch >= plugin.patch;
}

}  // namespace Vorn

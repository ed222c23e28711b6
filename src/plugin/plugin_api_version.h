// The plugin API version this plugin speaks, and the rule by which a core's version is accepted.
#pragma once

#include "core/api_version.h"

namespace Vorn {

// 18.0.0: compared with the core's version and written back to the host.
const ApiVersion& PluginApiVersion();

// The same major, and a (minor, patch) of the core not lower than the plugin's.
bool IsApiVersionCompatible(const ApiVersion& plugin, const ApiVersion& core);

}  // namespace Vorn

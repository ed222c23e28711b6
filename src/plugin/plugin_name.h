// The names of a plugin: its kind, its short name and the full name the host knows it by
// ("tav-be-yev-leagues").
#pragma once

#include <string>

namespace Vorn {

struct PluginTypeInfo {
    std::string type;
    std::string second;

    bool IsBackend() const { return type == "backend"; }
    bool IsFrontend() const { return type == "frontend"; }
};

// The kind of this plugin: {"backend", ""}.
const PluginTypeInfo& BackendPluginType();

struct PluginName {
    std::string fullName;
    std::string shortName;
    PluginTypeInfo type;

    PluginName() = default;
    PluginName(const std::string& shortName, const PluginTypeInfo& type);

    const std::string& GetShortName() const { return shortName; }
};

// Fills out with the short name, the type and the full name: "tav-be-", "tav-fe-" or, for an
// unknown type (which is logged), "tav-xx-", followed by the short name.
void GetFullNameFromShortNameAndType(PluginName& out, const std::string& shortName, const PluginTypeInfo& type);

}  // namespace Vorn

/*
 * Builds a plugin's full name by putting a prefix chosen by its type before the short name; the
 * constructor fills the object through the same function.
 */
#include "plugin/plugin_name.h"

#include "core/format.h"
#include "core/log.h"

namespace Vorn {

const PluginTypeInfo& BackendPluginType()
{
    static const PluginTypeInfo type{"backend", ""};
    return type;
}

PluginName::PluginName(const std::string& shortName, const PluginTypeInfo& type)
{
    GetFullNameFromShortNameAndType(*this, shortName, type);
}

void GetFullNameFromShortNameAndType(PluginName& out, const std::string& shortName, const PluginTypeInfo& type)
{
    const char* prefix = "tav-xx-";
    if (type.IsBackend()) {
        prefix = "tav-be-";
    } else if (type.IsFrontend()) {
        prefix = "tav-fe-";
    } else {
        // An unknown type is logged but not refused: the name is still built, so type "tool" with
        // short name "abc" gives "tav-xx-abc".
        const std::string message = Format("GetFullNameFromShortNameAndType(\"%1\", \"%2\") called with an unknown type",
                                           shortName, type.type + ':' + type.second);
        Log(ERROR, DBG, "            Plugin Manager| %s", message.c_str());
    }
    out.fullName = prefix + shortName;
    out.shortName = shortName;
    out.type = type;
}

}  // namespace Vorn

/*
 * Builds a version's text and lets Format print one: the FormatArgument specialisation makes the
 * whole string first and passes it on as text.
 */
#include "core/api_version.h"

namespace Vorn {

std::string FormatApiVersion(const ApiVersion& version)
{
    std::string text = Format("%1.%2.%3", version.major, version.minor, version.patch);
    // 1.2.3 with pre-release "rc" and build "7" gives "1.2.3-rc+7".
    if (!version.preRelease.empty()) {
        text += '-';
        text += version.preRelease;
    }
    if (!version.build.empty()) {
        text += '+';
        text += version.build;
    }
    return text;
}

template <>
size_t FormatArgument<ApiVersion>(const FormatPrintContext& context, const void* value)
{
    const std::string text = FormatApiVersion(*static_cast<const ApiVersion*>(value));
    return PrintArgument(context, kFormatKindText, text.c_str());
}

}  // namespace Vorn

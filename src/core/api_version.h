// A plugin API version (major.minor.patch with optional pre-release and build texts) and its
// text form; also a Format argument kind.
#pragma once

#include <cstdint>
#include <string>

#include "core/format.h"

namespace Vorn {

struct ApiVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    std::string preRelease;
    std::string build;
};

// "18.0.3", then "-" and the pre-release text and "+" and the build text when they are not empty.
std::string FormatApiVersion(const ApiVersion& version);

template <>
size_t FormatArgument<ApiVersion>(const FormatPrintContext& context, const void* value);

template <>
struct FormatArgTraits<ApiVersion> : FormatValueArgTraits<ApiVersion> {
};

}  // namespace Vorn

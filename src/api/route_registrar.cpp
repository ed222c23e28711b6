/*
 * Logs a rejected template with an explicit length, since a string_view need not be
 * null-terminated.
 */
#include "api/route_registrar.h"

#include "core/log.h"

namespace Vorn {

void RouteRegistrar::ReportMalformedTemplate(std::string_view path)
{
    Log(LogLevel::ERROR, DBG, "Route template '%.*s' is malformed; the route is not registered",
        static_cast<int>(path.size()), path.data());
}

}  // namespace Vorn

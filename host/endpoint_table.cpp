/*
 * Keeps one endpoint list per plugin handle and finds a request's endpoint by scanning them. Find
 * ranks each template that fits the path and lets EndpointTakesMethod rule out the wrong methods.
 * The endpoint pointer it returns leads into the table, so it must not be used after Set or Remove
 * for that plugin.
 */
#include "host/endpoint_table.h"

#include <utility>

#include "host/path_template.h"

namespace TavHost {

bool EndpointTakesMethod(const EndpointInfo& endpoint, uint32_t method, std::string_view methodText)
{
    if (endpoint.method == 0) return true;
    if (endpoint.method != method) return false;
    return method != 8 || endpoint.methodText == methodText;
}

void EndpointTable::Set(uint32_t pluginHandle, std::vector<EndpointInfo> endpoints)
{
    endpoints_[pluginHandle] = std::move(endpoints);
}

void EndpointTable::Remove(uint32_t pluginHandle)
{
    endpoints_.erase(pluginHandle);
}

const std::vector<EndpointInfo>& EndpointTable::Of(uint32_t pluginHandle) const
{
    // Static, so the returned reference outlives the call.
    static const std::vector<EndpointInfo> kNone;
    const auto found = endpoints_.find(pluginHandle);
    return found != endpoints_.end() ? found->second : kNone;
}

EndpointLookup EndpointTable::Find(uint32_t method, std::string_view methodText, std::string_view path,
                                   std::optional<uint32_t> onlyPlugin) const
{
    EndpointLookup best;
    TemplateRank bestRank;
    for (const auto& [handle, endpoints] : endpoints_) {
        if (onlyPlugin && *onlyPlugin != handle) continue;
        for (const EndpointInfo& endpoint : endpoints) {
            std::optional<TemplateRank> rank = MatchPathTemplate(endpoint.path, path);
            if (!rank) continue;
            best.pathKnown = true;
            if (!EndpointTakesMethod(endpoint, method, methodText)) continue;
            // Strictly greater, so a tie keeps the earlier find; the map goes through plugins by
            // ascending handle.
            if (best.endpoint == nullptr || *rank > bestRank) {
                best.pluginHandle = handle;
                best.endpoint = &endpoint;
                bestRank = std::move(*rank);
            }
        }
    }
    // The chosen endpoint set the flag as well; it may stay true only when no method fits.
    if (best.endpoint != nullptr) best.pathKnown = false;
    return best;
}

}  // namespace TavHost

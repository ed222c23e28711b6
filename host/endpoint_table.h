// The endpoints of the loaded plugins as the host read them from their registration records, and
// the lookup of the one a request is for: by method, and by path against each template.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/registration_reader.h"

namespace TavHost {

struct EndpointLookup {
    uint32_t pluginHandle = 0;
    const EndpointInfo* endpoint = nullptr;  // null when none fits
    // Some endpoint's template fits the path, but none takes the method.
    bool pathKnown = false;
};

class EndpointTable {
public:
    // Replaces what the plugin had.
    void Set(uint32_t pluginHandle, std::vector<EndpointInfo> endpoints);
    void Remove(uint32_t pluginHandle);
    const std::vector<EndpointInfo>& Of(uint32_t pluginHandle) const;

    // The best fit for the path (without its query) among every plugin's endpoints, or only
    // among one plugin's. Templates that fit equally well: the plugin added first, then the
    // endpoint listed first.
    EndpointLookup Find(uint32_t method, std::string_view methodText, std::string_view path,
                        std::optional<uint32_t> onlyPlugin = std::nullopt) const;

private:
    std::map<uint32_t, std::vector<EndpointInfo>> endpoints_;
};

// An endpoint of method 0 takes every method; one of method 8 takes that method with the same text.
bool EndpointTakesMethod(const EndpointInfo& endpoint, uint32_t method, std::string_view methodText);

}  // namespace TavHost

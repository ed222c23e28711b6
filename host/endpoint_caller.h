// One call of a plugin's endpoint: a zeroed reply, the request callback with the endpoint's
// context word, the reply read, its release function called exactly once, a streamed body read
// to its end and deleted.
#pragma once

#include <cstdint>

#include "host/endpoint_request.h"
#include "host/host_response.h"
#include "host/registration_reader.h"

namespace TavHost {

class PluginHost;

// Caps on a streamed body, so that a stream that never ends cannot hold the host.
inline constexpr size_t kMaxStreamedBodyBytes = 64u << 20;
inline constexpr size_t kMaxEmptyStreamReads = 1000;

// Problems with the reply are recorded as host errors; the response then carries an error too.
HostResponse CallPluginEndpoint(PluginHost& host, uint32_t pluginHandle, const EndpointInfo& endpoint,
                                EndpointRequest& request);

}  // namespace TavHost

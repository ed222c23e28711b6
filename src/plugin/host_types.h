// The host's own types: the payloads of its events and of its answers, registered in every
// plugin's type registry so they convert to and from native records.
#pragma once

#include <cstdint>
#include <string>

#include "binding/binding_property.h"
#include "binding/static_type_info.h"

namespace Vorn {

class BindingTypeRegistry;

enum class PluginManagerState : int32_t {
    NotReady = 0,
    PluginsInitialized = 1,
};

struct PluginManagerResource {
    PluginManagerState state = PluginManagerState::NotReady;
};

enum class PluginResourceEventType : int32_t {
    Create = 0,
    Update = 1,
    Delete = 2,
};

// The payload of resource events in both directions.
struct PluginResourceEvent {
    std::string uri;
    PluginResourceEventType eventType = PluginResourceEventType::Create;
    BindingProperty data;
};

struct PluginLcdsEvent {
    std::string clientId;
    std::string subtopic;
    std::string typeName;
    BindingProperty body;
};

// The answer of an LCDS invocation.
struct PluginLcdsResponse {
    std::string typeName;
    BindingProperty body;
};

// The payload of the three service-proxy events.
struct PluginServiceProxyResponse {
    std::string uuid;
    std::string serviceName;
    std::string methodName;
    std::string payload;
    std::string status;
    std::string error;
};

// Registers the host's types and then its events, each tagged "vclient"; a name already
// registered keeps its first definition.
void RegisterHostTypesAndEvents(BindingTypeRegistry& registry);

}  // namespace Vorn

VORN_STATIC_TYPE(PluginManagerState, Vorn::PluginManagerState);
VORN_STATIC_TYPE(PluginManagerResource, Vorn::PluginManagerResource);
VORN_STATIC_TYPE(PluginResourceEventType, Vorn::PluginResourceEventType);
VORN_STATIC_TYPE(PluginResourceEvent, Vorn::PluginResourceEvent);
VORN_STATIC_TYPE(PluginLcdsEvent, Vorn::PluginLcdsEvent);
VORN_STATIC_TYPE(PluginLcdsResponse, Vorn::PluginLcdsResponse);
VORN_STATIC_TYPE(PluginServiceProxyResponse, Vorn::PluginServiceProxyResponse);

/*
 * Describes the host's enums and structs to a plugin's type registry, then declares the events
 * that carry them. Each type gets a name, its enum values or its members with their offsets, and a
 * shared tag. The order matters: enums come before the structs that use them, and events come last
 * because each looks up the record of its payload type.
 */
#include "plugin/host_types.h"

#include <cstddef>

#include "binding/binding_type_registry.h"
#include "binding/field_registration.h"

namespace Vorn {

namespace {

constexpr const char kHostTag[] = "vclient";

// Registers T under `name` with the host's tag and returns the builder, so that the caller can
// chain the enum values or fields.
template <typename T>
BindingTypeBuilder RegisterHostType(BindingTypeRegistry& registry, const char* name)
{
    BindingTypeBuilder builder = registry.RegisterType<T>(name);
    builder.AddTag(kHostTag);
    return builder;
}

// The payload's record is looked up by T's static type id in this same registry, so T must have
// been registered before.
template <typename T>
void RegisterHostEvent(BindingTypeRegistry& registry, const char* name, const char* description)
{
    registry.FindOrCreateEvent(name, GetTypeRecord(StaticTypeId<T>(), &registry))
        .SetDescription(description)
        .AddTag(kHostTag);
}

}  // namespace

// Each struct follows the types its members use: a member's type record is resolved when the
// member is registered.
void RegisterHostTypesAndEvents(BindingTypeRegistry& registry)
{
    // The names are given as text and the numbers come from the enum itself, so a new enumerator
    // needs a line of its own here.
    RegisterHostType<PluginManagerState>(registry, "PluginManagerState")
        .AddEnumValue("NotReady", static_cast<int32_t>(PluginManagerState::NotReady))
        .AddEnumValue("PluginsInitialized", static_cast<int32_t>(PluginManagerState::PluginsInitialized));

    // The offset says where the member lies but not what it is, so the type given to Field must be
    // the member's declared type. Reordering the struct's members is harmless, as offsetof follows
    // the layout.
    RegisterHostType<PluginManagerResource>(registry, "PluginManagerResource")
        .Field<PluginManagerState>("state", offsetof(PluginManagerResource, state));

    RegisterHostType<PluginResourceEventType>(registry, "PluginResourceEventType")
        .AddEnumValue("Create", static_cast<int32_t>(PluginResourceEventType::Create))
        .AddEnumValue("Update", static_cast<int32_t>(PluginResourceEventType::Update))
        .AddEnumValue("Delete", static_cast<int32_t>(PluginResourceEventType::Delete));

    // Uses PluginResourceEventType, registered just above. `data` is a BindingProperty, so the
    // resource's content needs no registered type of its own.
    RegisterHostType<PluginResourceEvent>(registry, "PluginResourceEvent")
        .Field<std::string>("uri", offsetof(PluginResourceEvent, uri))
        .Field<PluginResourceEventType>("eventType", offsetof(PluginResourceEvent, eventType))
        .Field<BindingProperty>("data", offsetof(PluginResourceEvent, data));

    // `typeName` names the server class of the body; LCDS handlers are looked up by it, and the
    // body stays untyped until such a handler converts it.
    RegisterHostType<PluginLcdsEvent>(registry, "PluginLcdsEvent")
        .Field<std::string>("clientId", offsetof(PluginLcdsEvent, clientId))
        .Field<std::string>("subtopic", offsetof(PluginLcdsEvent, subtopic))
        .Field<std::string>("typeName", offsetof(PluginLcdsEvent, typeName))
        .Field<BindingProperty>("body", offsetof(PluginLcdsEvent, body));

    // The same pair of class name and untyped body as in the event; CheckResponse compares the
    // name before the body is used.
    RegisterHostType<PluginLcdsResponse>(registry, "PluginLcdsResponse")
        .Field<std::string>("typeName", offsetof(PluginLcdsResponse, typeName))
        .Field<BindingProperty>("body", offsetof(PluginLcdsResponse, body));

    // All six members are plain strings, the payload included, so nothing inside it is converted
    // at this level.
    RegisterHostType<PluginServiceProxyResponse>(registry, "PluginServiceProxyResponse")
        .Field<std::string>("uuid", offsetof(PluginServiceProxyResponse, uuid))
        .Field<std::string>("serviceName", offsetof(PluginServiceProxyResponse, serviceName))
        .Field<std::string>("methodName", offsetof(PluginServiceProxyResponse, methodName))
        .Field<std::string>("payload", offsetof(PluginServiceProxyResponse, payload))
        .Field<std::string>("status", offsetof(PluginServiceProxyResponse, status))
        .Field<std::string>("error", offsetof(PluginServiceProxyResponse, error));

    RegisterHostEvent<PluginResourceEvent>(registry, "OnJsonApiEvent", "Fired when a resource is changed.");
    RegisterHostEvent<PluginLcdsEvent>(registry, "OnLcdsEvent",
                                       "Fired when a message is received over the LCDS connection.");
    // The three service-proxy events share one payload type, so a receiver can tell them apart
    // only by the event's name.
    RegisterHostEvent<PluginServiceProxyResponse>(registry, "OnServiceProxyUuidEvent",
                                                  "Fired when a uuid-based service proxy message is received.");
    RegisterHostEvent<PluginServiceProxyResponse>(registry, "OnServiceProxyMethodEvent",
                                                  "Fired when a method-based service proxy message is received.");
    RegisterHostEvent<PluginServiceProxyResponse>(registry, "OnServiceProxyAsyncEvent",
                                                  "Fired when an async service proxy message is received.");
}

}  // namespace Vorn

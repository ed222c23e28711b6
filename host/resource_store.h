// Resources that the simulated plugins serve (what a GET of their path answers) and the events a
// change of them, or a message pushed by the game server, sends to the subscribed plugins.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_value.h"

namespace TavHost {

// The event name under which a change of the resource at path is announced: "OnJsonApiEvent"
// and the path's non-empty segments joined by '_', the first three kept (five for
// "yev-platform-config").
std::string ResourceEventName(std::string_view path);
// The event name of a pushed server message: "OnLcdsEvent_" and the class name, '.' as '_'.
std::string LcdsEventName(std::string_view typeName);

enum class ResourceChange { Create, Update, Delete };
const char* ResourceChangeName(ResourceChange change);
// The value a resource event carries: a structure {uri, eventType, data}.
HostValue ResourceEventValue(std::string_view path, ResourceChange change, HostValue data);
// The value a pushed server message carries: a structure {clientId, subtopic, typeName, body}.
HostValue LcdsEventValue(std::string_view typeName, HostValue body, std::string_view clientId,
                         std::string_view subtopic);

// Values by path. It only stores; the host sends the events.
class ResourceStore {
public:
    // Stores the value; returns Create when the path held none, Update otherwise.
    ResourceChange Set(const std::string& path, HostValue value);
    // Removes the value; false when the path held none.
    bool Remove(const std::string& path);
    // Null when absent.
    const HostValue* Find(const std::string& path) const;
    // Whether the path was ever set: its GET is the store's to answer, also once it is removed.
    bool Knows(const std::string& path) const { return values_.count(path) != 0; }

private:
    // nullopt: set once, removed since.
    std::map<std::string, std::optional<HostValue>, std::less<>> values_;
};

}  // namespace TavHost

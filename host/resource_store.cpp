/*
 * Builds the names and payloads of events and keeps resource values by path. The store tells the
 * caller through its return values whether a change was a creation, an update or a removal of
 * something present, which is what choosing an event needs. A removed path stays in the map
 * without a value, so "removed" and "never set" remain distinct.
 */
#include "host/resource_store.h"

#include <utility>
#include <vector>

namespace TavHost {

std::string ResourceEventName(std::string_view path)
{
    std::vector<std::string_view> segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Leading, trailing and doubled slashes produce empty segments, which are dropped.
        if (end > start) segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // "/a/b/c/d" becomes "OnJsonApiEvent_a_b_c". Paths that differ only after the kept segments
    // share one event name.
    const size_t keep = !segments.empty() && segments[0] == "yev-platform-config" ? 5 : 3;
    std::string name = "OnJsonApiEvent";
    for (size_t i = 0; i < segments.size() && i < keep; ++i) {
        name += '_';
        name += segments[i];
    }
    return name;
}

std::string LcdsEventName(std::string_view typeName)
{
    std::string name = "OnLcdsEvent_";
    name += typeName;
    // The prefix has no dot, so going over the whole name changes the type name alone: "a.b.C"
    // gives "OnLcdsEvent_a_b_C".
    for (char& c : name) {
        if (c == '.') c = '_';
    }
    return name;
}

const char* ResourceChangeName(ResourceChange change)
{
    switch (change) {
    case ResourceChange::Create: return "Create";
    case ResourceChange::Update: return "Update";
    case ResourceChange::Delete: return "Delete";
    }
    return "";
}

HostValue ResourceEventValue(std::string_view path, ResourceChange change, HostValue data)
{
    std::vector<HostValue::Member> members;
    members.emplace_back("uri", HostValue::String(path));
    members.emplace_back("eventType", HostValue::String(ResourceChangeName(change)));
    members.emplace_back("data", std::move(data));
    return HostValue::Structure(std::move(members));
}

HostValue LcdsEventValue(std::string_view typeName, HostValue body, std::string_view clientId,
                         std::string_view subtopic)
{
    std::vector<HostValue::Member> members;
    members.emplace_back("clientId", HostValue::String(clientId));
    members.emplace_back("subtopic", HostValue::String(subtopic));
    members.emplace_back("typeName", HostValue::String(typeName));
    members.emplace_back("body", std::move(body));
    return HostValue::Structure(std::move(members));
}

ResourceChange ResourceStore::Set(const std::string& path, HostValue value)
{
    auto [it, inserted] = values_.try_emplace(path);
    // An entry left empty by Remove counts as absent, so setting it again is a Create.
    const bool existed = !inserted && it->second.has_value();
    it->second = std::move(value);
    return existed ? ResourceChange::Update : ResourceChange::Create;
}

bool ResourceStore::Remove(const std::string& path)
{
    const auto it = values_.find(path);
    if (it == values_.end() || !it->second.has_value()) return false;
    // The entry is emptied rather than erased, because Knows must still answer true for this path.
    it->second.reset();
    return true;
}

const HostValue* ResourceStore::Find(const std::string& path) const
{
    const auto it = values_.find(path);
    if (it == values_.end() || !it->second.has_value()) return nullptr;
    // Points into the map: adding other paths leaves it valid, removing this one does not.
    return &*it->second;
}

}  // namespace TavHost

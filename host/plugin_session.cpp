/*
 * Takes one plugin from creation through load and Start to Shutdown, with stage_ deciding which of
 * these calls may go ahead at a given moment. The calls into the plugin run through the host under
 * handle_, which is also the key for its state, endpoints and leftover work. record_ is the shared
 * data: Load fills in the core version, the plugin writes its object and callbacks there, and the
 * later calls use those pointers until Shutdown nulls them.
 */
#include "host/plugin_session.h"

#include <cstring>
#include <utility>

namespace TavHost {

namespace {

// The longest accepted text, "9999999999", fits 64 bits easily, so the sum cannot overflow before
// the range check. "4294967296" passes the length check and fails there. Leading zeros count
// towards the ten characters.
bool ParseNumber(const std::string& text, uint32_t* out)
{
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

bool ParseCoreVersion(const std::string& text, CoreVersion* out)
{
    const size_t first = text.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
    if (second == std::string::npos) return false;
    CoreVersion version;
    if (!ParseNumber(text.substr(0, first), &version.major) ||
        !ParseNumber(text.substr(first + 1, second - first - 1), &version.minor) ||
        !ParseNumber(text.substr(second + 1), &version.patch)) {
        return false;
    }
    *out = version;
    return true;
}

std::string FormatCoreVersion(const CoreVersion& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

// The plugin is registered with the host here, before Load, so that errors during the load can
// already name it by handle_.
PluginSession::PluginSession(PluginHost& host, Vorn::PluginLoadFunction load, std::string name)
    : host_(host), load_(load), handle_(host.AddPlugin(std::move(name)))
{
}

bool PluginSession::Load(const CoreVersion& core, std::string* error)
{
    if (stage_ != Stage::Created) {
        *error = "the plugin is already loaded";
        host_.ReportError("load of plugin '" + host_.PluginName(handle_) + "' called twice");
        return false;
    }
    if (load_ == nullptr) {
        *error = "no load function";
        return false;
    }
    // Zeroing makes a pointer the plugin never writes read as null in the checks below. It also
    // wipes what a failed earlier attempt left, since a failure keeps the stage at Created and
    // Load may be tried again.
    std::memset(&record_, 0, sizeof record_);
    record_.major = core.major;
    record_.minor = core.minor;
    record_.patch = core.patch;
    void* object = nullptr;
    host_.CallIntoPlugin(handle_, "load", [&] { object = load_(&record_); });

    const Vorn::PluginCallbacks* callbacks = record_.callbacks;
    // The null test must come first: a null object would equal an unwritten record_.plugin and
    // pass the comparison after it.
    if (object == nullptr) {
        *error = "the load function returned no plugin object";
    } else if (object != record_.plugin) {
        *error = "the load function returned another object than the one written into the record";
    } else if (callbacks == nullptr || callbacks->Start == nullptr || callbacks->Shutdown == nullptr ||
               callbacks->GetMemoryCounters == nullptr) {
        *error = "the plugin wrote no complete callback record";
    } else if (record_.shortName == nullptr) {
        *error = "the plugin wrote no short name";
    } else {
        // The load counts as done before the endpoints are read, so a bad registration record does
        // not undo it.
        stage_ = Stage::Loaded;
        ReadRegisteredEndpoints();
        return true;
    }
    return false;
}

void PluginSession::ReadRegisteredEndpoints()
{
    // A null registration means no endpoints and no error. The host's list is replaced in either
    // case, with an empty one if reading failed.
    registrationError_.clear();
    std::vector<EndpointInfo> endpoints;
    if (record_.registration != nullptr && !ReadEndpoints(*record_.registration, &endpoints, &registrationError_)) {
        endpoints.clear();
    }
    host_.SetEndpoints(handle_, std::move(endpoints));
}

HostResponse PluginSession::CallEndpoint(uint32_t method, std::string_view url, const EndpointCallOptions& options)
{
    return host_.CallEndpointOf(handle_, method, url, options);
}

std::string PluginSession::ShortName() const
{
    return record_.shortName != nullptr ? record_.shortName : "";
}

RegistrationCounts PluginSession::Counts() const
{
    // These are the announced counts, not checked against the links, so they can be non-zero
    // although ReadEndpoints refused the record.
    RegistrationCounts counts;
    if (const Vorn::HostRegistrationRecord* registration = record_.registration) {
        counts.functions = registration->functionCount.Get();
        counts.types = registration->typeCount.Get();
        counts.events = registration->eventCount.Get();
    }
    return counts;
}

bool PluginSession::Start(bool* answer)
{
    if (stage_ != Stage::Loaded) {
        host_.ReportError(stage_ == Stage::Created ? "Start before the plugin was loaded"
                          : stage_ == Stage::Started
                              ? "Start called twice"
                              : "Start into plugin '" + host_.PluginName(handle_) + "' after its Shutdown");
        return false;
    }
    // The stage moves before the call, so a Start made from inside the plugin's own Start is
    // refused. It stays Started even if the plugin answers false; the return value tells that the
    // call was let through, *answer what the plugin said.
    stage_ = Stage::Started;
    host_.SetState(handle_, PluginHost::PluginState::Started);
    bool result = false;
    Vorn::HostApi* api = host_.Api(handle_);
    host_.CallIntoPlugin(handle_, "Start", [&] { result = record_.callbacks->Start(record_.plugin, api); });
    if (answer != nullptr) *answer = result;
    return true;
}

bool PluginSession::ReadMemoryCounters(Vorn::MemoryStatisticsRecord* record)
{
    if (stage_ == Stage::Created || stage_ == Stage::ShutDown) {
        host_.ReportError(stage_ == Stage::Created
                              ? "GetMemoryCounters before the plugin was loaded"
                              : "GetMemoryCounters into plugin '" + host_.PluginName(handle_) + "' after its Shutdown");
        return false;
    }
    // Counters the plugin does not write read as 0. A refused call above leaves the caller's
    // record untouched.
    std::memset(record, 0, sizeof *record);
    return host_.CallIntoPlugin(handle_, "GetMemoryCounters",
                                [&] { record_.callbacks->GetMemoryCounters(record_.plugin, record); });
}

bool PluginSession::Shutdown()
{
    if (stage_ == Stage::Created || stage_ == Stage::ShutDown) {
        host_.ReportError(stage_ == Stage::Created
                              ? "Shutdown before the plugin was loaded"
                              : "Shutdown into plugin '" + host_.PluginName(handle_) + "' after its Shutdown");
        return false;
    }
    // Shutting down beneath a running callback would let that callback return into a plugin object
    // that is gone.
    if (host_.PluginCallDepth() > 0) {
        host_.ReportError("Shutdown refused: a plugin callback is still running");
        return false;
    }
    host_.CallIntoPlugin(handle_, "Shutdown", [&] { record_.callbacks->Shutdown(record_.plugin); });
    stage_ = Stage::ShutDown;
    host_.SetState(handle_, PluginHost::PluginState::ShutDown);
    // What words 3 to 6 pointed to is gone with the plugin object.
    record_.callbacks = nullptr;
    record_.plugin = nullptr;
    record_.shortName = nullptr;
    record_.registration = nullptr;
    // Taken after the callback, so subscriptions the plugin withdrew during its Shutdown are not
    // listed as leftovers.
    leftover_ = host_.DiscardPluginWork(handle_);
    return true;
}

}  // namespace TavHost

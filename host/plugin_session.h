// One plugin driven through its life by the host: load (the init record in and out), Start,
// memory counters, Shutdown. Calls out of order are refused and reported, never made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/endpoint_request.h"
#include "host/host_response.h"
#include "host/plugin_host.h"
#include "host/registration_reader.h"
#include "records/host_records.h"

namespace TavHost {

struct CoreVersion {
    uint32_t major = 18;
    uint32_t minor = 0;
    uint32_t patch = 0;
};

// "X.Y.Z" with three decimal numbers that fit 32 bits.
bool ParseCoreVersion(const std::string& text, CoreVersion* out);
std::string FormatCoreVersion(const CoreVersion& version);

struct RegistrationCounts {
    uint32_t functions = 0;
    uint32_t types = 0;
    uint32_t events = 0;
};

class PluginSession {
public:
    enum class Stage { Created, Loaded, Started, ShutDown };

    PluginSession(PluginHost& host, Vorn::PluginLoadFunction load, std::string name);

    // Calls the load function once with the core version and checks what came back. The
    // endpoints of the registration record are read then; a record that cannot be read leaves
    // the plugin without endpoints and its message in RegistrationError().
    bool Load(const CoreVersion& core, std::string* error);
    // Start with the plugin's HostApi; false when the call was refused. *answer is the plugin's bool.
    bool Start(bool* answer);
    bool ReadMemoryCounters(Vorn::MemoryStatisticsRecord* record);
    // Refused while any plugin callback is on the stack; afterwards the host drops the plugin's
    // subscriptions and jobs and refuses every call from or into it.
    bool Shutdown();

    Stage GetStage() const { return stage_; }
    uint32_t Handle() const { return handle_; }
    // The record as the plugin left it; words 3 to 6 are cleared once it is shut down.
    const Vorn::PluginInitRecord& Record() const { return record_; }
    CoreVersion WrittenVersion() const { return CoreVersion{record_.major, record_.minor, record_.patch}; }
    std::string ShortName() const;
    const Vorn::HostRegistrationRecord* Registration() const { return record_.registration; }
    RegistrationCounts Counts() const;
    const std::vector<EndpointInfo>& Endpoints() const { return host_.Endpoints(handle_); }
    const std::string& RegistrationError() const { return registrationError_; }
    // Calls this plugin's endpoint that fits the method and the URL (see PluginHost::CallEndpoint).
    HostResponse CallEndpoint(uint32_t method, std::string_view url, const EndpointCallOptions& options = {});
    // Subscriptions the plugin had not withdrawn when its Shutdown returned.
    const std::vector<std::string>& LeftoverSubscriptions() const { return leftover_; }

private:
    void ReadRegisteredEndpoints();

    PluginHost& host_;
    Vorn::PluginLoadFunction load_;
    uint32_t handle_;
    Stage stage_ = Stage::Created;
    Vorn::PluginInitRecord record_{};
    std::vector<std::string> leftover_;
    std::string registrationError_;
};

}  // namespace TavHost

// The simulated login plugin's server gateway: the uuid request and LCDS invoke endpoints on the
// host's local API, answered by the scripted game server, and the service-proxy events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/game_server.h"
#include "host/host_value.h"
#include "host/plugin_host.h"

namespace TavHost {

inline constexpr char kServiceProxyUuidRequestPath[] = "/yev-login/v1/service-proxy-uuid-requests";
inline constexpr char kLcdsInvokePath[] = "/yev-login/v1/session/invoke";

// The six texts of a service-proxy event, in the order the event's structure holds them.
struct ServiceProxyEvent {
    std::string uuid;
    std::string serviceName;
    std::string methodName;
    std::string payload;
    std::string status;
    std::string error;
};
HostValue ServiceProxyEventValue(const ServiceProxyEvent& event);

// What a plugin asked of the gateway, in call order.
struct ServiceProxyCall {
    std::string service;
    std::string method;
    uint32_t pluginHandle = 0;  // the handle the plugin passed
    std::string payload;
    std::string uuid;           // empty when the request failed
};
struct LcdsCall {
    std::string destination;
    std::string method;
    HostValue arguments;  // the argument collection as the plugin sent it
};

class LoginGateway {
public:
    // Adds the two routes to the host. The host and the server must outlive the gateway.
    // A uuid request's answer goes to the plugin handle the request names; a handle other than the
    // caller's is reported as a host error.
    LoginGateway(PluginHost& host, GameServer& server);

    const std::vector<ServiceProxyCall>& ServiceProxyCalls() const { return serviceProxyCalls_; }
    const std::vector<LcdsCall>& LcdsCalls() const { return lcdsCalls_; }

    // A uuid request whose answer the server never sends under its uuid fails once the plugin
    // has yielded `idleYields` times in a row with nothing to run, as the login plugin times out
    // a call to the server: the answer event then carries kAnswerTimedOut. 0 (the default): never,
    // and the host's own idle bound ends the process. Takes the host's idle-yield handler.
    void SetAnswerTimeout(size_t idleYields);
    static constexpr char kAnswerTimedOut[] = "The game server did not answer in time";
    static constexpr char kAnswerTimedOutStatus[] = "504";

    // Server-initiated messages: queued for the plugin with that handle, delivered in the next round.
    void PostUuidEvent(uint32_t pluginHandle, const ServiceProxyEvent& event);
    void PostMethodEvent(uint32_t pluginHandle, const ServiceProxyEvent& event);
    void PostAsyncEvent(uint32_t pluginHandle, const ServiceProxyEvent& event);

private:
    HostAnswer OnUuidRequest(const HostCall& call);
    HostAnswer OnInvoke(const HostCall& call);
    // Posts the timeout answer of every request still unanswered; false when there is none.
    bool TimeOutUnanswered();

    PluginHost& host_;
    GameServer& server_;
    uint64_t nextUuid_ = 1;
    std::optional<std::string> lastUuid_;
    std::vector<ServiceProxyCall> serviceProxyCalls_;
    std::vector<LcdsCall> lcdsCalls_;
    size_t answerTimeout_ = 0;
    // Requests whose own uuid gets no answer, as the timeout answer would carry them.
    std::vector<std::pair<uint32_t, ServiceProxyEvent>> unanswered_;
};

}  // namespace TavHost

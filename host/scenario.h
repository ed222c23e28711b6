// A scenario file read into what tav-host runs: the state the simulated host starts from, the
// game server's scripted answers and the steps. Reading checks everything a run would trip on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_value.h"
#include "host/login_gateway.h"
#include "host/plugin_session.h"
#include "host/scenario_keys.h"

namespace TavHost {

struct ScenarioStep {
    enum class Kind { Request, Set, Delete, LcdsMessage, ServiceProxyEvent, Together, Advance };
    // Which of the gateway's three events a ServiceProxyEvent step sends.
    enum class EventKind { Uuid, Method, Async };

    Kind kind = Kind::Request;
    std::string method;  // Request
    std::string url;     // Request
    std::string path;    // Set, Delete
    // Set: the new value; LcdsMessage: the body; ServiceProxyEvent: the payload when it is given
    // as a value. "$jwt" markers are still in place.
    HostValue value;
    std::string typeName;  // LcdsMessage
    std::string clientId;
    std::string subtopic;
    // ServiceProxyEvent: the event's texts; its payload is `value` as JSON text unless
    // payloadText is set.
    EventKind eventKind = EventKind::Async;
    ServiceProxyEvent event;
    std::optional<std::string> payloadText;
    std::vector<ScenarioStep> together;  // Together
    double seconds = 0;                  // Advance
};

struct Scenario {
    std::optional<CoreVersion> coreVersion;
    // In file order; markers still in place.
    std::vector<std::pair<std::string, HostValue>> resources;
    // The "serviceProxy" and "lcds" objects as written (empty when absent), for the game server,
    // and "streams" for the host.
    HostValue serviceProxy;
    HostValue lcds;
    HostValue streams;
    std::vector<ScenarioStep> steps;
};

// Every set of names the scenario readers accept, the game server's and the streams' included.
std::vector<const ScenarioKeySet*> AcceptedScenarioKeys();
const char* EventKindName(ScenarioStep::EventKind kind);

// Reads scenario text. False with one message saying where: the line, column and byte offset of
// a syntax error, or the key or step (numbered from 1) that is unknown or of the wrong kind.
bool ParseScenario(std::string_view text, Scenario* out, std::string* error);
// The same for a file; the message starts with the file's path.
bool ReadScenarioFile(const std::string& path, Scenario* out, std::string* error);

// "METHOD URL": the method up to the first space, the URL after the spaces that follow it.
bool ParseRequestLine(std::string_view line, std::string* method, std::string* url);
// A step as a line of a report: "GET /x", "set /x", "advance 3600", ...
std::string DescribeStep(const ScenarioStep& step);

}  // namespace TavHost

// The scripted game server behind the login gateway: what each service method (service proxy)
// and each destination method (LCDS) answers, from a scenario or from a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_value.h"
#include "host/scenario_keys.h"
#include "host/script_section.h"
#include "records/host_records.h"

namespace TavHost {

// When the answer event of a service-proxy call reaches the plugin.
enum class Delivery {
    Inline,       // inside the uuid request, before its reply
    AfterYields,  // after `yields` host rounds
    Never,
};

// One answer of a service method.
struct ServiceProxyScript {
    // The JSON text the answer event carries as it is (a scripted "payload" value is written as
    // compact JSON text).
    std::string payloadText;
    // Non-empty: the call failed with this text.
    std::string error;
    std::string status = "200";
    Delivery delivery = Delivery::AfterYields;
    size_t yields = 1;
    // How many times the answer event is sent (2: a duplicate after the first).
    size_t copies = 1;
    // The answer goes out under this uuid instead of the request's.
    std::optional<std::string> uuid;
    // The uuid request hands out the uuid it handed out last again (a fresh one when there was
    // none), or this text, instead of a fresh uuid.
    bool repeatUuid = false;
    std::optional<std::string> requestUuid;
    // The uuid request itself fails with this text and status; no answer event follows.
    std::optional<std::string> requestError;
    uint32_t requestStatus = 500;
};

// One answer of an LCDS destination method.
struct LcdsScript {
    std::string typeName;
    HostValue body;  // empty: the method returned nothing
    // The invoke request fails with this text and status.
    std::optional<std::string> error;
    uint32_t status = 500;
};

// The members a scripted answer of each section may hold.
const ScenarioKeySet& ServiceProxyAnswerKeys();
const ScenarioKeySet& LcdsAnswerKeys();

class GameServer {
public:
    // Answers for "service.method" / "destination.method", used in order, the last repeating.
    // Replaces what was scripted for the key before; an empty list leaves the key unscripted.
    void ScriptServiceProxy(const std::string& key, std::vector<ServiceProxyScript> answers);
    void ScriptLcds(const std::string& key, std::vector<LcdsScript> answers);

    // Reads a scenario's "serviceProxy" or "lcds" object (a structure of key to answer or array
    // of answers). False with a message naming the key and the member when one does not read;
    // nothing is scripted then.
    bool LoadServiceProxyScripts(const Vorn::NativeValue& scripts, std::string* error);
    bool LoadLcdsScripts(const Vorn::NativeValue& scripts, std::string* error);

    // The next answer for the key; nullopt when nothing is scripted for it.
    std::optional<ServiceProxyScript> NextServiceProxyAnswer(const std::string& key);
    std::optional<LcdsScript> NextLcdsAnswer(const std::string& key);

private:
    ScriptedAnswers<ServiceProxyScript> serviceProxy_;
    ScriptedAnswers<LcdsScript> lcds_;
};

}  // namespace TavHost

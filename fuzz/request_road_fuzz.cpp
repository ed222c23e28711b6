// Whole host requests to the leagues plugin's endpoints, with the game server's answers scripted
// by the same input: the plugin (its real load function, linked in) runs in the simulated host,
// fresh for every input, and every request must get an answer without the host seeing a fault.
//
// The input is text, one item a line. Requests are separated by a line "--"; each begins with
//   METHOD URL
// and the items after it up to the next "--" belong to it:
//   H name: value     a header                  A name=json   a host argument (A =json: positional)
//   C type            the content type          B text        a body line (lines joined with \n)
//   U number          the request's user word   X             the URL passed raw, query and all
//   S key mode text   an answer of the service method "service.method"; the mode's letters:
//                     i inline, 1-9 after that many rounds, n never, e the text is the error,
//                     r the uuid request fails with the text, u under a uuid of no request,
//                     d sent twice, p the uuid request hands out the uuid of the one before;
//                     otherwise the text is the payload
//   L key class json  an answer of the LCDS method "destination.method" (class "-": none);
//                     L key !text: the invoke fails with the text
//   R path json       a resource set before the request     D path   the resource deleted
//   M class json      a server message pushed before the request
//   W path json       a resource set that reaches the plugin in the request's first round
//   T seconds         the host's clock moved on after the request
//   J                 (anywhere) the host runs every job inside the ScheduleJob that hands it over
// The answers of all requests are scripted before the plugin starts; those of one key are used in
// order, the last repeating, and unscripted keys answer 404.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "host/game_server.h"
#include "host/host_value_json.h"
#include "host/login_gateway.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "host/registration_reader.h"
#include "records/host_records.h"

extern "C" void* load_yev_leagues(Vorn::PluginInitRecord* record);

namespace {

using TavHost::HostValue;

// Idle rounds after which a server answer that never comes times out, as the login plugin does.
constexpr size_t kAnswerTimeoutYields = 4;
// Bounds that keep one input short: its lines, and how far it moves the host's clock.
constexpr double kMaxAdvanceSeconds = 3600;
constexpr size_t kMaxLines = 64;
constexpr size_t kMaxRequests = 8;
constexpr uint32_t kMethodGet = 2;

// The state every input starts from: a signed-in player with the league service on.
const std::pair<const char*, const char*> kBaseline[] = {
    {"/yev-login/v1/session", R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"},
    {"/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled", "true"},
    {"/yev-platform-config/v1/namespaces/SeasonReward", "{}"},
    {"/yev-gameflow/v1/session", R"({"phase":"None"})"},
    {"/yev-summoner/v1/summoners/21", R"({"summonerId":21,"accountId":2100})"},
};

struct StateStep {
    enum class Kind { Set, Delete, Message } kind = Kind::Set;
    std::string target;  // a path or a class name
    std::string json;
    // Run until idle before the request; otherwise the change arrives while the request runs.
    bool settle = true;
};

struct RoadRequest {
    std::string method;
    std::string url;
    TavHost::EndpointCallOptions call;
    std::vector<StateStep> steps;
    double advance = 0;
};

struct RoadInput {
    std::map<std::string, std::vector<TavHost::ServiceProxyScript>> serviceProxy;
    std::map<std::string, std::vector<TavHost::LcdsScript>> lcds;
    std::vector<RoadRequest> requests;
    bool runJobsAtOnce = false;
};

// JSON as the typed value; text that is not JSON stays a string.
HostValue ValueOf(std::string_view text)
{
    HostValue value;
    if (!TavHost::ParseHostValueJson(text, &value)) value = HostValue::String(text);
    return value;
}

// Splits off the first word (up to a space); the rest follows the space.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view text)
{
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return {text, {}};
    return {text.substr(0, space), text.substr(space + 1)};
}

TavHost::ServiceProxyScript ServiceProxyAnswer(std::string_view mode, std::string_view text)
{
    TavHost::ServiceProxyScript script;
    for (const char letter : mode) {
        if (letter == 'i') {
            script.delivery = TavHost::Delivery::Inline;
        } else if (letter >= '1' && letter <= '9') {
            script.delivery = TavHost::Delivery::AfterYields;
            script.yields = static_cast<size_t>(letter - '0');
        } else if (letter == 'n') {
            script.delivery = TavHost::Delivery::Never;
        } else if (letter == 'e') {
            script.error = std::string(text);
            script.status = "500";
        } else if (letter == 'r') {
            script.requestError = std::string(text);
        } else if (letter == 'u') {
            script.uuid = "ffffffff-0000-4000-8000-000000000000";
        } else if (letter == 'd') {
            script.copies = 2;
        } else if (letter == 'p') {
            script.repeatUuid = true;
        }
    }
    if (script.error.empty() && !script.requestError) script.payloadText = std::string(text);
    return script;
}

TavHost::LcdsScript LcdsAnswer(std::string_view rest)
{
    TavHost::LcdsScript script;
    if (!rest.empty() && rest.front() == '!') {
        script.error = std::string(rest.substr(1));
        return script;
    }
    const auto [typeName, body] = FirstWord(rest);
    if (typeName != "-") script.typeName = std::string(typeName);
    if (!body.empty()) script.body = ValueOf(body);
    return script;
}

void ReadItem(std::string_view line, RoadInput* input)
{
    if (line.empty()) return;
    RoadRequest& request = input->requests.back();
    const char tag = line.front();
    const std::string_view rest = line.size() > 2 ? line.substr(2) : std::string_view();
    switch (tag) {
        case 'H': {
            const size_t colon = rest.find(':');
            const std::string_view name = rest.substr(0, colon);
            std::string_view value = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            request.call.headers.emplace_back(std::string(name), std::string(value));
            break;
        }
        case 'A': {
            const size_t equals = rest.find('=');
            TavHost::EndpointArgument argument;
            if (equals != 0 && equals != std::string_view::npos) argument.name = std::string(rest.substr(0, equals));
            argument.value = ValueOf(equals == std::string_view::npos ? rest : rest.substr(equals + 1));
            request.call.arguments.push_back(std::move(argument));
            break;
        }
        case 'C':
            request.call.contentType = std::string(rest);
            break;
        case 'B':
            if (request.call.body) {
                request.call.body->push_back('\n');
                request.call.body->append(rest);
            } else {
                request.call.body = std::string(rest);
            }
            break;
        case 'U':
            request.call.userWord = static_cast<uint32_t>(std::strtoul(std::string(rest).c_str(), nullptr, 10));
            break;
        case 'X':
            request.call.raw = true;
            break;
        case 'S': {
            const auto [key, afterKey] = FirstWord(rest);
            const auto [mode, text] = FirstWord(afterKey);
            input->serviceProxy[std::string(key)].push_back(ServiceProxyAnswer(mode, text));
            break;
        }
        case 'L': {
            const auto [key, answer] = FirstWord(rest);
            input->lcds[std::string(key)].push_back(LcdsAnswer(answer));
            break;
        }
        case 'R':
        case 'W':
        case 'D':
        case 'M': {
            const auto [target, json] = FirstWord(rest);
            const StateStep::Kind kind = tag == 'D'   ? StateStep::Kind::Delete
                                         : tag == 'M' ? StateStep::Kind::Message
                                                      : StateStep::Kind::Set;
            request.steps.push_back(StateStep{kind, std::string(target), std::string(json), tag != 'W'});
            break;
        }
        case 'J':
            input->runJobsAtOnce = true;
            break;
        case 'T': {
            const double seconds = std::strtod(std::string(rest).c_str(), nullptr);
            // NaN fails both comparisons and stays 0.
            if (seconds > 0) request.advance = seconds < kMaxAdvanceSeconds ? seconds : kMaxAdvanceSeconds;
            break;
        }
        default:
            break;
    }
}

RoadInput ReadInput(std::string_view text)
{
    RoadInput input;
    size_t lines = 0;
    bool startsRequest = true;
    while (!text.empty() && lines++ < kMaxLines) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line == "--") {
            if (input.requests.size() == kMaxRequests) break;
            startsRequest = true;
        } else if (startsRequest) {
            const auto [method, url] = FirstWord(line);
            RoadRequest& request = input.requests.emplace_back();
            request.method = std::string(method);
            request.url = std::string(url);
            request.call.methodText = request.method;
            startsRequest = false;
        } else {
            ReadItem(line, &input);
        }
    }
    return input;
}

void ApplyStep(TavHost::PluginHost& host, const StateStep& step)
{
    switch (step.kind) {
        case StateStep::Kind::Set:
            host.SetResource(step.target, ValueOf(step.json));
            break;
        case StateStep::Kind::Delete:
            host.DeleteResource(step.target);
            break;
        case StateStep::Kind::Message:
            host.PushLcdsMessage(step.target, ValueOf(step.json));
            break;
    }
    if (step.settle) Vorn::Fuzz::Check(host.RunUntilIdle(), "the plugin settles after a change of state");
}

// An answer says something: an error, a status, or a value; every GET endpoint answers a record
// or a list, so only other methods may succeed with nothing.
bool HasAnswer(const TavHost::HostResponse& response, uint32_t method)
{
    if (response.error.has_value() || response.status != 0) return true;
    return method != kMethodGet || response.value.Kind() != Vorn::NativeKindEmpty;
}

void Send(TavHost::PluginHost& host, TavHost::PluginSession& session, const RoadRequest& request)
{
    for (const StateStep& step : request.steps) ApplyStep(host, step);
    const uint32_t method = TavHost::MethodCode(request.method);
    const TavHost::HostResponse response = session.CallEndpoint(method, request.url, request.call);
    Vorn::Fuzz::Check(HasAnswer(response, method), "every request gets an answer");
    Vorn::Fuzz::Check(host.WaitStack().empty(), "no wait is left open after the request");
    Vorn::Fuzz::Check(host.RunUntilIdle(), "the plugin settles after the request");
    if (request.advance > 0) Vorn::Fuzz::Check(host.Advance(request.advance), "the plugin settles as time passes");
    Vorn::Fuzz::Check(host.OutstandingReplies() == 0, "every reply of the host is released");
}

void RunRequests(const RoadInput& input)
{
    TavHost::HostOptions options;
    // A contract violation of the plugin, or a reply the host cannot read, ends the run there.
    options.abortOnViolation = true;
    options.runJobsAtOnce = input.runJobsAtOnce;
    TavHost::PluginHost host(options);
    TavHost::GameServer server;
    TavHost::LoginGateway gateway(host, server);
    gateway.SetAnswerTimeout(kAnswerTimeoutYields);
    for (const auto& [key, answers] : input.serviceProxy) server.ScriptServiceProxy(key, answers);
    for (const auto& [key, answers] : input.lcds) server.ScriptLcds(key, answers);
    for (const auto& [path, json] : kBaseline) host.SeedResource(path, ValueOf(json));

    TavHost::PluginSession session(host, &load_yev_leagues, "tav-be-yev-leagues");
    std::string error;
    Vorn::Fuzz::Check(session.Load({}, &error), "the plugin loads");
    bool started = false;
    Vorn::Fuzz::Check(session.Start(&started) && started, "the plugin starts");
    Vorn::Fuzz::Check(host.RunUntilIdle(), "the plugin settles after its start");

    for (const RoadRequest& request : input.requests) Send(host, session, request);
    Vorn::Fuzz::Check(session.Shutdown(), "the plugin shuts down");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunRequests(ReadInput(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}

#include "host/scenario.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "host/game_server.h"
#include "host/host_json_allocator.h"
#include "host/host_value_json.h"
#include "host/streamed_reply.h"
#include "host/token_minter.h"

namespace TavHost {

namespace {


std::string Position(std::string_view text, size_t offset)
{
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte offset " +
           std::to_string(offset) + ")";
}

// The syntax check runs first so that a broken file is reported where it breaks.
bool CheckSyntax(std::string_view text, std::string* error)
{
    // The reader takes a NUL for the end of its input, so without this check anything behind one
    // would be ignored silently.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        *error = "not valid JSON at " + Position(text, nul) + ": a NUL byte";
        return false;
    }
    rapidjson::MemoryStream memory(text.data(), text.size());
    // This stream steps over a UTF-8 byte order mark at the start, so the mark is not reported as
    // a syntax error.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, HostJsonAllocator> reader;
    rapidjson::BaseReaderHandler<> ignore;
    // The iterative mode keeps the nesting on the reader's own stack, so deeply nested input
    // cannot exhaust the call stack here. The parsed events go to a handler that ignores them;
    // just the result matters.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(input, ignore);
    if (!result.IsError()) return true;
    *error = "not valid JSON at " + Position(text, result.Offset()) + ": " +
             rapidjson::GetParseError_En(result.Code());
    return false;
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// A null name becomes "", because a string_view must not be built from null.
const char* FieldName(const Vorn::NativeField& field)
{
    const char* name = field.name.Get();
    return name != nullptr ? name : "";
}

// The members of a structure, as (name, value) views; empty for anything else.
std::vector<std::pair<std::string_view, const Vorn::NativeValue*>> Members(const Vorn::NativeValue& value)
{
    std::vector<std::pair<std::string_view, const Vorn::NativeValue*>> members;
    if (value.kind.Get() != Vorn::NativeKindStructure) return members;
    const Vorn::NativeField* fields = value.structure.data.Get();
    // A null data pointer counts as no members, whatever size says. The returned names and
    // pointers are borrowed from value.
    const uint32_t count = fields != nullptr ? value.structure.size.Get() : 0;
    for (uint32_t i = 0; i < count; ++i) members.emplace_back(FieldName(fields[i]), &fields[i].value);
    return members;
}

bool IsNumber(const Vorn::NativeValue& value)
{
    const uint32_t kind = value.kind.Get();
    return kind == Vorn::NativeKindSigned || kind == Vorn::NativeKindUnsigned || kind == Vorn::NativeKindFloat;
}

double NumberOf(const Vorn::NativeValue& value)
{
    // Call this after IsNumber has accepted the value: any kind other than the two integer ones is
    // read as a float.
    switch (value.kind.Get()) {
        case Vorn::NativeKindSigned:
            return static_cast<double>(value.signedValue.Get());
        case Vorn::NativeKindUnsigned:
            return static_cast<double>(value.unsignedValue.Get());
        default:
            return value.floatValue.Get();
    }
}

std::string WrongKind(const std::string& where, std::string_view key, const char* expected,
                      const Vorn::NativeValue& value)
{
    return where + ": " + Quoted(key) + " must be " + expected + ", not " + NativeKindName(value.kind.Get());
}

bool ReadText(const Vorn::NativeValue& value, const std::string& where, std::string_view key, std::string* out,
              std::string* error)
{
    // An empty string is still a string and passes; callers that need content check for it
    // themselves. *out is written on success alone.
    const std::optional<std::string_view> text = NativeText(value);
    if (!text) {
        *error = WrongKind(where, key, "a string", value);
        return false;
    }
    out->assign(*text);
    return true;
}

bool ReadPath(const Vorn::NativeValue& value, const std::string& where, std::string_view key, std::string* out,
              std::string* error)
{
    if (!ReadText(value, where, key, out, error)) return false;
    // The empty test also guards front(), which is undefined on an empty string. *out already
    // holds the refused text at this point, and the message quotes it.
    if (out->empty() || out->front() != '/') {
        *error = where + ": " + Quoted(key) + " must be a path that starts with '/', not " + Quoted(*out);
        return false;
    }
    return true;
}

bool CopyValue(const Vorn::NativeValue& value, const std::string& where, HostValue* out, std::string* error)
{
    std::string problem;
    // The copy comes first and the marker check second, so *out may be filled even though false is
    // returned. Callers must go by the return value.
    if (!HostValue::CopyOf(value, out, &problem)) {
        *error = where + ": " + problem;
        return false;
    }
    return CheckJwtMarkers(value, where, error);
}

// Rejects a key given twice in one object: the reader keeps both and a later one would win silently.
bool CheckUniqueKeys(const std::vector<std::pair<std::string_view, const Vorn::NativeValue*>>& members,
                     const std::string& where, std::string* error)
{
    // The set holds views, not copies, which is enough because the members outlive this call.
    std::set<std::string_view> seen;
    for (const auto& [name, value] : members) {
        if (!seen.insert(name).second) {
            *error = where + ": " + Quoted(name) + " given twice";
            return false;
        }
    }
    return true;
}

// Refuses a name outside the object's key set, naming the ones it takes.
bool CheckKnown(const std::vector<std::pair<std::string_view, const Vorn::NativeValue*>>& members,
                const ScenarioKeySet& keys, const std::string& where, std::string* error)
{
    for (const auto& [name, value] : members) {
        if (!keys.Has(name)) {
            *error = where + ": unknown key " + Quoted(name) + " (known: " + keys.List() + ")";
            return false;
        }
    }
    return true;
}

const ScenarioKeySet& TopKeys()
{
    static const ScenarioKeySet keys(
        "Top-level keys", {"coreVersion", "description", "resources", "serviceProxy", "lcds", "streams", "steps"});
    return keys;
}

const ScenarioKeySet& LcdsMessageKeys()
{
    static const ScenarioKeySet keys("lcdsMessage", {"typeName", "body", "clientId", "subtopic"});
    return keys;
}

const ScenarioKeySet& ServiceProxyEventKeys()
{
    static const ScenarioKeySet keys("serviceProxyEvent", {"kind", "uuid", "serviceName", "methodName", "payload",
                                                           "payloadText", "status", "error"});
    return keys;
}

bool ReadLcdsMessage(const Vorn::NativeValue& message, const std::string& where, ScenarioStep* step,
                     std::string* error)
{
    if (message.kind.Get() != Vorn::NativeKindStructure) {
        *error = WrongKind(where, "lcdsMessage", "an object", message);
        return false;
    }
    const auto members = Members(message);
    if (!CheckUniqueKeys(members, where + " lcdsMessage", error)) return false;
    if (!CheckKnown(members, LcdsMessageKeys(), where + " lcdsMessage", error)) return false;
    bool hasTypeName = false;
    for (const auto& [name, value] : members) {
        if (name == "typeName") {
            hasTypeName = true;
            if (!ReadText(*value, where, name, &step->typeName, error)) return false;
        } else if (name == "body") {
            if (!CopyValue(*value, where + " lcdsMessage body", &step->value, error)) return false;
        } else if (name == "clientId") {
            if (!ReadText(*value, where, name, &step->clientId, error)) return false;
        } else if (name == "subtopic") {
            if (!ReadText(*value, where, name, &step->subtopic, error)) return false;
        }
    }
    if (!hasTypeName || step->typeName.empty()) {
        *error = where + ": lcdsMessage needs a non-empty \"typeName\"";
        return false;
    }
    return true;
}

bool ReadServiceProxyEvent(const Vorn::NativeValue& object, const std::string& where, ScenarioStep* step,
                           std::string* error)
{
    const std::string inside = where + " serviceProxyEvent";
    if (object.kind.Get() != Vorn::NativeKindStructure) {
        *error = WrongKind(where, "serviceProxyEvent", "an object", object);
        return false;
    }
    const auto members = Members(object);
    if (!CheckUniqueKeys(members, inside, error) || !CheckKnown(members, ServiceProxyEventKeys(), inside, error)) {
        return false;
    }
    step->event.status = "200";
    bool hasKind = false;
    bool hasPayload = false;
    for (const auto& [name, value] : members) {
        if (name == "kind") {
            std::string kind;
            if (!ReadText(*value, inside, name, &kind, error)) return false;
            const ScenarioStep::EventKind kinds[] = {ScenarioStep::EventKind::Uuid, ScenarioStep::EventKind::Method,
                                                     ScenarioStep::EventKind::Async};
            for (const ScenarioStep::EventKind candidate : kinds) {
                if (kind == EventKindName(candidate)) {
                    step->eventKind = candidate;
                    hasKind = true;
                }
            }
            if (!hasKind) {
                *error = inside + ": \"kind\" must be \"uuid\", \"method\" or \"async\", not " + Quoted(kind);
                return false;
            }
        } else if (name == "payload") {
            hasPayload = true;
            if (!CopyValue(*value, inside + " payload", &step->value, error)) return false;
        } else if (name == "payloadText") {
            std::string text;
            if (!ReadText(*value, inside, name, &text, error)) return false;
            step->payloadText = std::move(text);
        } else if (name == "status" && IsNumber(*value)) {
            step->event.status = NativeToJson(*value);
        } else {
            std::string* const texts[] = {&step->event.uuid, &step->event.serviceName, &step->event.methodName,
                                          &step->event.status, &step->event.error};
            const char* const names[] = {"uuid", "serviceName", "methodName", "status", "error"};
            for (size_t i = 0; i < std::size(names); ++i) {
                if (name == names[i] && !ReadText(*value, inside, name, texts[i], error)) return false;
            }
        }
    }
    if (!hasKind) {
        *error = inside + ": needs a \"kind\": \"uuid\", \"method\" or \"async\"";
        return false;
    }
    if (hasPayload && step->payloadText) {
        *error = inside + ": \"payload\" and \"payloadText\" exclude each other";
        return false;
    }
    return true;
}

// The key that names a step's kind, and the other keys each kind allows.
struct StepShape {
    // The key doubles as the word for the step in error messages.
    const char* key;
    ScenarioStep::Kind kind;
    std::vector<const char*> others;
};
const std::vector<StepShape>& StepShapes()
{
    static const std::vector<StepShape> shapes = {
        {"request", ScenarioStep::Kind::Request, {}},
        {"set", ScenarioStep::Kind::Set, {"value"}},
        {"delete", ScenarioStep::Kind::Delete, {}},
        {"lcdsMessage", ScenarioStep::Kind::LcdsMessage, {}},
        {"serviceProxyEvent", ScenarioStep::Kind::ServiceProxyEvent, {}},
        {"together", ScenarioStep::Kind::Together, {}},
        {"advance", ScenarioStep::Kind::Advance, {}},
    };
    return shapes;
}

const ScenarioKeySet& StepKeys()
{
    static const ScenarioKeySet keys = [] {
        std::vector<std::string_view> names;
        for (const StepShape& shape : StepShapes()) {
            names.push_back(shape.key);
            names.insert(names.end(), shape.others.begin(), shape.others.end());
        }
        return ScenarioKeySet("Steps", std::move(names));
    }();
    return keys;
}

// What a step inside "together" may do: start something, not move time or nest.
bool StartsAlongside(ScenarioStep::Kind kind)
{
    return kind != ScenarioStep::Kind::Together && kind != ScenarioStep::Kind::Advance;
}

bool ReadStep(const Vorn::NativeValue& item, const std::string& where, ScenarioStep* step, std::string* error)
{
    if (item.kind.Get() != Vorn::NativeKindStructure) {
        *error = where + ": a step must be an object, not " + std::string(NativeKindName(item.kind.Get()));
        return false;
    }
    const auto members = Members(item);
    if (!CheckUniqueKeys(members, where, error)) return false;

    const StepShape* shape = nullptr;
    for (const auto& [name, value] : members) {
        for (const StepShape& candidate : StepShapes()) {
            if (name != candidate.key) continue;
            if (shape != nullptr) {
                *error = where + ": one step holds one action, not both " + Quoted(shape->key) + " and " +
                         Quoted(name);
                return false;
            }
            shape = &candidate;
        }
    }
    if (shape == nullptr) {
        std::string kinds;
        for (const StepShape& candidate : StepShapes()) kinds += (kinds.empty() ? "" : ", ") + Quoted(candidate.key);
        *error = where + ": unknown step; a step holds one of " + kinds;
        return false;
    }
    for (const auto& [name, value] : members) {
        if (name == shape->key) continue;
        bool allowed = false;
        for (const char* other : shape->others) allowed = allowed || name == other;
        if (!allowed) {
            *error = where + ": unknown key " + Quoted(name) + " in a " + shape->key + " step";
            return false;
        }
    }

    step->kind = shape->kind;
    const Vorn::NativeValue& main = *NativeMember(item, shape->key);
    switch (shape->kind) {
        case ScenarioStep::Kind::Request: {
            std::string line;
            if (!ReadText(main, where, "request", &line, error)) return false;
            if (!ParseRequestLine(line, &step->method, &step->url)) {
                *error = where + ": \"request\" must be \"METHOD URL\", not " + Quoted(line);
                return false;
            }
            return true;
        }
        case ScenarioStep::Kind::Set: {
            if (!ReadPath(main, where, "set", &step->path, error)) return false;
            const Vorn::NativeValue* value = NativeMember(item, "value");
            if (value == nullptr) {
                *error = where + ": a set step needs a \"value\"";
                return false;
            }
            return CopyValue(*value, where + " value", &step->value, error);
        }
        case ScenarioStep::Kind::Delete:
            return ReadPath(main, where, "delete", &step->path, error);
        case ScenarioStep::Kind::LcdsMessage:
            return ReadLcdsMessage(main, where, step, error);
        case ScenarioStep::Kind::ServiceProxyEvent:
            return ReadServiceProxyEvent(main, where, step, error);
        case ScenarioStep::Kind::Together: {
            if (main.kind.Get() != Vorn::NativeKindCollection || main.collection.size.Get() == 0) {
                *error = where + ": \"together\" must be a non-empty array of steps";
                return false;
            }
            const Vorn::NativeValue* items = main.collection.data.Get();
            step->together.resize(main.collection.size.Get());
            for (size_t i = 0; i < step->together.size(); ++i) {
                const std::string inner = where + " together[" + std::to_string(i) + "]";
                if (!ReadStep(items[i], inner, &step->together[i], error)) return false;
                if (!StartsAlongside(step->together[i].kind)) {
                    *error = inner + ": \"together\" holds no \"advance\" and no \"together\"";
                    return false;
                }
            }
            return true;
        }
        case ScenarioStep::Kind::Advance:
            if (!IsNumber(main)) {
                *error = WrongKind(where, "advance", "a number of seconds", main);
                return false;
            }
            step->seconds = NumberOf(main);
            if (!std::isfinite(step->seconds) || step->seconds < 0) {
                *error = where + ": \"advance\" must be a finite number of seconds, 0 or more";
                return false;
            }
            return true;
    }
    return false;
}

bool ReadResources(const Vorn::NativeValue& section, Scenario* scenario, std::string* error)
{
    if (section.kind.Get() != Vorn::NativeKindStructure) {
        *error = "\"resources\" must be an object of values by path, not " +
                 std::string(NativeKindName(section.kind.Get()));
        return false;
    }
    const auto members = Members(section);
    if (!CheckUniqueKeys(members, "resources", error)) return false;
    // Entries are appended in the order of the object's members. After a failure the earlier ones
    // stay in *scenario, which does no harm as ParseScenario drops its local Scenario then.
    for (const auto& [name, value] : members) {
        const std::string where = "resources " + Quoted(name);
        if (name.empty() || name.front() != '/') {
            *error = where + ": a resource path must start with '/'";
            return false;
        }
        HostValue copy;
        if (!CopyValue(*value, where, &copy, error)) return false;
        scenario->resources.emplace_back(std::string(name), std::move(copy));
    }
    return true;
}

// The scripts are read by a throwaway game server now, so that a bad answer is reported before
// anything runs; the markers in them are checked as well.
template <typename Load>
bool ReadScripts(const Vorn::NativeValue& section, const char* name, Load load, HostValue* out, std::string* error)
{
    // load is a pointer to a GameServer member function, so one function serves both script
    // sections.
    GameServer probe;
    if (!(probe.*load)(section, error)) return false;
    // Members yields nothing for a value that is not an object, so this loop would pass it without
    // a word; refusing a wrong shape is up to load above.
    for (const auto& [key, value] : Members(section)) {
        if (!CheckJwtMarkers(*value, std::string(name) + " " + Quoted(key), error)) return false;
    }
    std::string problem;
    // What is kept is a copy of the section as written, not the state of the probe, which ends
    // with this call.
    if (!HostValue::CopyOf(section, out, &problem)) {
        *error = std::string(name) + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace

std::vector<const ScenarioKeySet*> AcceptedScenarioKeys()
{
    return {
        &TopKeys(),        &StepKeys(),      &LcdsMessageKeys(), &ServiceProxyEventKeys(), &ServiceProxyAnswerKeys(),
        &LcdsAnswerKeys(), &StreamFormKeys()};
}

const char* EventKindName(ScenarioStep::EventKind kind)
{
    switch (kind) {
        case ScenarioStep::EventKind::Uuid:
            return "uuid";
        case ScenarioStep::EventKind::Method:
            return "method";
        case ScenarioStep::EventKind::Async:
            return "async";
    }
    return "";
}

// Splits at the first run of spaces. In "GET  /a b" the space is at 3 and the URL starts at 5,
// giving "GET" and "/a b"; later spaces stay in the URL. A leading space or a missing URL is
// refused, while the method name itself is not checked here.
bool ParseRequestLine(std::string_view line, std::string* method, std::string* url)
{
    const size_t space = line.find(' ');
    if (space == 0 || space == std::string_view::npos) return false;
    const size_t start = line.find_first_not_of(' ', space);
    if (start == std::string_view::npos) return false;
    *method = std::string(line.substr(0, space));
    *url = std::string(line.substr(start));
    return true;
}

std::string DescribeStep(const ScenarioStep& step)
{
    switch (step.kind) {
        case ScenarioStep::Kind::Request:
            return step.method + " " + step.url;
        case ScenarioStep::Kind::Set:
            return "set " + step.path;
        case ScenarioStep::Kind::Delete:
            return "delete " + step.path;
        case ScenarioStep::Kind::LcdsMessage:
            return "lcdsMessage " + step.typeName;
        case ScenarioStep::Kind::ServiceProxyEvent:
            return std::string("serviceProxyEvent ") + EventKindName(step.eventKind) + " " + step.event.serviceName +
                   "." + step.event.methodName;
        case ScenarioStep::Kind::Together: {
            std::string text = "together:";
            for (const ScenarioStep& inner : step.together) text += " [" + DescribeStep(inner) + "]";
            return text;
        }
        case ScenarioStep::Kind::Advance: {
            char text[64];
            std::snprintf(text, sizeof text, "advance %g", step.seconds);
            return text;
        }
    }
    return "";
}

bool ParseScenario(std::string_view text, Scenario* out, std::string* error)
{
    if (!CheckSyntax(text, error)) return false;
    HostValue root;
    if (!ParseHostValueJson(text, &root)) {
        // The syntax is sound, so only the depth bound is left.
        *error = "values nest deeper than " + std::to_string(HostValue::kMaxDepth) + " levels";
        return false;
    }
    const Vorn::NativeValue& top = root.Native();
    if (top.kind.Get() != Vorn::NativeKindStructure) {
        *error = "a scenario must be an object, not " + std::string(NativeKindName(top.kind.Get()));
        return false;
    }
    const auto members = Members(top);
    if (!CheckUniqueKeys(members, "scenario", error)) return false;

    if (!CheckKnown(members, TopKeys(), "scenario", error)) return false;

    Scenario scenario;
    for (const auto& [name, value] : members) {
        if (name == "coreVersion") {
            std::string version;
            if (!ReadText(*value, "scenario", name, &version, error)) return false;
            CoreVersion parsed;
            if (!ParseCoreVersion(version, &parsed)) {
                *error = "scenario: \"coreVersion\" must be X.Y.Z with three numbers, not " + Quoted(version);
                return false;
            }
            scenario.coreVersion = parsed;
        } else if (name == "description") {
            std::string ignored;
            if (!ReadText(*value, "scenario", name, &ignored, error)) return false;
        } else if (name == "resources") {
            if (!ReadResources(*value, &scenario, error)) return false;
        } else if (name == "serviceProxy") {
            if (!ReadScripts(*value, "serviceProxy", &GameServer::LoadServiceProxyScripts, &scenario.serviceProxy,
                             error)) {
                return false;
            }
        } else if (name == "lcds") {
            if (!ReadScripts(*value, "lcds", &GameServer::LoadLcdsScripts, &scenario.lcds, error)) return false;
        } else if (name == "streams") {
            StreamScripts probe;
            std::string problem;
            if (!probe.Load(*value, error) || !HostValue::CopyOf(*value, &scenario.streams, &problem)) {
                if (!problem.empty()) *error = "streams: " + problem;
                return false;
            }
        } else if (name == "steps") {
            if (value->kind.Get() != Vorn::NativeKindCollection) {
                *error = WrongKind("scenario", name, "an array of steps", *value);
                return false;
            }
            const Vorn::NativeValue* items = value->collection.data.Get();
            const uint32_t count = items != nullptr ? value->collection.size.Get() : 0;
            scenario.steps.resize(count);
            for (uint32_t i = 0; i < count; ++i) {
                if (!ReadStep(items[i], "step " + std::to_string(i + 1), &scenario.steps[i], error)) return false;
            }
        }
    }
    *out = std::move(scenario);
    return true;
}

bool ReadScenarioFile(const std::string& path, Scenario* out, std::string* error)
{
    // Binary mode keeps line endings untranslated, so the byte offsets in error messages match the
    // file on disk.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream text;
    // An empty file gives empty text, which the syntax check then refuses.
    text << file.rdbuf();
    if (file.bad()) {
        *error = path + ": cannot be read";
        return false;
    }
    // A separate string receives the inner message so that the file's path can be put in front of
    // it.
    std::string problem;
    if (!ParseScenario(text.str(), out, &problem)) {
        *error = path + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace TavHost

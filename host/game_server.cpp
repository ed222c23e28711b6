/*
 * Turns the "serviceProxy" and "lcds" sections of a scenario into scripted answers, stores them by
 * key and hands them out one at a time. Each loader gives ReadScriptSection a reader for one
 * answer, and that reader gives ReadScriptMembers a lambda that stores one member and returns
 * null, or the text of what is wrong with it. A section is read whole into a local map before
 * anything is stored, so one that fails leaves the scripts already held as they were.
 */
#include "host/game_server.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace TavHost {

namespace {

// More copies of one answer than any test needs; a bound keeps a typo from filling memory.
constexpr uint64_t kMaxCopies = 1000;

bool ReadText(const Vorn::NativeValue& value, std::string* out)
{
    const std::optional<std::string_view> text = NativeText(value);
    if (!text) return false;
    // Copies the characters, so the string does not depend on the value's lifetime; on failure the
    // target keeps what it had.
    out->assign(*text);
    return true;
}

bool ReadUnsigned32(const Vorn::NativeValue& value, uint32_t* out)
{
    const std::optional<uint64_t> number = NativeUnsigned(value);
    // The range is tested before the cast, which would otherwise wrap: 4294967295 passes,
    // 4294967296 is refused instead of becoming 0.
    if (!number || *number > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(*number);
    return true;
}

// "inline", "never" or "yield:N" with N a positive decimal integer.
bool ReadDelivery(std::string_view text, ServiceProxyScript* script)
{
    if (text == "inline") {
        script->delivery = Delivery::Inline;
        return true;
    }
    if (text == "never") {
        script->delivery = Delivery::Never;
        return true;
    }
    constexpr std::string_view kYield = "yield:";
    if (text.substr(0, kYield.size()) != kYield) return false;
    const std::string_view digits = text.substr(kYield.size());
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return false;
    size_t yields = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), yields);
    // The number must use up all the text: "yield:3x" stops at the x and is refused. "yield:0"
    // parses but is refused too, and a number too large for size_t sets the error code. Only after
    // this is the script written.
    if (error != std::errc() || end != digits.data() + digits.size() || yields == 0) return false;
    script->delivery = Delivery::AfterYields;
    script->yields = yields;
    return true;
}

bool ReadOptionalText(const Vorn::NativeValue& value, std::optional<std::string>* out)
{
    // Read into a local first, so the optional is filled only on success. An empty string still
    // fills it, which keeps "given but empty" apart from "not given".
    std::string text;
    if (!ReadText(value, &text)) return false;
    *out = std::move(text);
    return true;
}

bool ReadServiceProxyAnswer(const Vorn::NativeValue& answer, const std::string& where, ServiceProxyScript* script,
                            std::string* error)
{
    // Both members end up in payloadText, so the field alone cannot show which were given; these
    // flags can, whatever order the members come in.
    bool hasPayload = false;
    bool hasPayloadText = false;
    const auto readMember = [&](std::string_view name, const Vorn::NativeValue& value) {
        const char* notText = "must be a string";
        if (name == "payload") {
            hasPayload = true;
            script->payloadText = NativeToJson(value);
        } else if (name == "payloadText") {
            hasPayloadText = true;
            if (!ReadText(value, &script->payloadText)) return notText;
        } else if (name == "error") {
            if (!ReadText(value, &script->error)) return notText;
        } else if (name == "status") {
            // The status is kept as text, so a number is accepted and written out: 500 becomes
            // "500".
            const uint32_t kind = value.kind.Get();
            if (kind == Vorn::NativeKindSigned || kind == Vorn::NativeKindUnsigned || kind == Vorn::NativeKindFloat) {
                script->status = NativeToJson(value);
            } else if (!ReadText(value, &script->status)) {
                return "must be a string or a number";
            }
        } else if (name == "deliver") {
            const std::optional<std::string_view> text = NativeText(value);
            if (!text || !ReadDelivery(*text, script)) return "must be inline, never or yield:N";
        } else if (name == "copies") {
            const std::optional<uint64_t> copies = NativeUnsigned(value);
            // 0 and 1000 both pass; 1001 is refused.
            if (!copies || *copies > kMaxCopies) return "must be an unsigned number of at most 1000";
            script->copies = static_cast<size_t>(*copies);
        } else if (name == "uuid") {
            if (!ReadOptionalText(value, &script->uuid)) return notText;
        } else if (name == "repeatUuid") {
            const std::optional<bool> repeat = NativeBool(value);
            if (!repeat) return "must be true or false";
            script->repeatUuid = *repeat;
        } else if (name == "requestUuid") {
            if (!ReadOptionalText(value, &script->requestUuid)) return notText;
        } else if (name == "requestError") {
            if (!ReadOptionalText(value, &script->requestError)) return notText;
        } else if (name == "requestStatus") {
            if (!ReadUnsigned32(value, &script->requestStatus)) return "must be an unsigned 32-bit number";
        }
        // The cast gives this return the same type as the others; a bare nullptr would make the
        // lambda's deduced return type conflict.
        return static_cast<const char*>(nullptr);
    };
    if (!ReadScriptMembers(answer, where, ServiceProxyAnswerKeys(), error, readMember)) return false;
    if (hasPayload && hasPayloadText) {
        *error = where + ": \"payload\" and \"payloadText\" exclude each other";
        return false;
    }
    // Only a repeatUuid of true conflicts; false beside a requestUuid is accepted.
    if (script->repeatUuid && script->requestUuid) {
        *error = where + ": \"repeatUuid\" and \"requestUuid\" exclude each other";
        return false;
    }
    return true;
}

bool ReadLcdsAnswer(const Vorn::NativeValue& answer, const std::string& where, LcdsScript* script, std::string* error)
{
    // Declared outside the lambda because the lambda returns a pointer into it, which has to stay
    // valid after the call returns.
    std::string bodyProblem;
    const auto readMember = [&](std::string_view name, const Vorn::NativeValue& value) {
        if (name == "typeName") {
            if (!ReadText(value, &script->typeName)) return "must be a string";
        } else if (name == "body") {
            std::string copyProblem;
            if (!HostValue::CopyOf(value, &script->body, &copyProblem)) {
                bodyProblem = "cannot be read: " + copyProblem;
                return bodyProblem.c_str();
            }
        } else if (name == "error") {
            if (!ReadOptionalText(value, &script->error)) return "must be a string";
        } else if (name == "status") {
            if (!ReadUnsigned32(value, &script->status)) return "must be an unsigned 32-bit number";
        }
        return static_cast<const char*>(nullptr);
    };
    return ReadScriptMembers(answer, where, LcdsAnswerKeys(), error, readMember);
}

// Every key of a section is taken as it is.
const char* AnyKey(const std::string&)
{
    return nullptr;
}

}  // namespace

const ScenarioKeySet& ServiceProxyAnswerKeys()
{
    // Keep these names in step with the branches in ReadServiceProxyAnswer: a name without a
    // branch there gets null back and has no effect.
    static const ScenarioKeySet keys(
        "serviceProxy answers", {"payload", "payloadText", "error", "status", "deliver", "copies", "uuid", "repeatUuid",
                                 "requestUuid", "requestError", "requestStatus"});
    return keys;
}

const ScenarioKeySet& LcdsAnswerKeys()
{
    static const ScenarioKeySet keys("lcds answers", {"typeName", "body", "error", "status"});
    return keys;
}

void GameServer::ScriptServiceProxy(const std::string& key, std::vector<ServiceProxyScript> answers)
{
    serviceProxy_.Set(key, std::move(answers));
}

void GameServer::ScriptLcds(const std::string& key, std::vector<LcdsScript> answers)
{
    lcds_.Set(key, std::move(answers));
}

bool GameServer::LoadServiceProxyScripts(const Vorn::NativeValue& scripts, std::string* error)
{
    std::map<std::string, std::vector<ServiceProxyScript>, std::less<>> read;
    // The answer readers write to their error string without a null test, so they get this local
    // one; the caller's pointer may be null.
    std::string message;
    if (!ReadScriptSection<ServiceProxyScript>(scripts, "serviceProxy", &ReadServiceProxyAnswer, &AnyKey, &read,
                                               &message)) {
        if (error != nullptr) *error = std::move(message);
        return false;
    }
    // Only keys named in the section are set; others keep their answers. The answer lists are
    // moved out of the local map, which is not used again.
    for (auto& [key, answers] : read) ScriptServiceProxy(key, std::move(answers));
    return true;
}

bool GameServer::LoadLcdsScripts(const Vorn::NativeValue& scripts, std::string* error)
{
    std::map<std::string, std::vector<LcdsScript>, std::less<>> read;
    std::string message;
    if (!ReadScriptSection<LcdsScript>(scripts, "lcds", &ReadLcdsAnswer, &AnyKey, &read, &message)) {
        if (error != nullptr) *error = std::move(message);
        return false;
    }
    // Each section is stored by its own call, so a failure here does not undo service proxy
    // scripts loaded earlier.
    for (auto& [key, answers] : read) ScriptLcds(key, std::move(answers));
    return true;
}

std::optional<ServiceProxyScript> GameServer::NextServiceProxyAnswer(const std::string& key)
{
    return serviceProxy_.Next(key);
}

std::optional<LcdsScript> GameServer::NextLcdsAnswer(const std::string& key)
{
    // The two kinds of answers sit in separate tables, so the same key text can be scripted in
    // both without a clash.
    return lcds_.Next(key);
}

}  // namespace TavHost

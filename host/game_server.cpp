/*
 * Keeps a list of scripted answers and a cursor for each key, filled either directly by a caller
 * or from a scenario section. A load runs ReadSection, which walks the keys and hands each answer
 * object to ReadServiceProxyAnswer or ReadLcdsAnswer. Both leave the walk and the error wording to
 * ReadMembers and supply only the handling of single members. A section is read completely into a
 * local map before it goes through ScriptServiceProxy or ScriptLcds, so both ways of scripting
 * replace a key's list and restart its cursor alike.
 */
#include "host/game_server.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace TavHost {

namespace {

// More copies of one answer than any test needs; a bound keeps a typo from filling memory.
constexpr uint64_t kMaxCopies = 1000;

// Where a failing answer sits, for the message: serviceProxy "key" or serviceProxy "key"[2].
std::string Where(const char* section, std::string_view key, std::optional<size_t> index)
{
    std::string where = std::string(section) + " \"" + std::string(key) + "\"";
    if (index) where += "[" + std::to_string(*index) + "]";
    return where;
}

// A text status in the second answer of lcds key "a.b" gives: lcds "a.b"[1]: "status" must be an
// unsigned 32-bit number.
std::string MemberProblem(const std::string& where, std::string_view member, const char* problem)
{
    return where + ": \"" + std::string(member) + "\" " + problem;
}

// Copies the characters, so the script does not depend on the memory of the scenario value. On a
// value without text, `out` keeps what it had.
bool ReadText(const Vorn::NativeValue& value, std::string* out)
{
    const std::optional<std::string_view> text = NativeText(value);
    if (!text) return false;
    out->assign(*text);
    return true;
}

bool ReadUnsigned32(const Vorn::NativeValue& value, uint32_t* out)
{
    const std::optional<uint64_t> number = NativeUnsigned(value);
    // The range is checked before the cast, which would otherwise turn 4294967296 into 0.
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
    // The character after the prefix must be a digit, so "yield:", "yield:+2" and "yield: 2" are
    // all refused.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return false;
    size_t yields = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), yields);
    // from_chars stops at the first character that is no digit, so "yield:3x" leaves `end` short
    // of the end. A number too large for size_t sets `error`. The script is changed only after all
    // of this has passed.
    if (error != std::errc() || end != digits.data() + digits.size() || yields == 0) return false;
    script->delivery = Delivery::AfterYields;
    script->yields = yields;
    return true;
}

// An empty string still sets the optional, so "uuid": "" is not the same as leaving the member
// out. A failed read leaves the optional as it was.
bool ReadOptionalText(const Vorn::NativeValue& value, std::optional<std::string>* out)
{
    std::string text;
    if (!ReadText(value, &text)) return false;
    *out = std::move(text);
    return true;
}

// What a member reader answers for a name that is no member of an answer.
constexpr char kUnknownMember[] = "unknown member";

// Walks the members of an answer object: `readMember`(name, value) returns null when the member
// reads, else its problem (kUnknownMember for a name it does not know).
template <typename ReadMember>
bool ReadMembers(const Vorn::NativeValue& answer, const std::string& where, std::string* error,
                 ReadMember readMember)
{
    if (answer.kind.Get() != Vorn::NativeKindStructure) {
        *error = where + ": an answer must be an object, not " + NativeKindName(answer.kind.Get());
        return false;
    }
    const Vorn::NativeField* fields = answer.structure.data.Get();
    // A null field pointer counts as no members, whatever the size says. An answer without members
    // is valid and keeps the defaults of its script, for a service method status "200", one yield
    // and one copy.
    const uint32_t count = fields != nullptr ? answer.structure.size.Get() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* rawName = fields[i].name.Get();
        const std::string_view name = rawName != nullptr ? rawName : "";
        const char* problem = readMember(name, fields[i].value);
        // Compared by address, not by text: the readers return this very array, so a new reader
        // must return kUnknownMember itself and not a literal with the same words.
        if (problem == kUnknownMember) {
            *error = where + ": unknown member \"" + std::string(name) + "\"";
            return false;
        }
        if (problem != nullptr) {
            *error = MemberProblem(where, name, problem);
            return false;
        }
    }
    return true;
}

// Writes each member over the defaults of `script` as it comes. After a failure the script may be
// half filled, and ReadSection drops it with the rest of the section.
bool ReadServiceProxyAnswer(const Vorn::NativeValue& answer, const std::string& where, ServiceProxyScript* script,
                            std::string* error)
{
    // Both payload members end up in payloadText. Without these flags the later one would silently
    // win.
    bool hasPayload = false;
    bool hasPayloadText = false;
    const bool read = ReadMembers(answer, where, error, [&](std::string_view name, const Vorn::NativeValue& value) {
        const char* notText = "must be a string";
        if (name == "payload") {
            hasPayload = true;
            script->payloadText = NativeToJson(value);
        } else if (name == "payloadText") {
            // Taken as it stands, without a JSON check, so a scenario can send a payload that does
            // not parse.
            hasPayloadText = true;
            if (!ReadText(value, &script->payloadText)) return notText;
        } else if (name == "error") {
            if (!ReadText(value, &script->error)) return notText;
        } else if (name == "status") {
            const uint32_t kind = value.kind.Get();
            // The script holds the status as text, so a scenario may write 404 or "404" for the
            // same result.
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
            // 1000 passes and 1001 does not; 0 passes as well. The test is made on the 64-bit
            // number, before it is narrowed to size_t.
            if (!copies || *copies > kMaxCopies) return "must be an unsigned number of at most 1000";
            script->copies = static_cast<size_t>(*copies);
        } else if (name == "uuid") {
            if (!ReadOptionalText(value, &script->uuid)) return notText;
        } else if (name == "requestError") {
            if (!ReadOptionalText(value, &script->requestError)) return notText;
        } else if (name == "requestStatus") {
            if (!ReadUnsigned32(value, &script->requestStatus)) return "must be an unsigned 32-bit number";
        } else {
            return kUnknownMember;
        }
        // The lambda's return type is deduced and must be the same at each return. A bare nullptr
        // would have a type of its own and not compile.
        return static_cast<const char*>(nullptr);
    });
    if (!read) return false;
    if (hasPayload && hasPayloadText) {
        *error = where + ": \"payload\" and \"payloadText\" exclude each other";
        return false;
    }
    return true;
}

bool ReadLcdsAnswer(const Vorn::NativeValue& answer, const std::string& where, LcdsScript* script, std::string* error)
{
    // Declared outside the lambda because the lambda returns a pointer into it, which ReadMembers
    // reads after the lambda has ended. `copyProblem` is gone by then.
    std::string bodyProblem;
    return ReadMembers(answer, where, error, [&](std::string_view name, const Vorn::NativeValue& value) {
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
        } else {
            return kUnknownMember;
        }
        return static_cast<const char*>(nullptr);
    });
}

// Reads a section (key -> answer or array of answers) into scripts; false with a message at the
// first answer that does not read.
template <typename Script, typename ReadAnswer>
bool ReadSection(const Vorn::NativeValue& section, const char* sectionName, ReadAnswer readAnswer,
                 std::map<std::string, std::vector<Script>, std::less<>>* scripts, std::string* error)
{
    if (section.kind.Get() != Vorn::NativeKindStructure) {
        *error = std::string(sectionName) + " must be an object of answers by key, not " +
                 NativeKindName(section.kind.Get());
        return false;
    }
    const Vorn::NativeField* entries = section.structure.data.Get();
    // As with the members of an answer, null data means no entries; an empty section reads well
    // and scripts nothing.
    const uint32_t count = entries != nullptr ? section.structure.size.Get() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* rawKey = entries[i].name.Get();
        const std::string key = rawKey != nullptr ? rawKey : "";
        const Vorn::NativeValue& value = entries[i].value;
        // A structure is an array of fields and can hold the same name twice. The emplace below
        // would keep the first and drop the second without a word.
        if (scripts->count(key) != 0) {
            *error = Where(sectionName, key, std::nullopt) + ": scripted twice";
            return false;
        }
        std::vector<Script> answers;
        // A collection is a sequence of answers, anything else a single one. A bare answer and an
        // array of one script the same; only the message differs, as the array's names the index.
        if (value.kind.Get() == Vorn::NativeKindCollection) {
            const Vorn::NativeValue* items = value.collection.data.Get();
            const uint32_t size = items != nullptr ? value.collection.size.Get() : 0;
            if (size == 0) {
                *error = Where(sectionName, key, std::nullopt) + ": an array of answers must not be empty";
                return false;
            }
            // Sized before reading, so each answer starts from the defaults and is filled in
            // place.
            answers.resize(size);
            for (uint32_t j = 0; j < size; ++j) {
                if (!readAnswer(items[j], Where(sectionName, key, j), &answers[j], error)) return false;
            }
        } else {
            answers.resize(1);
            if (!readAnswer(value, Where(sectionName, key, std::nullopt), &answers[0], error)) return false;
        }
        scripts->emplace(key, std::move(answers));
    }
    return true;
}

}  // namespace

// With answers A and B, successive calls return A, B, B, B. The caller gets a copy, which stays
// valid when the key is scripted anew.
template <typename Script>
std::optional<Script> GameServer::Next(std::map<std::string, Answers<Script>, std::less<>>& all, const std::string& key)
{
    const auto found = all.find(key);
    if (found == all.end() || found->second.answers.empty()) return std::nullopt;
    auto& entry = found->second;
    // The reference is bound to the element, not to the cursor, so advancing `next` below does not
    // change what is returned.
    const Script& answer = entry.answers[entry.next];
    // The last answer repeats.
    if (entry.next + 1 < entry.answers.size()) ++entry.next;
    return answer;
}

void GameServer::ScriptServiceProxy(const std::string& key, std::vector<ServiceProxyScript> answers)
{
    // Erasing the entry makes Next answer nullopt for the key, just as if it had never been
    // scripted.
    if (answers.empty()) {
        serviceProxy_.erase(key);
        return;
    }
    // The cursor goes back to 0, so the new list starts with its first answer even when the old
    // one was half used.
    serviceProxy_[key] = Answers<ServiceProxyScript>{std::move(answers), 0};
}

void GameServer::ScriptLcds(const std::string& key, std::vector<LcdsScript> answers)
{
    if (answers.empty()) {
        lcds_.erase(key);
        return;
    }
    lcds_[key] = Answers<LcdsScript>{std::move(answers), 0};
}

bool GameServer::LoadServiceProxyScripts(const Vorn::NativeValue& scripts, std::string* error)
{
    std::map<std::string, std::vector<ServiceProxyScript>, std::less<>> read;
    std::string message;
    // If the third key does not read, the first two are not scripted either and the server keeps
    // its earlier answers. The message goes to a local string first because `error` may be null
    // and the readers write through their pointer unchecked.
    if (!ReadSection<ServiceProxyScript>(scripts, "serviceProxy", &ReadServiceProxyAnswer, &read, &message)) {
        if (error != nullptr) *error = std::move(message);
        return false;
    }
    // Keys that the section does not name keep their answers; a load adds to the script and does
    // not clear it.
    for (auto& [key, answers] : read) ScriptServiceProxy(key, std::move(answers));
    return true;
}

bool GameServer::LoadLcdsScripts(const Vorn::NativeValue& scripts, std::string* error)
{
    std::map<std::string, std::vector<LcdsScript>, std::less<>> read;
    std::string message;
    if (!ReadSection<LcdsScript>(scripts, "lcds", &ReadLcdsAnswer, &read, &message)) {
        if (error != nullptr) *error = std::move(message);
        return false;
    }
    for (auto& [key, answers] : read) ScriptLcds(key, std::move(answers));
    return true;
}

// This is no peek: each call moves the key's cursor on until it rests on the last answer.
std::optional<ServiceProxyScript> GameServer::NextServiceProxyAnswer(const std::string& key)
{
    return Next(serviceProxy_, key);
}

std::optional<LcdsScript> GameServer::NextLcdsAnswer(const std::string& key)
{
    return Next(lcds_, key);
}

}  // namespace TavHost

// How the scripted sections of a scenario read: an object of answers by key, each an answer
// object or an array of them, every answer's members checked against its key set.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_value.h"
#include "host/scenario_keys.h"
#include "records/host_records.h"

namespace TavHost {

// Where a failing answer sits, for the message: serviceProxy "key" or serviceProxy "key"[2].
inline std::string ScriptWhere(const char* section, std::string_view key, std::optional<size_t> index)
{
    std::string where = std::string(section) + " \"" + std::string(key) + "\"";
    if (index) where += "[" + std::to_string(*index) + "]";
    return where;
}

// Walks the members of an answer object: a name outside `keys` is refused, and `readMember`
// (name, value) returns null when the member reads, else its problem.
template <typename ReadMember>
bool ReadScriptMembers(const Vorn::NativeValue& answer, const std::string& where, const ScenarioKeySet& keys,
                       std::string* error, ReadMember readMember)
{
    if (answer.kind.Get() != Vorn::NativeKindStructure) {
        *error = where + ": an answer must be an object, not " + NativeKindName(answer.kind.Get());
        return false;
    }
    const Vorn::NativeField* fields = answer.structure.data.Get();
    const uint32_t count = fields != nullptr ? answer.structure.size.Get() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* rawName = fields[i].name.Get();
        const std::string_view name = rawName != nullptr ? rawName : "";
        if (!keys.Has(name)) {
            *error = where + ": unknown member \"" + std::string(name) + "\" (known: " + keys.List() + ")";
            return false;
        }
        if (const char* problem = readMember(name, fields[i].value)) {
            *error = where + ": \"" + std::string(name) + "\" " + problem;
            return false;
        }
    }
    return true;
}

// Reads a section (key -> answer or array of answers) into scripts; false with a message at the
// first answer that does not read. `checkKey`(key) returns null for a key the section takes.
template <typename Script, typename ReadAnswer, typename CheckKey>
bool ReadScriptSection(const Vorn::NativeValue& section, const char* sectionName, ReadAnswer readAnswer,
                       CheckKey checkKey, std::map<std::string, std::vector<Script>, std::less<>>* scripts,
                       std::string* error)
{
    if (section.kind.Get() != Vorn::NativeKindStructure) {
        *error = std::string(sectionName) + " must be an object of answers by key, not " +
                 NativeKindName(section.kind.Get());
        return false;
    }
    const Vorn::NativeField* entries = section.structure.data.Get();
    const uint32_t count = entries != nullptr ? section.structure.size.Get() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* rawKey = entries[i].name.Get();
        const std::string key = rawKey != nullptr ? rawKey : "";
        const Vorn::NativeValue& value = entries[i].value;
        if (scripts->count(key) != 0) {
            *error = ScriptWhere(sectionName, key, std::nullopt) + ": scripted twice";
            return false;
        }
        if (const char* problem = checkKey(key)) {
            *error = ScriptWhere(sectionName, key, std::nullopt) + ": " + problem;
            return false;
        }
        std::vector<Script> answers;
        if (value.kind.Get() == Vorn::NativeKindCollection) {
            const Vorn::NativeValue* items = value.collection.data.Get();
            const uint32_t size = items != nullptr ? value.collection.size.Get() : 0;
            if (size == 0) {
                *error = ScriptWhere(sectionName, key, std::nullopt) + ": an array of answers must not be empty";
                return false;
            }
            answers.resize(size);
            for (uint32_t j = 0; j < size; ++j) {
                if (!readAnswer(items[j], ScriptWhere(sectionName, key, j), &answers[j], error)) return false;
            }
        } else {
            answers.resize(1);
            if (!readAnswer(value, ScriptWhere(sectionName, key, std::nullopt), &answers[0], error)) return false;
        }
        scripts->emplace(key, std::move(answers));
    }
    return true;
}

// Answers by key, used in order with the last repeating.
template <typename Script>
class ScriptedAnswers {
public:
    // Replaces what the key had; an empty list leaves it unscripted.
    void Set(const std::string& key, std::vector<Script> answers)
    {
        if (answers.empty()) {
            entries_.erase(key);
            return;
        }
        entries_[key] = Entry{std::move(answers), 0};
    }

    // The next answer for the key; nullopt when nothing is scripted for it.
    std::optional<Script> Next(std::string_view key)
    {
        const auto found = entries_.find(key);
        if (found == entries_.end()) return std::nullopt;
        Entry& entry = found->second;
        const Script& answer = entry.answers[entry.next];
        if (entry.next + 1 < entry.answers.size()) ++entry.next;
        return answer;
    }

private:
    struct Entry {
        std::vector<Script> answers;
        size_t next = 0;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace TavHost

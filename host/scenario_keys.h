// The names one kind of scenario object accepts. Each reader takes exactly the names of its set
// and refuses any other, and the scenario format's document names every one of them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TavHost {

struct ScenarioKeySet {
    ScenarioKeySet(const char* object, std::vector<std::string_view> keys) : object(object), keys(std::move(keys)) {}

    // The kind of object, as the scenario document's section on it is headed: "Steps",
    // "serviceProxy answers", ...
    const char* object;
    std::vector<std::string_view> keys;

    bool Has(std::string_view key) const
    {
        for (std::string_view known : keys) {
            if (known == key) return true;
        }
        return false;
    }
    // "a, b, c", for messages.
    std::string List() const
    {
        std::string list;
        for (std::string_view key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
        return list;
    }
};

}  // namespace TavHost

// The anchors of one YAML document by name, and what an alias needs of the node each names.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "serialization/yaml_frame.h"
#include "serialization/yaml_recording.h"

namespace Vorn {

struct YamlAnchor {
    size_t first = kNoYamlRecord;  // the node's first record; none for an anchor on a key
    YamlRecording::Size size;
    bool complete = false;  // the node has ended: an alias of an open one would copy it into itself
    bool keyable = false;   // a key, or a scalar that may stand as one
    std::string text;       // then its text
};

class YamlAnchorTable {
public:
    // A new anchor, or null when the name is taken. Anchors never move.
    YamlAnchor* Add(std::string_view name);
    const YamlAnchor* Find(std::string_view name) const;

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };

    std::unordered_map<std::string, YamlAnchor, NameHash, std::equal_to<>> anchors_;
};

}  // namespace Vorn

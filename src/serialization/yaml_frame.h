// One open node of the YAML reader: the value being filled and how it is reached from its parent.
#pragma once

#include <cstdint>
#include <string>

namespace Vorn {

class BindingProperty;

enum class YamlFrameKind : uint8_t {
    Slot,      // a node is due here and fills the value
    Sequence,  // an open collection: each node appends an element
    Mapping,   // an open structure: a key, then its value
};

inline constexpr int32_t kNoYamlStep = -1;

struct YamlFrame {
    BindingProperty* value = nullptr;
    YamlFrameKind kind = YamlFrameKind::Slot;
    bool keyReady = false;    // mapping: `key` is read and its value is due
    bool memberStep = false;  // reached through the parent's `key`, else as element `index`
    uint32_t index = 0;
    int32_t step = kNoYamlStep;  // this node's recorded place among the anchors, once recorded
    std::string key;             // mapping: the last key read
};

}  // namespace Vorn

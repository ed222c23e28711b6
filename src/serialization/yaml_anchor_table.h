// The anchors of one YAML document and where the nodes they name are, so that an alias finds its
// node at once, can tell whether it is still open (a cycle), and still finds a node whose member
// a repeated key has since replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binding/binding_property.h"
#include "serialization/yaml_frame.h"

namespace Vorn {

class YamlAnchorTable {
public:
    struct Anchor {
        int32_t step = kNoYamlStep;  // the anchored node's place; kNoYamlStep for an anchor on a key
        bool keyable = false;        // the node is a scalar that may stand as a mapping key
        std::string text;            // the key's text, or the anchored scalar's text
    };

    // Each returns false, recording nothing, when the name is taken.
    bool AddKey(std::string_view name, std::string_view keyText);
    // Anchors the last of the open frames (the root's first); `scalarText` is kept for a scalar
    // that may stand as a key.
    bool AddNode(std::string_view name, std::span<YamlFrame> open, bool keyable, std::string_view scalarText);

    const Anchor* Find(std::string_view name) const;

    // Whether the anchored node is one of the open frames: the target or one of its ancestors.
    bool IsOpen(const Anchor& anchor, std::span<const YamlFrame> open) const noexcept;

    // The anchored node (of an anchor on a node), in the document or in the kept content of a
    // replaced member.
    const BindingProperty& Resolve(const Anchor& anchor, std::span<const YamlFrame> open) const noexcept;

    // Called before a member that a repeated key names again is emptied: keeps its content when
    // anchors lie inside it.
    void PreserveReplaced(const BindingProperty& member);

    // Called as a sequence's frame closes: its elements no longer move.
    void SequenceClosed(const YamlFrame& frame) noexcept;

private:
    // One recorded place: a node that is or holds an anchored node. Steps form a tree like the
    // nodes they stand for.
    struct Step {
        int32_t parent = kNoYamlStep;
        int32_t firstChild = kNoYamlStep;
        int32_t nextSibling = kNoYamlStep;
        uint32_t depth = 0;
        bool member = false;
        bool kept = false;   // a replaced member: it and the steps below it point into its kept copy
        uint32_t index = 0;  // an element's index
        std::string key;     // a member's key
        // Where the node is. Members never move; an element may move while its sequence is open
        // (and is then found through that sequence's frame); both move into the kept copy when
        // a repeated key replaces a member above them.
        const BindingProperty* node = nullptr;
    };

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };

    int32_t Persist(std::span<YamlFrame> open);
    // Points the step at `node` and every step below it at the matching node under it.
    void Repoint(int32_t step, const BindingProperty* node);
    bool IsStepOpen(int32_t step, std::span<const YamlFrame> open) const noexcept;

    std::unordered_map<std::string, Anchor, NameHash, std::equal_to<>> anchors_;
    std::vector<Step> steps_;  // steps_[0] is the root
    // The recorded member steps of the document by their member's address.
    std::unordered_map<const BindingProperty*, int32_t> memberSteps_;
    std::deque<BindingProperty> kept_;  // a deque: kept values never move
    std::vector<int32_t> pending_;
};

}  // namespace Vorn

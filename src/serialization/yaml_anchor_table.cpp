/*
 * Remembers which node each anchor name stands for while the value tree is still being built.
 * Persist records the path from the root to an anchored node as steps linked by index, shared
 * between anchors, and notes each step's id in its open frame. Node pointers can go stale while
 * the tree changes, so Resolve reaches an element of an open sequence through that sequence,
 * SequenceClosed renews the pointers to the elements, and PreserveReplaced has to run before a
 * member's value is replaced.
 */
#include "serialization/yaml_anchor_table.h"

#include <utility>

namespace Vorn {

bool YamlAnchorTable::AddKey(std::string_view name, std::string_view keyText)
{
    // A name that is already taken keeps its first anchor, and false tells the caller so.
    if (anchors_.find(name) != anchors_.end()) {
        return false;
    }
    Anchor& anchor = anchors_[std::string(name)];
    anchor.keyable = true;
    anchor.text.assign(keyText);
    return true;
}

bool YamlAnchorTable::AddNode(std::string_view name, std::span<YamlFrame> open, bool keyable,
                              std::string_view scalarText)
{
    if (anchors_.find(name) != anchors_.end()) {
        return false;
    }
    // open must run from the root to the anchored node, which is its last frame. The path is
    // recorded before the name is added, so an exception in Persist leaves no half-filled anchor.
    const int32_t step = Persist(open);
    Anchor& anchor = anchors_[std::string(name)];
    anchor.step = step;
    anchor.keyable = keyable;
    if (keyable) {
        anchor.text.assign(scalarText);
    }
    return true;
}

const YamlAnchorTable::Anchor* YamlAnchorTable::Find(std::string_view name) const
{
    const auto found = anchors_.find(name);
    return found != anchors_.end() ? &found->second : nullptr;
}

bool YamlAnchorTable::IsStepOpen(int32_t step, std::span<const YamlFrame> open) const noexcept
{
    // An open frame carries a step only while that very node is open, so equal ids mean the node.
    const uint32_t depth = steps_[static_cast<size_t>(step)].depth;
    return depth < open.size() && open[depth].step == step;
}

bool YamlAnchorTable::IsOpen(const Anchor& anchor, std::span<const YamlFrame> open) const noexcept
{
    return anchor.step != kNoYamlStep && IsStepOpen(anchor.step, open);
}

// The anchor must have a step, which one added by AddKey is not given.
const BindingProperty& YamlAnchorTable::Resolve(const Anchor& anchor, std::span<const YamlFrame> open) const noexcept
{
    const Step& step = steps_[static_cast<size_t>(anchor.step)];
    if (!step.member && step.parent != kNoYamlStep && IsStepOpen(step.parent, open)) {
        // Its sequence is still open and may have grown since.
        const uint32_t parentDepth = steps_[static_cast<size_t>(step.parent)].depth;
        return open[parentDepth].value->At(step.index);
    }
    return *step.node;
}

void YamlAnchorTable::PreserveReplaced(const BindingProperty& member)
{
    if (memberSteps_.empty()) {
        return;
    }
    const auto found = memberSteps_.find(&member);
    if (found == memberSteps_.end()) {
        return;  // nothing anchored inside
    }
    const int32_t step = found->second;
    // The address will soon belong to the new value, so it must no longer lead to the old step.
    // Steps keep pointers into kept_, which therefore has to leave its elements in place as it
    // grows.
    memberSteps_.erase(found);
    kept_.emplace_back(member);
    Repoint(step, &kept_.back());
    steps_[static_cast<size_t>(step)].kept = true;
}

void YamlAnchorTable::SequenceClosed(const YamlFrame& frame) noexcept
{
    // Persist relies on the root's frame carrying a step even while steps_ is still empty, hence
    // the second test.
    if (frame.step == kNoYamlStep || steps_.empty()) {
        return;
    }
    for (int32_t child = steps_[static_cast<size_t>(frame.step)].firstChild; child != kNoYamlStep;
         child = steps_[static_cast<size_t>(child)].nextSibling) {
        Step& element = steps_[static_cast<size_t>(child)];
        element.node = &frame.value->At(element.index);
    }
}

int32_t YamlAnchorTable::Persist(std::span<YamlFrame> open)
{
    if (steps_.empty()) {
        Step root;
        root.node = open[0].value;
        steps_.push_back(std::move(root));
    }
    // Recorded frames form a prefix of the open ones: the root's is always recorded.
    size_t first = open.size() - 1;
    while (open[first].step == kNoYamlStep) {
        --first;
    }
    // Only the unrecorded end of the path is added: with the root alone recorded and two more
    // frames open, those get the ids 1 and 2, and a later anchor one level deeper adds just 3.
    for (size_t level = first + 1; level < open.size(); ++level) {
        YamlFrame& frame = open[level];
        const int32_t id = static_cast<int32_t>(steps_.size());
        Step step;
        step.parent = open[level - 1].step;
        step.depth = static_cast<uint32_t>(level);
        step.member = frame.memberStep;
        if (frame.memberStep) {
            step.key = open[level - 1].key;
        } else {
            step.index = frame.index;
        }
        step.node = frame.value;
        // The new step goes to the front of its parent's child list. This is done before the
        // push_back, which may move the steps and end this reference.
        Step& parent = steps_[static_cast<size_t>(step.parent)];
        step.nextSibling = parent.firstChild;
        parent.firstChild = id;
        steps_.push_back(std::move(step));
        frame.step = id;
        if (frame.memberStep) {
            memberSteps_[frame.value] = id;
        }
    }
    return open.back().step;
}

// Moves a step and the recorded steps below it over to the copy at node. A parent is repointed
// before its children are visited, so each child is looked up in the copy, by key or by index.
void YamlAnchorTable::Repoint(int32_t step, const BindingProperty* node)
{
    steps_[static_cast<size_t>(step)].node = node;
    pending_.clear();
    pending_.push_back(step);
    while (!pending_.empty()) {
        const Step& parent = steps_[static_cast<size_t>(pending_.back())];
        pending_.pop_back();
        for (int32_t id = parent.firstChild; id != kNoYamlStep; id = steps_[static_cast<size_t>(id)].nextSibling) {
            Step& child = steps_[static_cast<size_t>(id)];
            if (child.kept) {
                continue;  // an earlier value of a member, already kept on its own
            }
            if (child.member) {
                // Must come before the next line, as child.node still holds the old address under
                // which the member was entered.
                memberSteps_.erase(child.node);  // that member is about to go
                child.node = &parent.node->Find(std::string_view(child.key));
            } else {
                child.node = &parent.node->At(child.index);
            }
            pending_.push_back(id);
        }
    }
}

}  // namespace Vorn

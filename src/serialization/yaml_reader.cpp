/*
 * Turns a stream of libyaml events into one tree of values without recursing, keeping a stack of
 * frames for the nodes still open. Read pulls events one at a time; HandleNode finds the place the
 * next node belongs to, and FillSlot then writes a scalar, opens a container or copies an alias's
 * target there. Scalars and aliases close their frame at once, while containers stay open until
 * their end event. Errors travel in the shared result, which Read checks after each event, so
 * helpers report a failure and return. Anchors are recorded while their node's frame is still on
 * top.
 */
#include "serialization/yaml_reader.h"

#include <yaml.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "serialization/formatted_error.h"
#include "serialization/nesting_limit.h"
#include "serialization/yaml_anchor_table.h"
#include "serialization/yaml_frame.h"
#include "serialization/yaml_parser.h"
#include "serialization/yaml_scalar.h"

namespace Vorn {
namespace {

const char* Text(const yaml_char_t* text) noexcept
{
    // A null text becomes "", so callers can build strings and views from it without a check.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// The nodes of a tree and how deep its collections and structures nest.
struct TreeSize {
    // For [1, [2]] this is 4: two collections and two scalars.
    size_t nodes = 0;
    // A lone scalar has depth 0, and [1, [2]] has depth 2.
    size_t depth = 0;
};

// Builds the value from the parser's events; the frames hold the open nodes, root first.
class YamlReader {
public:
    explicit YamlReader(BindingResult& result) : result_(result) {}

    void Read(std::string_view text);

private:
    void Handle(const yaml_event_t& event);
    void HandleNode(const yaml_event_t& event);
    void HandleKey(const yaml_event_t& event, YamlFrame& mapping);
    void TakeAliasKey(const yaml_event_t& event, YamlFrame& mapping);
    void FillSlot(const yaml_event_t& event);
    void OpenContainer(const yaml_event_t& event, YamlFrameKind kind, const yaml_char_t* anchor);
    void ExpandAlias(const yaml_event_t& event);
    const YamlAnchorTable::Anchor* FindAliasTarget(const yaml_event_t& event);
    bool RecordNode(const yaml_event_t& event, const yaml_char_t* anchor, bool keyable, std::string_view text);
    void PushSlot(BindingProperty& value, bool memberStep, uint32_t index);
    void Pop() noexcept;
    // Stops at once when the tree has more than `limit` nodes.
    TreeSize Measure(const BindingProperty& tree, size_t limit);

    // The view covers the open frames only and is valid until the next PushSlot, which may move
    // them.
    std::span<YamlFrame> Open() noexcept { return {frames_.data(), count_}; }

    // Fails the result with the pattern's arguments followed by the event's line and column.
    template <typename... Args>
    void Fail(const yaml_event_t& event, const char* pattern, const Args&... args)
    {
        const size_t line = event.start_mark.line + 1;
        const size_t column = event.start_mark.column + 1;
        SetFormattedError(result_, pattern, args..., line, column);
    }

    BindingResult& result_;
    std::vector<YamlFrame> frames_;  // never shrinks: the frames' key buffers are reused
    // Frames below this count are open; those at or above it are leftovers kept for reuse.
    size_t count_ = 0;
    size_t documents_ = 0;
    // Stays at or below kMaxYamlAliasNodes, so subtracting it from that limit cannot wrap.
    size_t aliasNodes_ = 0;
    YamlAnchorTable anchors_;
    std::vector<std::pair<const BindingProperty*, size_t>> measureStack_;
};

void YamlReader::Read(std::string_view text)
{
    YamlParser parser(text);
    if (parser.IsReady()) {
        frames_.reserve(16);
        frames_.emplace_back();
        frames_[0].value = &result_.GetValue();
        frames_[0].step = 0;  // the root's place is recorded from the start
        count_ = 1;

        YamlEvent event;
        bool parsed = parser.Next(event);
        while (parsed && event.Get().type != YAML_STREAM_END_EVENT) {
            Handle(event.Get());
            // Next needs an empty event, and the event's texts are no longer needed once Handle
            // has returned.
            event.Release();
            if (!result_.IsOk()) {
                // Returning here keeps the first error; the parser's state is not consulted.
                return;
            }
            parsed = parser.Next(event);
        }
    }
    // Also reached when set-up failed, which HasError counts as an error.
    if (parser.HasError()) {
        // libyaml's marks count from 0 and are reported as they are.
        SetFormattedError(result_, "YAML parser error: %1. At line: %2 col: %3", parser.GetProblem(),
                          parser.GetProblemLine(), parser.GetProblemColumn());
    }
}

void YamlReader::Handle(const yaml_event_t& event)
{
    switch (event.type) {
        case YAML_DOCUMENT_START_EVENT:
            if (++documents_ > 1) {
                result_.SetError("Multi-document YAML is not supported.");
            }
            break;
        case YAML_SEQUENCE_END_EVENT:
            if (count_ > 0) {
                // Must come before Pop, while the sequence's frame is still the top one.
                anchors_.SequenceClosed(frames_[count_ - 1]);
            }
            Pop();
            break;
        case YAML_MAPPING_END_EVENT:
            Pop();
            break;
        case YAML_ALIAS_EVENT:
        case YAML_SCALAR_EVENT:
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT:
            HandleNode(event);
            break;
        default:
            break;
    }
}

void YamlReader::HandleNode(const yaml_event_t& event)
{
    if (count_ == 0) {
        return;  // the document's node is complete; the parser ends the document next
    }
    // This reference may dangle once PushSlot has grown the frames, so everything needed from it
    // is read or changed before that call.
    YamlFrame& top = frames_[count_ - 1];
    if (top.kind == YamlFrameKind::Sequence) {
        BindingProperty& element = top.value->Append();
        PushSlot(element, false, static_cast<uint32_t>(top.value->Size() - 1));
    } else if (top.kind == YamlFrameKind::Mapping) {
        if (!top.keyReady) {
            HandleKey(event, top);
            return;
        }
        BindingProperty& structure = *top.value;
        // Indexing adds a missing key, so an unchanged size afterwards means that the key was
        // already there. In {a: 1, a: [2]} the second a finds the size still 1, and the member is
        // emptied before [2] fills it.
        const size_t before = structure.Size();
        BindingProperty& member = structure[std::string_view(top.key)];
        if (structure.Size() == before) {
            // A repeated key: the new value replaces the old one whatever its kind.
            anchors_.PreserveReplaced(member);
            member.Reset();
        }
        top.keyReady = false;
        PushSlot(member, true, 0);
    }
    // The top frame is now a slot: the one just pushed, or the root's own for the document's first
    // node.
    FillSlot(event);
}

void YamlReader::HandleKey(const yaml_event_t& event, YamlFrame& mapping)
{
    switch (event.type) {
        case YAML_SCALAR_EVENT: {
            const auto& scalar = event.data.scalar;
            // The tag decides, not the look of the text: an untagged 1 is accepted and becomes the
            // key "1", while a key tagged as an integer is refused.
            if (!IsYamlKeyTag(scalar.tag != nullptr ? Text(scalar.tag) : nullptr)) {
                Fail(event, "Invalid mapping key. Only string scalar keys are allowed. At line: %1 col: %2");
                return;
            }
            // The length is passed so that a zero character inside the key does not cut it short.
            mapping.key.assign(Text(scalar.value), scalar.length);
            mapping.keyReady = true;
            if (scalar.anchor != nullptr && !anchors_.AddKey(Text(scalar.anchor), mapping.key)) {
                Fail(event, "Duplicate occurrence of anchor \"%1\". At line: %2 col: %3", Text(scalar.anchor));
            }
            return;
        }
        case YAML_SEQUENCE_START_EVENT:
            Fail(event, "Unexpected start of sequence. At line: %1 col: %2");
            return;
        case YAML_MAPPING_START_EVENT:
            Fail(event, "Unexpected start of mapping. At line: %1 col: %2");
            return;
        case YAML_ALIAS_EVENT:
            TakeAliasKey(event, mapping);
            return;
        default:
            return;
    }
}

void YamlReader::TakeAliasKey(const yaml_event_t& event, YamlFrame& mapping)
{
    const YamlAnchorTable::Anchor* anchor = FindAliasTarget(event);
    if (anchor == nullptr) {
        // FindAliasTarget has already failed the result.
        return;
    }
    // Only a key or a string scalar can stand as a key.
    if (!anchor->keyable) {
        Fail(event, "Invalid mapping key. Only string scalar keys are allowed. At line: %1 col: %2");
        return;
    }
    mapping.key = anchor->text;
    mapping.keyReady = true;
}

void YamlReader::FillSlot(const yaml_event_t& event)
{
    switch (event.type) {
        case YAML_SCALAR_EVENT: {
            const auto& scalar = event.data.scalar;
            const char* const tag = scalar.tag != nullptr ? Text(scalar.tag) : nullptr;
            const bool quoted =
                scalar.style == YAML_SINGLE_QUOTED_SCALAR_STYLE || scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE;
            const char* const text = Text(scalar.value);
            ConvertYamlScalar(result_, *frames_[count_ - 1].value, tag, text, scalar.length, quoted);
            if (!result_.IsOk()) {
                return;
            }
            // Recorded after the conversion but before Pop, because AddNode anchors the last open
            // frame. The source text is kept rather than the converted value, so an anchored 5 can
            // later serve as the key "5".
            if (scalar.anchor != nullptr &&
                !RecordNode(event, scalar.anchor, IsYamlKeyTag(tag), std::string_view(text, scalar.length))) {
                return;
            }
            Pop();
            return;
        }
        case YAML_SEQUENCE_START_EVENT:
            OpenContainer(event, YamlFrameKind::Sequence, event.data.sequence_start.anchor);
            return;
        case YAML_MAPPING_START_EVENT:
            OpenContainer(event, YamlFrameKind::Mapping, event.data.mapping_start.anchor);
            return;
        case YAML_ALIAS_EVENT:
            ExpandAlias(event);
            return;
        default:
            return;
    }
}

void YamlReader::OpenContainer(const yaml_event_t& event, YamlFrameKind kind, const yaml_char_t* anchor)
{
    // The open frames below this one are all collections or structures.
    if (count_ > kMaxNestingDepth) {
        // The count equals the depth the new container would have: 1 for the root, 2 for a
        // container directly inside it. Depths up to and including the limit are accepted.
        Fail(event, "Nesting too deep. At line: %1 col: %2");
        return;
    }
    YamlFrame& slot = frames_[count_ - 1];
    if (kind == YamlFrameKind::Sequence) {
        slot.value->SetCollection();
    } else {
        slot.value->SetStructure();
    }
    // The slot becomes the container in place, so its frame stays open for the children until the
    // end event pops it.
    slot.kind = kind;
    slot.keyReady = false;
    if (anchor != nullptr) {
        // Recorded before any child is read, so that an alias inside finds its own container still
        // open. A duplicate name has failed the result, which stops Read, so the return value is
        // not needed.
        RecordNode(event, anchor, false, std::string_view());
    }
}

void YamlReader::ExpandAlias(const yaml_event_t& event)
{
    const YamlAnchorTable::Anchor* anchor = FindAliasTarget(event);
    if (anchor == nullptr) {
        return;
    }
    BindingProperty& target = *frames_[count_ - 1].value;
    const size_t remaining = kMaxYamlAliasNodes - aliasNodes_;
    // An anchor on a key has no node to copy, only text. In {&k 1: *k} the value becomes the
    // string "1", not a number, and costs one node.
    if (anchor->step == kNoYamlStep) {
        if (remaining == 0) {
            Fail(event, "Too many alias expansions. At line: %1 col: %2");
            return;
        }
        ++aliasNodes_;
        target.SetString(anchor->text);
    } else {
        const BindingProperty& source = anchors_.Resolve(*anchor, Open());
        // Measured before copying, so an oversized expansion is never built. Earlier aliases are
        // already expanded in the source and count in full: with a: &a [1, 2] and b: &b [*a, *a],
        // the two copies of a cost 3 nodes each, and a later *b costs 7.
        const TreeSize size = Measure(source, remaining);
        if (size.nodes > remaining) {
            Fail(event, "Too many alias expansions. At line: %1 col: %2");
            return;
        }
        // Containers open above the slot plus those nested in the copy. Directly inside the root,
        // a copy of [[1]] gives 1 + 2 = 3; a scalar adds nothing.
        if (count_ - 1 + size.depth > kMaxNestingDepth) {
            Fail(event, "Nesting too deep. At line: %1 col: %2");
            return;
        }
        aliasNodes_ += size.nodes;
        target = source;
    }
    Pop();
}

const YamlAnchorTable::Anchor* YamlReader::FindAliasTarget(const yaml_event_t& event)
{
    const char* const name = Text(event.data.alias.anchor);
    const YamlAnchorTable::Anchor* anchor = anchors_.Find(name);
    if (anchor == nullptr) {
        Fail(event, "Undefined alias encountered: \"%1\". At line: %2 col: %3", name);
        return nullptr;
    }
    // A node still open would be copied into itself.
    if (anchors_.IsOpen(*anchor, Open())) {
        // For example &a [*a], where the sequence is still being filled when the alias arrives.
        Fail(event, "Cannot deserialize cyclic aliases. Alias \"%1\". At line: %2 col: %3", name);
        return nullptr;
    }
    return anchor;
}

bool YamlReader::RecordNode(const yaml_event_t& event, const yaml_char_t* anchor, bool keyable, std::string_view text)
{
    if (!anchors_.AddNode(Text(anchor), Open(), keyable, text)) {
        Fail(event, "Duplicate occurrence of anchor \"%1\". At line: %2 col: %3", Text(anchor));
        return false;
    }
    return true;
}

void YamlReader::PushSlot(BindingProperty& value, bool memberStep, uint32_t index)
{
    if (count_ == frames_.size()) {
        frames_.emplace_back();
    }
    YamlFrame& frame = frames_[count_++];
    // A reused frame still holds its last node's state, so every field but the key is set again.
    // The old key text does no harm, since HandleNode uses a key only once keyReady is set.
    frame.value = &value;
    frame.kind = YamlFrameKind::Slot;
    frame.keyReady = false;
    frame.memberStep = memberStep;
    frame.index = index;
    frame.step = kNoYamlStep;
}

void YamlReader::Pop() noexcept
{
    if (count_ > 0) {
        // Only the frame is given up; the value it points to stays in the tree.
        --count_;
    }
}

// Walks with its own stack instead of recursing. A count above the limit only tells that the tree
// is too large; it is not the true size, and the depth is then incomplete too.
TreeSize YamlReader::Measure(const BindingProperty& tree, size_t limit)
{
    TreeSize size;
    // An early return may have left entries from the previous call.
    measureStack_.clear();
    measureStack_.emplace_back(&tree, 0);
    while (!measureStack_.empty()) {
        const auto [node, above] = measureStack_.back();
        measureStack_.pop_back();
        if (++size.nodes > limit) {
            return size;
        }
        const BindingPropertyKind kind = node->GetKind();
        if (kind != BindingPropertyKind::Collection && kind != BindingPropertyKind::Structure) {
            continue;
        }
        const size_t depth = above + 1;
        size.depth = std::max(size.depth, depth);
        // Checked before the children are pushed, so one huge container cannot flood the stack.
        // With a limit of 10 and 1 node counted, 10 children exceed the 9 left and the result is
        // 11. The subtraction cannot wrap, as the count was just found to be within the limit.
        if (node->Size() > limit - size.nodes) {
            size.nodes = limit + 1;  // more children than the budget has room for
            return size;
        }
        if (kind == BindingPropertyKind::Collection) {
            for (const BindingProperty& element : node->Elements()) {
                measureStack_.emplace_back(&element, depth);
            }
        } else {
            for (const BindingMember& member : Members(*node)) {
                measureStack_.emplace_back(&member.GetValue(), depth);
            }
        }
    }
    return size;
}

}  // namespace

void ParseYaml(BindingResult& result, std::string_view text)
{
    result.Clear();
    try {
        // A new reader for each text starts with no anchors, no open frames and a full alias
        // budget. The two exceptions caught here become errors in the result; others pass to the
        // caller.
        YamlReader(result).Read(text);
    } catch (const std::bad_alloc&) {
        result.SetError("Out of memory while reading YAML.");
    } catch (const std::length_error&) {
        result.SetError("YAML sequence too long.");
    }
}

}  // namespace Vorn

/*
 * Turns libyaml's event stream into a dynamic value. Read pulls one event at a time and Handle
 * passes it on as a key or as a node, going by keyDue_. Nodes go straight to the builder; anchored
 * scalars and whatever lies in an anchored container go to the recording as well, so that an alias
 * can replay them. Failures are put in result_ and Read stops at the first, so a method that fails
 * may leave the frames, anchors and recording half updated.
 */
#include "serialization/yaml_reader.h"

#include <yaml.h>

#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "binding/binding_key.h"
#include "binding/binding_result.h"
#include "binding/property_builder.h"
#include "serialization/formatted_error.h"
#include "serialization/nesting_limit.h"
#include "serialization/yaml_anchor_table.h"
#include "serialization/yaml_frame.h"
#include "serialization/yaml_parser.h"
#include "serialization/yaml_recording.h"
#include "serialization/yaml_scalar.h"

namespace Vorn {
namespace {

// An empty string stands in for an absent text. Callers that must tell a missing tag from an empty
// one test for null first.
const char* Text(const yaml_char_t* text) noexcept
{
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Hands the parser's events to a builder; the frames mirror its open containers. While an
// anchored node is open its events are also recorded, for the aliases that name it later.
class YamlReader {
public:
    // The result's value must be empty.
    explicit YamlReader(BindingResult& result) : result_(result), builder_(result.GetValue()) {}

    void Read(std::string_view text);

private:
    void Handle(const yaml_event_t& event);
    void HandleNode(const yaml_event_t& event);
    void HandleKey(const yaml_event_t& event);
    void TakeAliasKey(const yaml_event_t& event);
    void AddScalar(const yaml_event_t& event);
    void Open(const yaml_event_t& event, bool isMapping, const yaml_char_t* anchorName);
    void Close();
    void ExpandAlias(const yaml_event_t& event);
    const YamlAnchor* FindAliasTarget(const yaml_event_t& event);
    // Null, with the result failed, when the name is taken.
    YamlAnchor* AddAnchor(const yaml_event_t& event, const yaml_char_t* name);

    bool IsRecording() const noexcept { return openAnchors_ != 0; }
    // A node has ended: in a mapping the next one is its key.
    void EndNode() noexcept { keyDue_ = inMapping_; }

    // Fails the result with the pattern's arguments followed by the event's line and column.
    template <typename... Args>
    void Fail(const yaml_event_t& event, const char* pattern, const Args&... args)
    {
        const size_t line = event.start_mark.line + 1;
        const size_t column = event.start_mark.column + 1;
        SetFormattedError(result_, pattern, args..., line, column);
    }

    BindingResult& result_;
    PropertyBuilder builder_;
    std::vector<YamlFrame> frames_;
    // The innermost open node is a mapping, and its next node is a key: kept apart from the
    // frames, which every node would read otherwise.
    bool inMapping_ = false;
    bool keyDue_ = false;
    size_t documents_ = 0;
    // Nodes made by alias copies so far; never above kMaxYamlAliasNodes, which ExpandAlias relies
    // on when it subtracts.
    size_t aliasNodes_ = 0;
    size_t openAnchors_ = 0;  // open frames that an anchor names
    YamlAnchorTable anchors_;
    YamlRecording recording_;
};

void YamlReader::Read(std::string_view text)
{
    YamlParser parser(text);
    if (parser.IsReady()) {
        frames_.reserve(16);
        YamlEvent event;
        bool parsed = parser.Next(event);
        while (parsed && event.Get().type != YAML_STREAM_END_EVENT) {
            Handle(event.Get());
            // The event's texts die here, so whatever a handler keeps of them must be copied by
            // then; Next also needs an event that holds nothing.
            event.Release();
            if (!result_.IsOk()) {
                return;
            }
            parsed = parser.Next(event);
        }
    }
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
        case YAML_MAPPING_END_EVENT:
            Close();
            break;
        case YAML_ALIAS_EVENT:
        case YAML_SCALAR_EVENT:
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT:
            if (keyDue_) {
                HandleKey(event);
            } else {
                HandleNode(event);
            }
            break;
        default:
            break;
    }
}

// Builds a sequence's item, a mapping's value or the document's root. Scalars and aliases are
// finished at once and call EndNode here; a container is finished when Close runs, which calls it
// instead.
void YamlReader::HandleNode(const yaml_event_t& event)
{
    switch (event.type) {
        case YAML_SCALAR_EVENT:
            AddScalar(event);
            EndNode();
            return;
        case YAML_SEQUENCE_START_EVENT:
            Open(event, false, event.data.sequence_start.anchor);
            return;
        case YAML_MAPPING_START_EVENT:
            Open(event, true, event.data.mapping_start.anchor);
            return;
        case YAML_ALIAS_EVENT:
            ExpandAlias(event);
            EndNode();
            return;
        default:
            return;
    }
}

void YamlReader::HandleKey(const yaml_event_t& event)
{
    switch (event.type) {
        case YAML_SCALAR_EVENT: {
            const auto& scalar = event.data.scalar;
            if (!IsYamlKeyTag(scalar.tag != nullptr ? Text(scalar.tag) : nullptr)) {
                Fail(event, "Invalid mapping key. Only string scalar keys are allowed. At line: %1 col: %2");
                return;
            }
            const std::string_view key(Text(scalar.value), scalar.length);
            builder_.Key(key);
            if (IsRecording()) {
                recording_.Key(key);
            }
            keyDue_ = false;
            if (scalar.anchor != nullptr) {
                if (YamlAnchor* const anchor = AddAnchor(event, scalar.anchor)) {
                    // The anchor's `first` stays kNoYamlRecord, as a key is no value to replay. In
                    // {&k id: 7, b: *k} the alias therefore builds the string "id" from this text.
                    anchor->complete = true;
                    anchor->keyable = true;
                    anchor->text.assign(key);
                }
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
            TakeAliasKey(event);
            return;
        default:
            return;
    }
}

void YamlReader::TakeAliasKey(const yaml_event_t& event)
{
    const YamlAnchor* const anchor = FindAliasTarget(event);
    if (anchor == nullptr) {
        return;
    }
    // Only a key or a string scalar can stand as a key.
    if (!anchor->keyable) {
        Fail(event, "Invalid mapping key. Only string scalar keys are allowed. At line: %1 col: %2");
        return;
    }
    builder_.Key(BindingKey(anchor->text));
    if (IsRecording()) {
        recording_.Key(anchor->text);
    }
    keyDue_ = false;
}

void YamlReader::AddScalar(const yaml_event_t& event)
{
    const auto& parsed = event.data.scalar;
    const char* const tag = parsed.tag != nullptr ? Text(parsed.tag) : nullptr;
    const bool quoted =
        parsed.style == YAML_SINGLE_QUOTED_SCALAR_STYLE || parsed.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    const char* const text = Text(parsed.value);
    YamlScalar scalar;
    // Converted before anything is built or recorded, so a bad scalar adds nothing. A string's
    // scalar still views the event's own text.
    ConvertYamlScalar(result_, scalar, tag, text, parsed.length, quoted);
    if (!result_.IsOk()) {
        return;
    }
    BuildYamlScalar(builder_, scalar);
    YamlAnchor* anchor = nullptr;
    if (parsed.anchor != nullptr) {
        anchor = AddAnchor(event, parsed.anchor);
        if (anchor == nullptr) {
            return;
        }
    }
    // An anchored scalar is recorded even outside any anchored container, since an alias replays
    // it from there. Its size needs no setting: YamlAnchor's default of one node and depth 0 is a
    // scalar's.
    if (IsRecording() || anchor != nullptr) {
        const size_t record = recording_.Scalar(scalar);
        if (anchor != nullptr) {
            anchor->first = record;
            anchor->complete = true;
            // The text is saved as written, not as converted: an alias used as a key needs the
            // text even if the record holds a number.
            anchor->keyable = IsYamlKeyTag(tag);
            if (anchor->keyable) {
                anchor->text.assign(text, parsed.length);
            }
        }
    }
}

void YamlReader::Open(const yaml_event_t& event, bool isMapping, const yaml_char_t* anchorName)
{
    if (builder_.GetDepth() >= kMaxNestingDepth) {
        Fail(event, "Nesting too deep. At line: %1 col: %2");
        return;
    }
    YamlFrame frame;
    frame.isMapping = isMapping;
    if (anchorName != nullptr) {
        frame.anchor = AddAnchor(event, anchorName);
        if (frame.anchor == nullptr) {
            return;
        }
        // Raised before the recording test below, so that the anchored container's own Start
        // record is kept too. A container nested in it gets a record even without an anchor.
        ++openAnchors_;
    }
    if (IsRecording()) {
        frame.record = recording_.Start(isMapping);
        if (frame.anchor != nullptr) {
            frame.anchor->first = frame.record;
        }
    }
    frames_.push_back(frame);
    inMapping_ = isMapping;
    keyDue_ = isMapping;
    if (isMapping) {
        builder_.StartStructure();
    } else {
        builder_.StartCollection();
    }
}

// Undoes the innermost Open. libyaml pairs each end event with a start, so there is a frame to
// pop, and its parent tells whether a key comes next.
void YamlReader::Close()
{
    const YamlFrame frame = frames_.back();
    frames_.pop_back();
    inMapping_ = !frames_.empty() && frames_.back().isMapping;
    EndNode();
    if (frame.isMapping) {
        builder_.EndStructure();
    } else {
        builder_.EndCollection();
    }
    // End must come before the anchor is filled in, because it works out the size that SizeOf
    // reads below.
    if (frame.record != kNoYamlRecord) {
        recording_.End(frame.record);
    }
    if (frame.anchor != nullptr) {
        frame.anchor->size = recording_.SizeOf(frame.record);
        frame.anchor->complete = true;
        --openAnchors_;
    }
}

// Builds a copy of the named node. Its whole size is tested first, so a copy that is too large
// fails before any of it is built.
void YamlReader::ExpandAlias(const yaml_event_t& event)
{
    const YamlAnchor* const anchor = FindAliasTarget(event);
    if (anchor == nullptr) {
        return;
    }
    // Subtracting avoids overflow: with 999,990 nodes used, a copy of 10 still fits and one of 11
    // fails. The size counts nested copies in full.
    if (anchor->size.nodes > kMaxYamlAliasNodes - aliasNodes_) {
        Fail(event, "Too many alias expansions. At line: %1 col: %2");
        return;
    }
    // A scalar has depth 0 and so fits even inside the deepest container allowed; [1, [2]] has
    // depth 2 and needs two free levels.
    if (builder_.GetDepth() + anchor->size.depth > kMaxNestingDepth) {
        Fail(event, "Nesting too deep. At line: %1 col: %2");
        return;
    }
    aliasNodes_ += anchor->size.nodes;
    if (anchor->first == kNoYamlRecord) {
        // An anchor on a key stands for its text.
        YamlScalar text;
        text.kind = YamlScalarKind::String;
        text.text = anchor->text;
        BuildYamlScalar(builder_, text);
        if (IsRecording()) {
            recording_.Scalar(text);
        }
        return;
    }
    recording_.Replay(anchor->first, builder_);
    // Inside another anchored node one Copy record stands for the whole expansion, so the
    // recording grows with the text and not with the value.
    if (IsRecording()) {
        recording_.Copy(anchor->first);
    }
}

const YamlAnchor* YamlReader::FindAliasTarget(const yaml_event_t& event)
{
    const char* const name = Text(event.data.alias.anchor);
    const YamlAnchor* const anchor = anchors_.Find(name);
    if (anchor == nullptr) {
        Fail(event, "Undefined alias encountered: \"%1\". At line: %2 col: %3", name);
        return nullptr;
    }
    // Open adds the anchor before the members are read, so in &a [*a] the name is found but its
    // node is still open.
    if (!anchor->complete) {
        Fail(event, "Cannot deserialize cyclic aliases. Alias \"%1\". At line: %2 col: %3", name);
        return nullptr;
    }
    return anchor;
}

// YAML itself lets a later anchor reuse a name; here that fails, so a name means one node
// throughout.
YamlAnchor* YamlReader::AddAnchor(const yaml_event_t& event, const yaml_char_t* name)
{
    YamlAnchor* const anchor = anchors_.Add(Text(name));
    if (anchor == nullptr) {
        Fail(event, "Duplicate occurrence of anchor \"%1\". At line: %2 col: %3", Text(name));
    }
    return anchor;
}

}  // namespace

void ParseYaml(BindingResult& result, std::string_view text)
{
    // YamlReader needs an empty value to build into, whatever an earlier use left behind.
    result.Clear();
    try {
        YamlReader(result).Read(text);
    } catch (const std::bad_alloc&) {
        result.SetError("Out of memory while reading YAML.");
    } catch (const std::length_error&) {
        result.SetError("YAML sequence too long.");
    }
}

}  // namespace Vorn

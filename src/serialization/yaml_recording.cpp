/*
 * Keeps anchored nodes as a flat list of records, with their texts in one string, and plays them
 * back into a builder. Records are appended in document order; End then closes a container by
 * finding its members, marking replaced keys and storing its size and span. Spans let End step
 * over whole values, so inner containers must be ended before outer ones. Indexes and offsets stay
 * valid when either store grows and moves.
 */
#include "serialization/yaml_recording.h"

#include <algorithm>
#include <cstring>

#include "binding/binding_key.h"
#include "binding/property_builder.h"

namespace Vorn {

size_t YamlRecording::Add(const Record& record)
{
    records_.push_back(record);
    return records_.size() - 1;
}

void YamlRecording::KeepText(Record& record, std::string_view text)
{
    // Texts end at their first NUL in the built value: equal keys must compare equal here too.
    const size_t length = ::strnlen(text.data(), text.size());
    record.textOffset = texts_.size();
    record.textLength = length;
    texts_.append(text.data(), length);
}

std::string_view YamlRecording::TextOf(const Record& record) const noexcept
{
    return std::string_view(texts_.data() + record.textOffset, record.textLength);
}

size_t YamlRecording::Scalar(const YamlScalar& scalar)
{
    Record record;
    record.scalar = scalar;
    // The caller's view may point into a parser event that is soon freed; only the copy in texts_
    // is kept.
    record.scalar.text = std::string_view();
    if (scalar.kind == YamlScalarKind::String) {
        KeepText(record, scalar.text);
    }
    return Add(record);
}

void YamlRecording::Key(std::string_view text)
{
    Record record;
    record.kind = Kind::Key;
    KeepText(record, text);
    Add(record);
}

size_t YamlRecording::Start(bool isMapping)
{
    Record record;
    record.kind = isMapping ? Kind::StartMapping : Kind::StartSequence;
    return Add(record);
}

void YamlRecording::Copy(size_t first)
{
    Record record;
    record.kind = Kind::Copy;
    record.copied = first;
    // The size is the full copy's though the span stays 1, so the named node must have ended
    // first.
    record.size = records_[first].size;
    Add(record);
}

void YamlRecording::MarkReplacedKeys(const std::vector<size_t>& keys)
{
    byText_ = keys;
    // Stable: of equal keys the one read last ends last and is the one kept.
    std::stable_sort(byText_.begin(), byText_.end(),
                     [&](size_t left, size_t right) { return TextOf(records_[left]) < TextOf(records_[right]); });
    // Equal keys now stand side by side: of three, the first two are marked.
    for (size_t at = 0; at + 1 < byText_.size(); ++at) {
        if (TextOf(records_[byText_[at]]) == TextOf(records_[byText_[at + 1]])) {
            records_[byText_[at]].replaced = true;
        }
    }
}

void YamlRecording::End(size_t start)
{
    const bool isMapping = records_[start].kind == Kind::StartMapping;
    Record end;
    end.kind = isMapping ? Kind::EndMapping : Kind::EndSequence;
    const size_t last = Add(end);

    // The container's own values: in a mapping each follows its key.
    children_.clear();
    // For {a: 1, b: [2]} with Start at 0 the keys are at 1 and 3: the first step is 1 + 1, the
    // second 1 + 3 for the sequence's three records, which reaches the End record at 7.
    for (size_t at = start + 1; at < last;) {
        children_.push_back(at);
        at += isMapping ? 1 + records_[at + 1].span : records_[at].span;
    }
    if (isMapping) {
        MarkReplacedKeys(children_);
        // A replaced key leads past every replaced member after it, so a replay steps over a run
        // of them at once.
        size_t next = last;
        for (size_t child = children_.size(); child-- > 0;) {
            Record& key = records_[children_[child]];
            if (key.replaced) {
                // In {a: 1, a: 2, a: 3} with Start at 0 the keys are at 1, 3 and 5; going
                // backwards, the key at 3 gets span 2 and the one at 1 gets 4, both leading to 5.
                key.span = next - children_[child];
            } else {
                next = children_[child];
            }
        }
    }
    // An empty container is one node of depth 1; [1, [2]] comes to 4 nodes and depth 2. Keys are
    // not counted.
    Size size{1, 1};
    for (const size_t child : children_) {
        if (records_[child].replaced) {
            continue;
        }
        const Size& value = records_[isMapping ? child + 1 : child].size;
        size.nodes += value.nodes;
        size.depth = std::max(size.depth, value.depth + 1);
    }
    records_[start].size = size;
    records_[start].span = last + 1 - start;
}

// Walks the records flat, nested containers included, and calls itself only for a Copy, whose node
// lies earlier in the list, so the recursion ends.
void YamlRecording::Replay(size_t first, PropertyBuilder& builder) const
{
    const size_t end = first + records_[first].span;
    for (size_t at = first; at < end; ++at) {
        const Record& record = records_[at];
        if (record.kind == Kind::Key && record.replaced) {
            at += record.span - 1;  // to the next member kept, or the mapping's end
            continue;
        }
        switch (record.kind) {
            case Kind::Scalar: {
                YamlScalar scalar = record.scalar;
                scalar.text = TextOf(record);
                BuildYamlScalar(builder, scalar);
                break;
            }
            case Kind::Key:
                builder.Key(TextOf(record));
                break;
            case Kind::StartSequence:
                builder.StartCollection();
                break;
            case Kind::StartMapping:
                builder.StartStructure();
                break;
            case Kind::EndSequence:
                builder.EndCollection();
                break;
            case Kind::EndMapping:
                builder.EndStructure();
                break;
            case Kind::Copy:
                Replay(record.copied, builder);
                break;
        }
    }
}

}  // namespace Vorn

// The events of the anchored nodes of one YAML document, kept so that an alias can hand the
// builder its node again. An alias inside a recorded node is kept as one reference to the node
// it names, and of a key given twice in a recorded mapping the earlier value is marked, so a
// node's size is that of the value built from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "serialization/yaml_scalar.h"

namespace Vorn {

class PropertyBuilder;

class YamlRecording {
public:
    // The values a node is made of (itself included) and how deep its containers nest.
    struct Size {
        size_t nodes = 1;
        size_t depth = 0;
    };

    // Each records one event; a value's record is given by the index these return.
    size_t Scalar(const YamlScalar& scalar);
    void Key(std::string_view text);
    size_t Start(bool isMapping);
    // Ends the container whose Start record is `start`.
    void End(size_t start);
    // A copy of the value recorded at `first`.
    void Copy(size_t first);

    Size SizeOf(size_t first) const noexcept { return records_[first].size; }

    // Hands the value recorded at `first` to the builder.
    void Replay(size_t first, PropertyBuilder& builder) const;

private:
    enum class Kind : uint8_t { Scalar, Key, StartSequence, StartMapping, EndSequence, EndMapping, Copy };

    struct Record {
        Kind kind = Kind::Scalar;
        bool replaced = false;  // a key whose value a later equal key replaces
        YamlScalar scalar;      // a scalar's value; its text is in texts_
        size_t textOffset = 0;  // a string's or a key's text
        size_t textLength = 0;
        size_t span = 1;    // a value's records, its end included; a replaced key's: to the next kept
        size_t copied = 0;  // a copy: the first record of the node it names
        Size size;          // a value's
    };

    size_t Add(const Record& record);
    void KeepText(Record& record, std::string_view text);
    std::string_view TextOf(const Record& record) const noexcept;
    // Marks the earlier of repeated keys among a mapping's member keys (in document order).
    void MarkReplacedKeys(const std::vector<size_t>& keys);

    std::vector<Record> records_;
    std::string texts_;
    std::vector<size_t> children_;  // scratch of End: a container's values, or a mapping's keys
    std::vector<size_t> byText_;    // scratch of MarkReplacedKeys
};

}  // namespace Vorn

// The sink that WriteValue drives over a value tree: each text form says only how one scalar,
// bracket or key is written, and the walk over the tree lives in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "binding/binding_property.h"

namespace Vorn {

class ValueWriter {
public:
    ValueWriter() = default;
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;

    virtual void Null() = 0;
    virtual void Bool(bool value) = 0;
    virtual void Int64(int64_t value) = 0;
    virtual void Uint64(uint64_t value) = 0;
    virtual void Double(double value) = 0;
    virtual void String(std::string_view text) = 0;
    virtual void Blob(std::span<const uint8_t> bytes) = 0;
    virtual void Enum(const BindingEnumValue& value) = 0;
    virtual void StartArray(size_t count) = 0;
    virtual void BeginElement(size_t index) = 0;
    virtual void EndElement(size_t index) = 0;
    virtual void EndArray() = 0;
    virtual void StartObject(size_t count) = 0;
    virtual void Key(std::string_view text) = 0;
    virtual void EndMember(std::string_view text) = 0;
    virtual void EndObject() = 0;
    virtual ~ValueWriter() = default;
};

// Hands the value to the writer: a scalar as one call; a collection as StartArray, then per
// element BeginElement, the element, EndElement, then EndArray; a structure as StartObject, then
// per member in key order Key, the value, EndMember, then EndObject. The walk keeps its own
// stack instead of recursing, so no depth of value can overflow the thread's stack.
void WriteValue(const BindingProperty& value, ValueWriter& writer);

}  // namespace Vorn

// The two JSON forms of a value as ValueWriters over RapidJSON's writers: compact text with no
// white space, and text indented by four spaces per level. Both append to one growing buffer.
#pragma once

#include <rapidjson/encodings.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/rapidjson_allocator.h"
#include "serialization/value_writer.h"

namespace Vorn {

class BindingTypeRegistry;

using JsonTextBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, RapidJsonAllocator>;
using CompactJsonWriter = rapidjson::Writer<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, RapidJsonAllocator>;
using IndentedJsonWriter =
    rapidjson::PrettyWriter<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, RapidJsonAllocator>;

// What both forms share; `Writer` is the RapidJSON writer that lays the text out.
template <typename Writer>
class BasicJsonValueWriter : public ValueWriter {
public:
    // Room for this many bytes of text before the buffer first grows.
    static constexpr size_t kInitialCapacity = 256;

    // `registry` (may be null) names enum values; without a name an enum is written as its number.
    explicit BasicJsonValueWriter(const BindingTypeRegistry* registry);

    void Null() final;
    void Bool(bool value) final;
    void Int64(int64_t value) final;
    void Uint64(uint64_t value) final;
    // JSON has no NaN or infinity: those are written as null, so the text stays valid.
    void Double(double value) final;
    void String(std::string_view text) final;
    // Base64 with padding, as a string.
    void Blob(std::span<const uint8_t> bytes) final;
    void Enum(const BindingEnumValue& value) final;
    void StartArray(size_t count) final;
    void BeginElement(size_t index) final;
    void EndElement(size_t index) final;
    void EndArray() final;
    void StartObject(size_t count) final;
    void Key(std::string_view text) final;
    void EndMember(std::string_view text) final;
    void EndObject() final;

    // Writes the whole value: the walk calls this writer's own functions directly.
    void Write(const BindingProperty& value);

    // The text written so far; valid until the next write.
    std::string_view GetText() const;

protected:
    Writer& GetWriter() noexcept { return writer_; }

private:
    void WriteText(std::string_view text);

    RapidJsonAllocator allocator_;
    JsonTextBuffer buffer_;
    Writer writer_;
    const BindingTypeRegistry* registry_;
};

extern template class BasicJsonValueWriter<CompactJsonWriter>;
extern template class BasicJsonValueWriter<IndentedJsonWriter>;

// Compact JSON: no white space at all.
class JsonValueWriter final : public BasicJsonValueWriter<CompactJsonWriter> {
public:
    explicit JsonValueWriter(const BindingTypeRegistry* registry) : BasicJsonValueWriter(registry) {}
};

// Indented JSON: four spaces per level, each element and member on its own line, a member as
// `"key": value`, empty containers as [] and {}; lines end in "\n", with none after the last.
class PrettyJsonValueWriter final : public BasicJsonValueWriter<IndentedJsonWriter> {
public:
    static constexpr char kIndentChar = ' ';
    static constexpr unsigned kIndentCount = 4;

    explicit PrettyJsonValueWriter(const BindingTypeRegistry* registry);
};

}  // namespace Vorn

#include "serialization/json_value_writer.h"

#include <cmath>
#include <limits>
#include <string>

#include "binding/binding_type_registry.h"
#include "core/base64.h"

namespace Vorn {

namespace {

rapidjson::SizeType TextLength(std::string_view text) noexcept
{
    // RapidJSON counts in 32 bits; no text of a value comes near that.
    constexpr size_t kLimit = std::numeric_limits<rapidjson::SizeType>::max();
    return static_cast<rapidjson::SizeType>(text.size() < kLimit ? text.size() : kLimit);
}

}  // namespace

// The buffer and the writer keep pointers to allocator_, and the writer also refers to buffer_, so
// the members must stay declared in that order: each is built after what it uses and destroyed
// before it.
template <typename Writer>
BasicJsonValueWriter<Writer>::BasicJsonValueWriter(const BindingTypeRegistry* registry)
    : buffer_(&allocator_, kInitialCapacity), writer_(buffer_, &allocator_), registry_(registry)
{
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Null()
{
    writer_.Null();
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Bool(bool value)
{
    writer_.Bool(value);
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Int64(int64_t value)
{
    writer_.Int64(value);
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Uint64(uint64_t value)
{
    writer_.Uint64(value);
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Double(double value)
{
    // RapidJSON writes the separator before it refuses a non-finite number, which would leave a
    // key or a comma without a value.
    if (std::isfinite(value)) {
        writer_.Double(value);
    } else {
        writer_.Null();
    }
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::WriteText(std::string_view text)
{
    writer_.String(text.data(), TextLength(text));
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::String(std::string_view text)
{
    WriteText(text);
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Blob(std::span<const uint8_t> bytes)
{
    const std::string text = Base64Encode(bytes.data(), bytes.size());
    WriteText(text);
}

// The name is used when there is a registry, a type and a name for the value. Otherwise the signed
// number is written, so a value 7 without a name gives 7, not "7".
template <typename Writer>
void BasicJsonValueWriter<Writer>::Enum(const BindingEnumValue& value)
{
    const char* name = nullptr;
    if (registry_ != nullptr && value.type != nullptr) {
        name = registry_->GetEnumValueName(value.type->GetId(), value.value);
    }
    if (name != nullptr) {
        WriteText(name);
    } else {
        writer_.Int64(value.value);
    }
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::StartArray(size_t /*count*/)
{
    writer_.StartArray();
}

// Nothing to do around elements or after members: the RapidJSON writer works out separators from
// how many values its current level holds.
template <typename Writer>
void BasicJsonValueWriter<Writer>::BeginElement(size_t /*index*/)
{
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::EndElement(size_t /*index*/)
{
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::EndArray()
{
    writer_.EndArray();
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::StartObject(size_t /*count*/)
{
    writer_.StartObject();
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Key(std::string_view text)
{
    WriteText(text);
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::EndMember(std::string_view /*text*/)
{
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::EndObject()
{
    writer_.EndObject();
}

template <typename Writer>
void BasicJsonValueWriter<Writer>::Write(const BindingProperty& value)
{
    WriteValue(value, *this);
}

// GetString puts a NUL after the text without counting it, and GetSize leaves it out too. The view
// points into the buffer, which may move when it grows.
template <typename Writer>
std::string_view BasicJsonValueWriter<Writer>::GetText() const
{
    return std::string_view(buffer_.GetString(), buffer_.GetSize());
}

// The member bodies are visible only here and the header declares these instances extern, so
// another Writer type needs its own line.
template class BasicJsonValueWriter<CompactJsonWriter>;
template class BasicJsonValueWriter<IndentedJsonWriter>;

PrettyJsonValueWriter::PrettyJsonValueWriter(const BindingTypeRegistry* registry) : BasicJsonValueWriter(registry)
{
    GetWriter().SetIndent(kIndentChar, kIndentCount);
    GetWriter().SetFormatOptions(rapidjson::kFormatDefault);
}

}  // namespace Vorn

/*
 * Builds, changes and prints the error value. A message is either a string the failure owns or a
 * borrowed pointer, and one flag tells which of the two is current, so the setters, moves and
 * Clone keep flag, pointer and string in step. A non-zero code is held twice, as a number and as a
 * field, and SetCode writes both. For output, FailureToString picks plain text or JSON by looking
 * at the fields, and the Format hook reuses its result.
 */
#include "binding/failure.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/rapidjson_allocator.h"

namespace Vorn {

// In each of these factories the kind must match the union member written, because readers choose
// the member by kind and reading another one is undefined.
FailureField FailureField::Bool(bool value)
{
    FailureField field;
    field.kind = FailureFieldKind::Bool;
    field.boolValue = value;
    return field;
}

FailureField FailureField::Signed(int64_t value)
{
    FailureField field;
    field.kind = FailureFieldKind::Signed;
    field.signedValue = value;
    return field;
}

FailureField FailureField::Unsigned(uint64_t value)
{
    FailureField field;
    field.kind = FailureFieldKind::Unsigned;
    field.unsignedValue = value;
    return field;
}

FailureField FailureField::Double(double value)
{
    FailureField field;
    field.kind = FailureFieldKind::Double;
    field.doubleValue = value;
    return field;
}

// The text lives outside the union, which keeps its initial zero.
FailureField FailureField::Text(std::string value)
{
    FailureField field;
    field.kind = FailureFieldKind::Text;
    field.text = std::move(value);
    return field;
}

// Negative zero compares equal to 0.0 and so counts as empty too.
bool FailureField::IsEmpty() const
{
    switch (kind) {
        case FailureFieldKind::Bool:
            return !boolValue;
        case FailureFieldKind::Signed:
            return signedValue == 0;
        case FailureFieldKind::Unsigned:
            return unsignedValue == 0;
        case FailureFieldKind::Double:
            return doubleValue == 0.0;
        case FailureFieldKind::Text:
            return text.empty();
    }
    // Reached just for a kind outside the five enumerators, which counts as empty.
    return true;
}

// The message is owned even when it is empty, so GetMessage then gives an empty text and not null.
Failure::Failure(std::string message, int32_t code) : ownsMessage_(true), ownedMessage_(std::move(message))
{
    SetCode(code);
}

// Stores the pointer itself. A null pointer gives a failure without a message.
Failure Failure::FromStatic(const char* message, int32_t code)
{
    Failure failure;
    failure.staticMessage_ = message;
    failure.SetCode(code);
    return failure;
}

// A moved-from string or map is valid but unspecified, so both are cleared explicitly. With the
// flag and pointer reset as well, the source's GetMessage returns null.
Failure::Failure(Failure&& other) noexcept
    : code_(other.code_),
      ownsMessage_(other.ownsMessage_),
      staticMessage_(other.staticMessage_),
      ownedMessage_(std::move(other.ownedMessage_)),
      fields_(std::move(other.fields_))
{
    other.code_ = 0;
    other.ownsMessage_ = false;
    other.staticMessage_ = nullptr;
    other.ownedMessage_.clear();
    other.fields_.clear();
}

Failure& Failure::operator=(Failure&& other) noexcept
{
    // Without this test a self-move would wipe the failure through the resets below.
    if (this != &other) {
        code_ = other.code_;
        ownsMessage_ = other.ownsMessage_;
        staticMessage_ = other.staticMessage_;
        ownedMessage_ = std::move(other.ownedMessage_);
        fields_ = std::move(other.fields_);
        other.code_ = 0;
        other.ownsMessage_ = false;
        other.staticMessage_ = nullptr;
        other.ownedMessage_.clear();
        other.fields_.clear();
    }
    return *this;
}

// The owned text and the fields are duplicated, while a static message is shared by pointer.
Failure Failure::Clone() const
{
    Failure copy;
    copy.code_ = code_;
    copy.ownsMessage_ = ownsMessage_;
    copy.staticMessage_ = staticMessage_;
    copy.ownedMessage_ = ownedMessage_;
    copy.fields_ = fields_;
    return copy;
}

// After SetCode(5), SetCode(0) leaves both the code and its field at 5. Setting the field directly
// through SetField would not change the stored number.
void Failure::SetCode(int32_t code)
{
    if (code == 0) return;
    code_ = code;
    SetIntField(kFailureCodeKey, code);
}

void Failure::SetIntField(std::string_view key, int32_t value)
{
    SetField(key, FailureField::Signed(value));
}

void Failure::SetField(std::string_view key, FailureField field)
{
    // The map's hash and comparison accept a string_view, so a std::string key is built just for a
    // new entry.
    auto found = fields_.find(key);
    if (found != fields_.end()) {
        found->second = std::move(field);
    } else {
        fields_.emplace(std::string(key), std::move(field));
    }
}

// The pointer stays valid while the entry exists, even if adding other fields rehashes the map.
const FailureField* Failure::FindField(std::string_view key) const
{
    const auto found = fields_.find(key);
    return found != fields_.end() ? &found->second : nullptr;
}

// Replaces either form of message; a pointer obtained earlier from GetMessage must not be used
// after this.
void Failure::SetMessage(std::string message)
{
    ownedMessage_ = std::move(message);
    ownsMessage_ = true;
    staticMessage_ = nullptr;
}

void Failure::SetStaticMessage(const char* message)
{
    ownedMessage_.clear();
    ownsMessage_ = false;
    staticMessage_ = message;
}

const char* GetFailureMessage(const Failure& failure)
{
    return failure.GetMessage();
}

std::string GetFailureMessageText(const Failure& failure)
{
    const char* message = failure.GetMessage();
    // Building a std::string from a null pointer is undefined, hence the test.
    return message != nullptr ? std::string(message) : std::string();
}

namespace {

using JsonBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, RapidJsonAllocator>;
using JsonWriter = rapidjson::Writer<JsonBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, RapidJsonAllocator>;

// Called after the key is written, so each path must write exactly one value.
void WriteField(JsonWriter& writer, const FailureField& field)
{
    switch (field.kind) {
        case FailureFieldKind::Bool:
            writer.Bool(field.boolValue);
            return;
        case FailureFieldKind::Signed:
            writer.Int64(field.signedValue);
            return;
        case FailureFieldKind::Unsigned:
            writer.Uint64(field.unsignedValue);
            return;
        case FailureFieldKind::Double:
            // The writer refuses NaN and infinities after the key is out; null keeps the text valid.
            if (std::isfinite(field.doubleValue)) {
                writer.Double(field.doubleValue);
            } else {
                writer.Null();
            }
            return;
        case FailureFieldKind::Text:
            // Passing the length keeps any NUL characters inside the text.
            writer.String(field.text.data(), static_cast<rapidjson::SizeType>(field.text.size()));
            return;
    }
    writer.Null();
}

// True when the fields say nothing beyond the code, which the plain form shows in parentheses.
bool IsPlainForm(const FailureFieldMap& fields)
{
    return fields.empty() || (fields.size() == 1 && fields.begin()->first == kFailureCodeKey);
}

}  // namespace

// With the message "Not found" and code 404 the result is "Not found (404)". Adding a text field
// "path" of "a" gives {"message":"Not found","errorCode_int":404,"path":"a"}.
std::string FailureToString(const Failure& failure)
{
    const char* message = failure.GetMessage();
    // Without a message the result is empty, whatever the code and fields hold.
    if (message == nullptr) return std::string();

    const FailureFieldMap& fields = failure.GetFields();
    if (IsPlainForm(fields)) {
        if (failure.GetCode() == 0) return std::string(message);
        return Format("%1 (%2)", message, failure.GetCode());
    }

    // Members in key order, so the same failure always reads the same.
    std::vector<const FailureFieldMap::value_type*> members;
    members.reserve(fields.size());
    for (const auto& entry : fields) members.push_back(&entry);
    // Sorts pointers, so no field is copied. Keys in the map are unique, so there are no ties.
    std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

    JsonBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("message");
    writer.String(message);
    // The code needs no step of its own, as it is among the fields.
    for (const auto* member : members) {
        writer.Key(member->first.data(), static_cast<rapidjson::SizeType>(member->first.size()));
        WriteField(writer, member->second);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The named string keeps the characters alive while PrintArgument reads them.
template <>
size_t FormatArgument<Failure>(const FormatPrintContext& context, const void* value)
{
    const std::string text = FailureToString(*static_cast<const Failure*>(value));
    return PrintArgument(context, kFormatKindText, text.c_str());
}

}  // namespace Vorn

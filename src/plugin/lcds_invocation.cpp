/*
 * Supports LCDS calls on both sides: it writes server class names into outgoing structures, checks
 * the class of a response, and words the failures. The marking walks a value alongside its type
 * record, with AddDtoClassNames choosing the structures and AddDtoClassNamesToValue descending
 * into their fields, each calling the other.
 */
#include "plugin/lcds_invocation.h"

#include "binding/binding_type_records.h"
#include "binding/format_named.h"
#include "serialization/json_writer.h"

namespace Vorn {

namespace {

constexpr char kArgumentFailure[] = "Couldn't convert LCDS call parameters: {error}";
// Placeholders are filled in the order of the arguments passed to MakeFailure4, so a reworded text
// must keep that order or change the call.
constexpr char kClassMismatch[] =
    "Expected '{expected}' as LCDS response for {destination}.{method}, but got '{actual}'";
constexpr char kDtoFailure[] = "Couldn't convert LCDS DTO {name} to C++ from {json}";
constexpr char kThrownFailure[] = "Couldn't invoke LCDS method: {error}";

// Only structures are marked: a value of any other kind is left exactly as it is.
bool IsStructure(const BindingProperty& value)
{
    return value.GetKind() == BindingPropertyKind::Structure;
}

// Whether values of the type hold structs: a struct, or a vector or map of them. Enums carry a
// record too, but never a class.
bool HoldsStructs(const BindingTypeRef& type)
{
    switch (type.code) {
        case BindingTypeCode::Struct:
            return true;
        case BindingTypeCode::Vector:
        case BindingTypeCode::Map:
            return type.elementCode == BindingTypeCode::Struct;
        default:
            return false;
    }
}

}  // namespace

namespace LcdsInvocationDetail {

Failure ArgumentFailure(const Failure& conversion)
{
    return MakeFailure1(kArgumentFailure, GetFailureMessageText(conversion));
}

// A null `error` means that something other than a std::exception was thrown. If formatting throws
// as well, the static text is used without the cause.
Failure ThrownFailure(const std::exception* error) noexcept
{
    try {
        return MakeFailure1(kThrownFailure, error != nullptr ? error->what() : "Unknown exception");
    } catch (...) {
        return Failure::FromStatic("Couldn't invoke LCDS method");
    }
}

bool CheckResponse(const std::unordered_map<uint32_t, std::string>& classesByTypeId, uint32_t typeId,
                   const std::string& destination, const std::string& method, const PluginLcdsResponse& response,
                   Failure& failure)
{
    // Tested before the class, so an empty body never reports a mismatch; it returns false with a
    // default Failure instead of a worded one.
    if (response.body.IsEmpty()) {
        failure = Failure();
        return false;
    }
    const auto expected = classesByTypeId.find(typeId);
    // A type id without an entry accepts any class name; only a known class has to match exactly.
    if (expected != classesByTypeId.end() && expected->second != response.typeName) {
        failure = MakeFailure4(kClassMismatch, expected->second, destination, method, response.typeName);
        return false;
    }
    return true;
}

Failure DtoFailure(const char* typeName, const BindingProperty& body)
{
    return MakeFailure2B(kDtoFailure, typeName != nullptr ? typeName : "", ToJsonText(body, nullptr, nullptr));
}

}  // namespace LcdsInvocationDetail

// For a vector or map, `type.record` describes the elements, so one class name serves them all. A
// vector of vectors is left alone, because its element code is not Struct.
void AppModule::AddDtoClassNames(BindingProperty& value, const BindingTypeRef& type) const
{
    const BindingTypeRecord* record = type.record;
    if (record == nullptr || !HoldsStructs(type)) {
        return;
    }
    const auto found = lcdsClassNamesByTypeName_.find(record->name);
    if (found == lcdsClassNamesByTypeName_.end()) {
        // A record without a class is sent as it is, nested records included.
        return;
    }
    const std::string& className = found->second;
    // Writes the class name, then descends into the fields. The recursion follows the value, not
    // just the type, so a record that contains its own type ends where the data ends.
    auto mark = [&](BindingProperty& structure) {
        if (IsStructure(structure)) {
            structure[kLcdsClassMember].SetString(className);
            AddDtoClassNamesToValue(structure, *record);
        }
    };
    switch (type.code) {
        case BindingTypeCode::Vector:
            for (BindingProperty& element : value.Elements()) {
                mark(element);
            }
            break;
        case BindingTypeCode::Map:
            for (BindingMember& member : Members(value)) {
                mark(member.GetValue());
            }
            break;
        default:
            mark(value);
            break;
    }
}

void AppModule::AddDtoClassNamesToValue(BindingProperty& value, const BindingTypeRecord& record) const
{
    if (!IsStructure(value)) {
        return;
    }
    for (const BindingFieldRecord& field : record.fields) {
        // A field absent from the value is skipped, not created. For a struct with a vector field
        // of two structures, both elements are marked if their record has a class.
        if (BindingProperty* member = value.FindMutable(field.name)) {
            AddDtoClassNames(*member, field.type);
        }
    }
}

}  // namespace Vorn

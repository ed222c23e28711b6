/*
 * Copies registry records into self-contained help records that describe functions, types and
 * events. Each builder takes the plain texts over and passes type references through
 * BuildTypeIdentifier, so a type is named the same way wherever it appears. The records are only
 * read.
 */
#include "binding/api_description.h"

#include "binding/binding_type_code.h"
#include "binding/binding_type_records.h"

namespace Vorn {

BindingFullTypeIdentifier BuildTypeIdentifier(const BindingTypeRef& type)
{
    BindingFullTypeIdentifier identifier;
    switch (type.code) {
        case BindingTypeCode::Vector:
        case BindingTypeCode::Map:
            identifier.type = GetTypeCodeName(type.code);
            // For a container, the record belongs to the element, so it is passed on: a vector of
            // the struct Team gives "vector" with element type "Team". Only the element's own name
            // is kept, so a vector inside a vector shows as "vector" without its contents.
            identifier.elementType = BuildTypeIdentifier({type.elementCode, BindingTypeCode::None, type.record}).type;
            break;
        case BindingTypeCode::Enum:
        case BindingTypeCode::Struct:
            identifier.type = type.record != nullptr ? type.record->name : GetTypeCodeName(type.code);
            break;
        default:
            identifier.type = GetTypeCodeName(type.code);
            break;
    }
    return identifier;
}

BindingFullFunctionHelp BuildFunctionHelp(const BindingFunctionRecord& record)
{
    BindingFullFunctionHelp help;
    help.name = record.name;
    help.nameSpace = record.nameSpace;
    help.arguments.reserve(record.parameters.size());
    for (const BindingParameterRecord& parameter : record.parameters) {
        // The values are given by position, so this order has to follow the member order of the
        // argument's help record.
        help.arguments.push_back(
            {parameter.name, parameter.description, BuildTypeIdentifier(parameter.type), parameter.optional});
    }
    help.returns = BuildTypeIdentifier(record.returnType);
    help.description = record.description;
    help.help = record.help;
    help.threadSafe = record.threadSafe;
    // Uses the record even when the return type is a container: for a vector of Team, `returns`
    // says "vector" with element "Team" while `async` says "Team".
    if (record.async && record.returnType.record != nullptr) {
        help.async = record.returnType.record->name;
    }
    help.tags = record.tags;
    return help;
}

namespace {

// The part structs and enums share. Fields and values stay empty for the caller to fill in the one
// that applies.
BindingFullTypeHelp BuildTypeHelpHead(const BindingTypeRecord& record)
{
    BindingFullTypeHelp help;
    help.name = record.name;
    help.nameSpace = record.nameSpace;
    help.size = record.nativeSize;
    help.description = record.description;
    help.tags = record.tags;
    return help;
}

}  // namespace

BindingFullTypeHelp BuildStructTypeHelp(const BindingTypeRecord& record)
{
    BindingFullTypeHelp help = BuildTypeHelpHead(record);
    help.fields.reserve(record.fields.size());
    for (const BindingFieldRecord& field : record.fields) {
        help.fields.push_back(
            {field.name, field.description, field.offset, BuildTypeIdentifier(field.type), field.optional});
    }
    return help;
}

BindingFullTypeHelp BuildEnumTypeHelp(const BindingTypeRecord& record)
{
    BindingFullTypeHelp help = BuildTypeHelpHead(record);
    help.values.reserve(record.enumerators.size());
    // The map walks by name, so values may come out of numeric order, unlike in
    // WriteEnumHelpEpytext.
    for (const auto& [name, enumerator] : record.enumerators) {
        help.values.push_back({enumerator.name, enumerator.description, enumerator.value});
    }
    return help;
}

BindingFullEventHelp BuildEventHelp(const BindingEventRecord& record)
{
    BindingFullEventHelp help;
    help.name = record.name;
    help.nameSpace = record.nameSpace;
    // The null test guards the read of isEnum. Without a payload record the code falls to Struct,
    // and BuildTypeIdentifier then uses the code's name.
    const bool isEnum = record.payloadType != nullptr && record.payloadType->isEnum;
    help.type = BuildTypeIdentifier(
        {isEnum ? BindingTypeCode::Enum : BindingTypeCode::Struct, BindingTypeCode::None, record.payloadType});
    help.description = record.description;
    help.tags = record.tags;
    return help;
}

}  // namespace Vorn

// The native records of the API description: a type, argument, function, enumerator, member,
// struct or enum type and event, and the whole API. Registered as built-in types, so a record
// converts to a structure value like any other registered struct.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/static_type_info.h"

namespace Vorn {

// The type of a value: a kind or type name, and the element's for a vector or map.
struct BindingFullTypeIdentifier {
    std::string type;
    std::string elementType;
};

struct BindingFullArgumentHelp {
    std::string name;
    std::string description;
    BindingFullTypeIdentifier type;
    bool optional = false;
};

struct BindingFullFunctionHelp {
    std::string name;
    std::string nameSpace;
    std::vector<BindingFullArgumentHelp> arguments;
    BindingFullTypeIdentifier returns;
    std::string description;
    std::string help;
    bool threadSafe = false;
    std::string async;  // the result type's name for an asynchronous function, else empty
    std::vector<std::string> tags;
};

struct BindingFullEnumValueHelp {
    std::string name;
    std::string description;
    int32_t value = 0;
};

struct BindingFullFieldHelp {
    std::string name;
    std::string description;
    uint32_t offset = 0;
    BindingFullTypeIdentifier type;
    bool optional = false;
};

// A struct (with fields) or an enum (with values).
struct BindingFullTypeHelp {
    std::string name;
    std::string nameSpace;
    uint32_t size = 0;
    std::string description;
    std::vector<std::string> tags;
    std::vector<BindingFullFieldHelp> fields;
    std::vector<BindingFullEnumValueHelp> values;
};

struct BindingFullEventHelp {
    std::string name;
    std::string nameSpace;
    BindingFullTypeIdentifier type;
    std::string description;
    std::vector<std::string> tags;
};

struct BindingFullApiHelp {
    std::vector<BindingFullFunctionHelp> functions;
    std::vector<BindingFullTypeHelp> types;
    std::vector<BindingFullEventHelp> events;
};

}  // namespace Vorn

VORN_STATIC_TYPE(BindingFullTypeIdentifier, Vorn::BindingFullTypeIdentifier);
VORN_STATIC_TYPE(BindingFullArgumentHelp, Vorn::BindingFullArgumentHelp);
VORN_STATIC_TYPE(BindingFullFunctionHelp, Vorn::BindingFullFunctionHelp);
VORN_STATIC_TYPE(BindingFullEnumValueHelp, Vorn::BindingFullEnumValueHelp);
VORN_STATIC_TYPE(BindingFullFieldHelp, Vorn::BindingFullFieldHelp);
VORN_STATIC_TYPE(BindingFullTypeHelp, Vorn::BindingFullTypeHelp);
VORN_STATIC_TYPE(BindingFullEventHelp, Vorn::BindingFullEventHelp);
VORN_STATIC_TYPE(BindingFullApiHelp, Vorn::BindingFullApiHelp);
VORN_STATIC_TYPE(VectorBindingFullArgumentHelp, std::vector<Vorn::BindingFullArgumentHelp>);
VORN_STATIC_TYPE(VectorBindingFullFunctionHelp, std::vector<Vorn::BindingFullFunctionHelp>);
VORN_STATIC_TYPE(VectorBindingFullEnumValueHelp, std::vector<Vorn::BindingFullEnumValueHelp>);
VORN_STATIC_TYPE(VectorBindingFullFieldHelp, std::vector<Vorn::BindingFullFieldHelp>);
VORN_STATIC_TYPE(VectorBindingFullTypeHelp, std::vector<Vorn::BindingFullTypeHelp>);
VORN_STATIC_TYPE(VectorBindingFullEventHelp, std::vector<Vorn::BindingFullEventHelp>);

// The API description as Epytext documentation: the text of one function, parameter, struct
// type, enum type or event of the registry. Every line ends in CR LF; a blank line ends a
// paragraph.
#pragma once

#include <string>
#include <string_view>

#include "binding/binding_type_ref.h"

namespace Vorn {

struct BindingEventRecord;
struct BindingFunctionRecord;
struct BindingParameterRecord;
struct BindingTypeRecord;

// "bool" ... "object" for the codes 1 to 13, "bytearray", "list[E]", "L{Name}" for an enum or
// struct, "callback", "dict[E]" (E the element's name); "" for any other code. An enum or
// struct reference without a record gives "L{}".
std::string GetHelpTypeName(const BindingTypeRef& type);

// A leading "-" becomes "E{-}", every "{" "E{lb}" and every "}" "E{rb}".
std::string EscapeEpytext(std::string_view text);
void AppendEscapedEpytext(std::string& out, std::string_view text);

// Each appends the record's text to `out`.
void WriteFunctionHelpEpytext(std::string& out, const BindingFunctionRecord& record);
void WriteParameterHelpEpytext(std::string& out, const BindingParameterRecord& record);
void WriteStructHelpEpytext(std::string& out, const BindingTypeRecord& record);
// Enumerators in ascending order of value (by name among equal values).
void WriteEnumHelpEpytext(std::string& out, const BindingTypeRecord& record);
void WriteEventHelpEpytext(std::string& out, const BindingEventRecord& record);

}  // namespace Vorn

// "{name}" templates of Failure messages: each is turned into a positional "%1" template for
// Format while every placeholder's argument is recorded as a typed field; and the builders that
// make a Failure from a template and its text arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "binding/failure.h"

namespace Vorn {

// One "{...}" placeholder (or one "%" specification, which is an unnamed placeholder).
//   {name}  {#name} typed key  {name!} field only  {name?text} text when empty  {name:spec}
struct NamedPlaceholder {
    std::string name;
    std::string replacement;
    std::string spec;
    std::string_view specText;  // an unnamed "%" specification as written in the template
    bool unnamed = false;
    bool typedKey = false;
    bool fieldOnly = false;
    bool hasReplacement = false;
    bool hasSpec = false;
};

// Writes one placeholder at `position` (counting from 1) into the positional template and records
// its argument as a field. Returns true when it wrote a bare "%N" (no specification after it).
bool AppendNamedArgument(const NamedPlaceholder& placeholder, uint32_t position, const FailureField& argument,
                         std::string& output, FailureFieldMap& fields);

// Appends the positional form of `pattern` to `output` and records one field per named
// placeholder that has an argument. The arguments are left as they are, so the caller can format
// the message from the same values.
void FormatNamed(const char* pattern, const FailureField* arguments, size_t count, std::string& output,
                 FailureFieldMap& fields);

void FormatNamedArgs3(const char* pattern, const std::string& method, const std::string& url, const std::string& error,
                      std::string& output, FailureFieldMap& fields);

// Builders: a Failure whose message is `pattern` filled with the texts (in placeholder order)
// and whose fields hold the same texts under the placeholders' names.
Failure MakeFailure1(const char* pattern, const std::string& text);
Failure MakeFailure2(const char* pattern, const std::string& payload, const std::string& typeName);
Failure MakeFailure2B(const char* pattern, const std::string& dtoName, const std::string& json);
Failure MakeFailure3(const char* pattern, const std::string& method, const std::string& url, const std::string& error);
Failure MakeFailure3B(const char* pattern, const std::string& method, const std::string& url, const std::string& error);
Failure MakeFailure4(const char* pattern, const std::string& first, const std::string& second, const std::string& third,
                     const std::string& fourth);
// As MakeFailure3, with a code (see Failure::SetCode).
Failure MakeFailureWithCode3(int32_t code, const char* pattern, const std::string& method, const std::string& url,
                             const std::string& error);

}  // namespace Vorn

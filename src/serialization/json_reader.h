// Reading JSON text into a value. Empty text (or white space only) is an empty value, not an
// error; a syntax error gives a failed result with the reader's message and byte offset.
#pragma once

#include <string>

#include "binding/binding_result.h"

namespace Vorn {

// The text up to its first NUL.
BindingResult ParseJson(const std::string& text);
// A NUL-terminated text; a null pointer reads as the empty text.
BindingResult ParseJsonText(const char* text);

}  // namespace Vorn

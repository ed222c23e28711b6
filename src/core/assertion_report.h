// The report of a failed assertion or fatal condition, logged at ERROR in group DBG. It does not
// stop the program; callers that must end the process do so themselves.
#pragma once

#include <cstdint>
#include <string>

namespace Vorn {

// Logs FormatAssertionReport's text. Null texts count as empty. Never throws.
void ReportAssertion(const char* expression, const char* description, const char* file, int32_t line,
                     const char* function);

// "Assertion failed!", a blank line, then the file, line, function, expression and description
// lines of the fields that are set.
void FormatAssertionReport(std::string& out, const char* expression, const char* file, int32_t line,
                           const char* function, const char* description);

}  // namespace Vorn

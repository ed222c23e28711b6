/*
 * Assembles a failed assertion's fields into one multi-line text and logs it in one call, leaving
 * out texts that are null or empty and a line of zero. ReportAssertion takes the fields in a
 * different order than FormatAssertionReport does, so match arguments by name when changing
 * either.
 */
#include "core/assertion_report.h"

#include "core/log.h"

namespace Vorn {

namespace {

bool IsSet(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

}  // namespace

void FormatAssertionReport(std::string& out, const char* expression, const char* file, int32_t line,
                           const char* function, const char* description)
{
    // Assignment, not append: whatever the caller's string held is dropped.
    out = "Assertion failed!";
    out += "\n\n";
    if (IsSet(file)) {
        out += "File: ";
        out += file;
        out += "\n";
    }
    if (line != 0) {
        out += "Line: ";
        out += std::to_string(line);
        out += "\n\n";
    }
    if (IsSet(function)) {
        out += "Function: ";
        out += function;
        out += "\n\n";
    }
    if (IsSet(expression)) {
        out += "Expression: ";
        out += expression;
    }
    if (IsSet(description)) {
        out += "\n\n";
        out += "Description: ";
        out += description;
    }
}

void ReportAssertion(const char* expression, const char* description, const char* file, int32_t line,
                     const char* function)
{
    try {
        std::string report;
        FormatAssertionReport(report, expression, file, line, function, description);
        // Going through "%s" keeps a "%" inside the expression from being read as a format
        // directive.
        Log(ERROR, DBG, "%s", report.c_str());
    } catch (...) {
        // Out of memory for the report: the expression alone still says what failed.
        Log(ERROR, DBG, "Assertion failed! %s", IsSet(expression) ? expression : "");
    }
}

}  // namespace Vorn

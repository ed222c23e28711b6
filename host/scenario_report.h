// How a scenario run is printed: one JSON object per line for programs, or a report for people.
// Stable output replaces what changes from run to run (uuids, minted tokens, job delays, memory
// figures) with fixed placeholders, so expected outputs can be compared exactly.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_value.h"
#include "records/host_records.h"

namespace TavHost {

// Writes each line of the text after the prefix.
void PrintIndented(std::FILE* out, const std::string& text, const char* prefix);

struct ReportOptions {
    bool json = false;
    bool stable = false;
};

// Every uuid (8-4-4-4-12 hex digits) and every token of the list in text, replaced.
std::string StableText(std::string_view text, const std::vector<std::string>& tokens);
// A report line with its varying parts replaced.
HostValue StableLine(const Vorn::NativeValue& line, const std::vector<std::string>& tokens);

class ScenarioReport {
public:
    // tokens: the minted tokens to hide in stable output; it may grow while the report is used.
    ScenarioReport(std::FILE* out, ReportOptions options, const std::vector<std::string>* tokens);

    // Prints one line object (see ScenarioRunner for the kinds) and flushes, so that what was
    // printed is out if the plugin ends the process.
    void Print(const Vorn::NativeValue& line);

private:
    void PrintForPeople(const Vorn::NativeValue& line);

    std::FILE* out_;
    ReportOptions options_;
    const std::vector<std::string>* tokens_;
    // The uri, type and data of the event printed last.
    std::string lastEvent_;
};

}  // namespace TavHost

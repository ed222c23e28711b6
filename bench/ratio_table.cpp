// Reads Google Benchmark's JSON output files and prints, per area and input, the program's
// result over each anchor's (median of the repetitions) beside the goal for that pair.
//
//     ratio_table results/*.json
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Matched against the last part of a benchmark name, and used to build the key of the program's
// own entry. The table heading and the closing line of main spell the same word as their own
// literals.
constexpr std::string_view kProgram = "yev";

// Areas compared by a counter the benchmarks report, not by time.
struct CounterArea {
    // The first part of a benchmark name, compared exactly and with case.
    const char* area;
    // The key of the figure in each run of the JSON; Format prints its values as KiB.
    const char* counter;
};
constexpr CounterArea kCounterAreas[] = {
    {"Memory", "bytes"},
};

// Program over anchor must be at most `limit` (below it, when `strict`). Pairs without a row
// are printed with no goal.
struct Goal {
    // Area and anchor are the first and last parts of a benchmark name. The input between them
    // plays no part, so one row covers each input of the area.
    const char* area;
    const char* anchor;
    double limit;
    bool strict;
};
// GoalOf takes the first row that matches, so a second row for the same pair would have no effect.
constexpr Goal kGoals[] = {
    {"JsonRead", "rapidjson", 1.5, false},
    {"JsonRead", "nlohmann", 0.5, false},
    {"JsonWrite", "rapidjson", 1.5, false},
    {"Memory", "rapidjson", 2.0, false},
    {"MessagePack", "msgpack-c", 1.5, false},
    {"Yaml", "libyaml-events", 1.3, false},
    {"Pool", "malloc", 1.0, true},
    {"RequestRoad", "rapidjson", 3.0, false},
};

// One benchmark's repetitions: CPU times in nanoseconds and the counters of each.
struct Samples {
    // One entry per successful repetition, already converted from the unit of its run.
    std::vector<double> nanoseconds;
    std::map<std::string, std::vector<double>> counters;
};

// "Pool/Lifo/malloc" splits into area "Pool", input "Lifo" and impl "malloc".
struct Name {
    std::string area;
    std::string input;
    std::string impl;
};

// Cuts at the first and the last slash, so an input may hold slashes itself: "A/b/c/d" gives the
// input "b/c". A name with no slash or just one gives nullopt, and main leaves it out of the
// table.
std::optional<Name> SplitName(const std::string& name)
{
    const size_t first = name.find('/');
    const size_t last = name.rfind('/');
    if (first == std::string::npos || first == last) {
        return std::nullopt;
    }
    return Name{name.substr(0, first), name.substr(first + 1, last - first - 1), name.substr(last + 1)};
}

// The factor that turns a time into nanoseconds: 1.5 with "us" becomes 1500. "ns", a missing unit
// and an unknown one all give 1.
double NanosecondsPer(std::string_view unit)
{
    if (unit == "us") return 1e3;
    if (unit == "ms") return 1e6;
    if (unit == "s") return 1e9;
    return 1.0;
}

// Takes its own copy because it sorts. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. The values must not
// be empty, which SummaryOf checks first.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Null means the area is compared by CPU time. SummaryOf and Format both take this result and read
// null the same way.
const char* CounterOf(const std::string& area)
{
    for (const CounterArea& entry : kCounterAreas) {
        if (area == entry.area) {
            return entry.counter;
        }
    }
    return nullptr;
}

// Points into kGoals, or is null for a pair that has no goal.
const Goal* GoalOf(const std::string& area, const std::string& anchor)
{
    for (const Goal& goal : kGoals) {
        if (area == goal.area && anchor == goal.anchor) {
            return &goal;
        }
    }
    return nullptr;
}

// Adds the iteration runs of one output file; aggregates are recomputed from them, so a run
// with a single repetition reads the same way.
bool ReadResults(const char* path, std::map<std::string, Samples>& results)
{
    // The failures that return false all come before the first write to results, so a file that is
    // rejected adds nothing.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "ratio_table: cannot read %s\n", path);
        return false;
    }
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
        std::fprintf(stderr, "ratio_table: %s is no JSON: %s at offset %zu\n", path,
                     rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject() || !document.HasMember("benchmarks") || !document["benchmarks"].IsArray()) {
        std::fprintf(stderr, "ratio_table: %s has no \"benchmarks\" array\n", path);
        return false;
    }
    for (const rapidjson::Value& run : document["benchmarks"].GetArray()) {
        if (!run.IsObject()) {
            continue;
        }
        // A missing member and one that is not a string both give an empty view, so the callers
        // need no check of their own. The view points into the document and is good only while
        // that lives.
        const auto field = [&](const char* key) -> std::string_view {
            const auto member = run.FindMember(key);
            return member != run.MemberEnd() && member->value.IsString()
                       ? std::string_view(member->value.GetString(), member->value.GetStringLength())
                       : std::string_view();
        };
        if (field("run_type") != "iteration") {
            continue;
        }
        // Repetitions share this name and so gather under one key. The same benchmark in several
        // files is pooled too.
        const std::string name(field("run_name").empty() ? field("name") : field("run_name"));
        const auto error = run.FindMember("error_occurred");
        // A failed run is dropped before results[name] can create an entry. If every repetition of
        // the program's side fails, its anchors find no partner and print "no pair".
        if (error != run.MemberEnd() && error->value.IsBool() && error->value.GetBool()) {
            std::fprintf(stderr, "ratio_table: %s failed: %s\n", name.c_str(),
                         std::string(field("error_message")).c_str());
            continue;
        }
        Samples& samples = results[name];
        for (const auto& member : run.GetObject()) {
            if (!member.value.IsNumber()) {
                continue;
            }
            const std::string key(member.name.GetString(), member.name.GetStringLength());
            if (key == "cpu_time") {
                samples.nanoseconds.push_back(member.value.GetDouble() * NanosecondsPer(field("time_unit")));
            } else {
                // Every other number of the run lands here, such as the iteration count beside the
                // real counters. That does no harm, since only the key CounterOf names is looked
                // up later.
                samples.counters[key].push_back(member.value.GetDouble());
            }
        }
    }
    return true;
}

// The median of one benchmark's repetitions, and their spread: (largest - smallest) / median.
struct Summary {
    double median;
    double spread;
    size_t count;
};

// Gives nullopt when the counter was not reported or no sample exists, which main shows as "no
// pair". Repetitions of 90, 100 and 120 give the median 100 and the spread 30 / 100 = 0.3.
std::optional<Summary> SummaryOf(const Samples& samples, const char* counter)
{
    const std::vector<double>* values = &samples.nanoseconds;
    if (counter != nullptr) {
        const auto found = samples.counters.find(counter);
        if (found == samples.counters.end()) {
            return std::nullopt;
        }
        values = &found->second;
    }
    if (values->empty()) {
        return std::nullopt;
    }
    const double median = Median(*values);
    const auto [smallest, largest] = std::minmax_element(values->begin(), values->end());
    // A median of zero would make the division meaningless, so the spread is then 0.
    return Summary{median, median > 0.0 ? (*largest - *smallest) / median : 0.0, values->size()};
}

// Times come in as nanoseconds and counters as bytes: 2500 prints as "2.50 us" without a counter
// and as "2.4 KiB" with one. The larger limit has to be tested first.
std::string Format(double value, const char* counter)
{
    char text[32];
    if (counter != nullptr) {
        std::snprintf(text, sizeof(text), "%.1f KiB", value / 1024.0);
    } else if (value >= 1e6) {
        std::snprintf(text, sizeof(text), "%.2f ms", value / 1e6);
    } else if (value >= 1e3) {
        std::snprintf(text, sizeof(text), "%.2f us", value / 1e3);
    } else {
        std::snprintf(text, sizeof(text), "%.1f ns", value);
    }
    return text;
}

using Row = std::array<std::string, 9>;

// Left-aligned text columns, right-aligned figures, each as wide as its widest cell.
void PrintRows(const std::vector<Row>& rows)
{
    // One flag per column, in the order of the heading row in main; a new column needs a change
    // here, in Row and in widths.
    constexpr bool kRightAligned[] = {false, false, false, true, true, true, true, true, false};
    std::array<size_t, 9> widths{};
    for (const Row& row : rows) {
        for (size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    for (const Row& row : rows) {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column) {
            const std::string padding(widths[column] - row[column].size(), ' ');
            line += kRightAligned[column] ? padding + row[column] : row[column] + padding;
            line += column + 1 < row.size() ? "  " : "";
        }
        // An empty last cell is padded to the column's width, which would leave blanks at the end
        // of the line.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ratio_table RESULTS.json...\n");
        return 2;
    }
    std::map<std::string, Samples> results;
    bool allRead = true;
    for (int i = 1; i < argc; ++i) {
        // ReadResults stands on the left so that it runs for every file, even after an earlier one
        // failed.
        allRead = ReadResults(argv[i], results) && allRead;
    }

    std::vector<Row> rows{{"area", "input", "anchor", "yev", "anchor", "spread", "ratio", "goal", "met"}};
    unsigned missed = 0;
    // The map is sorted by name, so rows of the same area and input come out together. Each anchor
    // makes one row, and a program result without an anchor makes none.
    for (const auto& [name, samples] : results) {
        const std::optional<Name> parts = SplitName(name);
        if (!parts || parts->impl == kProgram) {
            continue;
        }
        const auto program = results.find(parts->area + "/" + parts->input + "/" + std::string(kProgram));
        const char* counter = CounterOf(parts->area);
        const std::optional<Summary> anchor = SummaryOf(samples, counter);
        const std::optional<Summary> yev =
            program != results.end() ? SummaryOf(program->second, counter) : std::nullopt;
        // The test of the anchor's median also guards the division below. Such a row counts
        // neither as met nor as missed.
        if (!anchor || !yev || anchor->median <= 0.0) {
            rows.push_back({parts->area, parts->input, parts->impl, "-", "-", "-", "-", "-", "no pair"});
            continue;
        }
        const double ratio = yev->median / anchor->median;
        char ratioText[32];
        std::snprintf(ratioText, sizeof(ratioText), "%.2f", ratio);
        // One repetition (a smoke run) has no spread to show.
        char spreadText[32] = "-";
        if (yev->count > 1 && anchor->count > 1) {
            // The noisier side decides: spreads of 0.04 and 0.12 print as "12%".
            std::snprintf(spreadText, sizeof(spreadText), "%.0f%%", 100.0 * std::max(yev->spread, anchor->spread));
        }
        std::string limit = "-";
        std::string met;
        if (const Goal* goal = GoalOf(parts->area, parts->impl)) {
            char limitText[32];
            std::snprintf(limitText, sizeof(limitText), "%s%.2f", goal->strict ? "<" : "<=", goal->limit);
            limit = limitText;
            // Compares the unrounded ratio. With a limit of 1.5 a ratio of 1.504 prints as "1.50"
            // beside "<=1.50" and is still a "NO".
            const bool ok = goal->strict ? ratio < goal->limit : ratio <= goal->limit;
            met = ok ? "yes" : "NO";
            missed += ok ? 0 : 1;
        }
        rows.push_back({parts->area, parts->input, parts->impl, Format(yev->median, counter),
                        Format(anchor->median, counter), spreadText, ratioText, limit, met});
    }
    PrintRows(rows);

    // Builds the list of areas that the closing line names as exceptions to CPU time, here: Memory
    // by "bytes".
    std::string counted;
    for (const CounterArea& entry : kCounterAreas) {
        counted += std::string(counted.empty() ? "" : ", ") + entry.area + " by \"" + entry.counter + "\"";
    }
    std::printf(
        "\nratio = yev / anchor, median of the repetitions: CPU time (%s); spread = (largest - smallest) "
        "/ median of the repetitions, the larger of the two sides; %u goal(s) missed\n",
        counted.c_str(), missed);
    // Only an unreadable file changes the exit code. Missed goals are printed but still end in 0.
    return allRead ? 0 : 1;
}

/*
 * Checks the text of an assertion report and how it reaches the log. The parameterized cases call
 * FormatAssertionReport directly and compare the whole string, so blank lines count as much as the
 * fields. The remaining tests call ReportAssertion and read the result back through a capturing
 * log target.
 */
#include "core/assertion_report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/log_test_support.h"

namespace Vorn {
namespace {

class ReportAssertionTest : public Testing::QuietLogManager {};

using Testing::AcceptEverything;
using Testing::CapturingLogTarget;

// One set of arguments with the exact report expected from it. Text fields may be null, which has
// to give the same report as an empty string.
struct ReportCase {
    const char* name;
    const char* expression;
    const char* file;
    int32_t line;
    const char* function;
    const char* description;
    const char* expected;
};

// GoogleTest finds this function by argument type and uses it to show a case by name in its
// output.
void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

class AssertionReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(AssertionReportTest, ListsTheFieldsThatAreSet)
{
    const ReportCase& c = GetParam();
    // Old text in the output string has to be replaced, not appended to.
    std::string report = "stale";
    FormatAssertionReport(report, c.expression, c.file, c.line, c.function, c.description);
    EXPECT_EQ(report, c.expected);
}

// A line number of 0 counts as not set, while -5 is printed. The description brings its own blank
// line in front, so with nothing but a description four newlines follow the heading.
INSTANTIATE_TEST_SUITE_P(
    Fields, AssertionReportTest,
    ::testing::Values(
        ReportCase{"CodeOnly", "ALE-EECF0606", "", 0, "", "", "Assertion failed!\n\nExpression: ALE-EECF0606"},
        ReportCase{"Everything", "count > 0", "queue.cpp", 12, "Pop", "queue empty",
                   "Assertion failed!\n\nFile: queue.cpp\nLine: 12\n\nFunction: Pop\n\nExpression: count > 0\n\n"
                   "Description: queue empty"},
        ReportCase{"NegativeLine", "", "", -5, "", "", "Assertion failed!\n\nLine: -5\n\n"},
        ReportCase{"DescriptionOnly", "", "", 0, "", "why", "Assertion failed!\n\n\n\nDescription: why"},
        ReportCase{"NothingSet", "", "", 0, "", "", "Assertion failed!\n\n"},
        ReportCase{"NullsAreEmpty", nullptr, nullptr, 0, nullptr, nullptr, "Assertion failed!\n\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ReportAssertionTest, ReportAssertionLogsTheReportAtErrorInDbg)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    ReportAssertion("ALE-6D828C10", "", "", 0, "");
    const auto lines = target.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, ERROR);
    EXPECT_EQ(lines[0].groups, DBG);
    EXPECT_EQ(lines[0].message, "Assertion failed!\n\nExpression: ALE-6D828C10");
}

TEST_F(ReportAssertionTest, ReportAssertionTakesItsArgumentsInItsOwnOrder)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    // The description comes second here but last in FormatAssertionReport. Its percent signs must
    // come out unchanged, which shows that the report is not used as a format string.
    ReportAssertion("ok()", "100% wrong %s", "main.cpp", 7, "Run");
    EXPECT_EQ(target.Messages(),
              std::vector<std::string>{"Assertion failed!\n\nFile: main.cpp\nLine: 7\n\nFunction: Run\n\n"
                                       "Expression: ok()\n\nDescription: 100% wrong %s"});
}

}  // namespace
}  // namespace Vorn

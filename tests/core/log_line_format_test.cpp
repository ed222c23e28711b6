/*
 * Checks how a log record and a format string become one line of text, and the small helpers for
 * level words, timestamps and bounded copies. Most tests build a fixed record with MakeRecord, run
 * it through Expand and compare the whole line. Values that change from run to run, such as
 * elapsed time, are checked by their shape instead. Throughout, a line ends in one newline if the
 * buffer can hold it, and text that doesn't fit is cut rather than written past the end.
 */
#include "core/log_line_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>

#include "core/log_interface.h"
#include "platform/thread.h"

namespace Vorn {
namespace {

// The record is zeroed first, so fields not set here have known values. The message goes through
// "%s", which keeps its percent signs as plain text and cuts it to the size of the record's array.
LogRecord MakeRecord(const char* message, int32_t level = WARN, LogGroup groups = DBG)
{
    LogRecord record{};
    // The words run from year down to milliseconds. A leap day in its last millisecond puts the
    // highest value in each time field.
    const int32_t leapDayEnd[7] = {2024, 2, 29, 23, 59, 59, 999};
    std::memcpy(record.localTime, leapDayEnd, sizeof leapDayEnd);
    record.level = level;
    record.groups = groups;
    std::snprintf(record.message, sizeof record.message, "%s", message);
    return record;
}

// The returned length must leave room for the terminator, so size has to be at least 1. The test
// for a zero-sized buffer calls FormatLogLine directly for that reason.
std::string Expand(const char* format, const LogRecord& record, size_t size = 4096)
{
    std::string buffer(size, '*');
    const size_t length = FormatLogLine(buffer.data(), buffer.size(), format, record, "app");
    EXPECT_LT(length, size);
    EXPECT_EQ(buffer[length], '\0');
    return buffer.substr(0, length);
}

// Must run on the thread that formats the line, because #T is compared with the calling thread's
// id and MakeRecord sets none.
std::string ThreadIdText()
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(Platform::GetCurrentThreadId()));
    return text;
}

struct TokenCase {
    // Also used as the last part of the test's name, so it must be unique in its suite and hold
    // only characters GoogleTest accepts there.
    const char* name;
    const char* format;
    const char* message;
    int32_t level;
    LogGroup groups;
    const char* expected;
};

// GoogleTest finds this overload by argument type and shows the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(LineTokenTest, ExpandsTheFormat)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(Expand(c.format, MakeRecord(c.message, c.level, c.groups)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tokens, LineTokenTest,
                         ::testing::Values(TokenCase{"Date", "#D", "", WARN, DBG, "2024-02-29T23:59:59.999\n"},
                                           TokenCase{"Executable", "#E", "", WARN, DBG, "app\n"},
                                           TokenCase{"Groups", "#G", "", WARN, DBG | XTR, "DBG;XTR\n"},
                                           TokenCase{"NoGroups", "[#G]", "", WARN, 0, "[]\n"},
                                           TokenCase{"LevelOkay", "#L", "", OKAY, DBG, "  OKAY\n"},
                                           TokenCase{"LevelWarn", "#L", "", WARN, DBG, "  WARN\n"},
                                           TokenCase{"LevelError", "#L", "", ERROR, DBG, " ERROR\n"},
                                           TokenCase{"LevelAlways", "#L", "", ALWAYS, DBG, "ALWAYS\n"},
                                           TokenCase{"LevelAboveRange", "#L", "", 4, DBG, "   ???\n"},
                                           TokenCase{"LevelBelowRange", "#L", "", -1, DBG, "   ???\n"},
                                           TokenCase{"Message", "#M", "hello", WARN, DBG, "hello\n"},
                                           TokenCase{"MessageEndingInNewline", "#M", "hello\n", WARN, DBG, "hello\n"},
                                           TokenCase{"MessageKeepsPercentSigns", "#M", "100% %s", WARN, DBG,
                                                     "100% %s\n"},
                                           TokenCase{"LoneHashAtEnd", "text#", "", WARN, DBG, "text\n"},
                                           TokenCase{"DoubledHash", "##M", "x", WARN, DBG, "#M\n"},
                                           TokenCase{"HashBeforeOtherCharacter", "#d#x#M", "m", WARN, DBG, "dxm\n"},
                                           TokenCase{"EmptyFormat", "", "m", WARN, DBG, "\n"},
                                           TokenCase{"FormatEndingInNewline", "#M\n", "m", WARN, DBG, "m\n"},
                                           TokenCase{"PluginLine", "#D| #L| #G| #M", "started", ALWAYS, DBG | GEN,
                                                     "2024-02-29T23:59:59.999| ALWAYS| DBG;GEN| started\n"}),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(LineFormat, ThreadIdIsEightUpperCaseHexDigits)
{
    const std::string line = Expand("#T", MakeRecord(""));
    EXPECT_EQ(line, ThreadIdText() + "\n");
    EXPECT_TRUE(std::regex_match(line, std::regex("[0-9A-F]{8}\n"))) << line;
}

TEST(LineFormat, ConsoleFormatShowsExecutableThreadLevelAndMessage)
{
    EXPECT_EQ(Expand("#E(#T): #L| #M", MakeRecord("disk full", ERROR)),
              "app(" + ThreadIdText() + "):  ERROR| disk full\n");
}

TEST(LineFormat, ElapsedSecondsArePaddedSecondsAndMilliseconds)
{
    const std::string line = Expand("#H", MakeRecord(""));
    // The time depends on when the test runs, so only the form is fixed. Six digits is the least
    // width, and longer runs may show more.
    EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]{6,}\\.[0-9]{3}\n"))) << line;
}

TEST(LineFormat, NullFormatGivesJustTheNewline)
{
    EXPECT_EQ(Expand(nullptr, MakeRecord("m")), "\n");
}

struct CutCase {
    const char* name;
    size_t bufferSize;
    const char* format;
    const char* message;
    const char* expected;
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(LineCutTest, CutsLinesThatDoNotFit)
{
    const CutCase& c = GetParam();
    // With 12 bytes the room is 10. A message of 10 characters fits, while one of 11 is cut to the
    // room and then loses two, leaving 8. Plain text stops earlier and ends up with 7, whether it
    // stands alone or follows a token.
    EXPECT_EQ(Expand(c.format, MakeRecord(c.message), c.bufferSize), c.expected);
}

// Room is the buffer size less two; a cut line loses its last two characters.
INSTANTIATE_TEST_SUITE_P(Room, LineCutTest,
                         ::testing::Values(CutCase{"MessageFillingTheRoomIsKept", 12, "#M", "abcdefghij",
                                                   "abcdefghij\n"},
                                           CutCase{"MessageOneOverIsCut", 12, "#M", "abcdefghijk", "abcdefgh\n"},
                                           CutCase{"ShortMessageIsKept", 12, "#M", "abcdefgh", "abcdefgh\n"},
                                           CutCase{"PlainTextStopsWhenTwoRemain", 12, "abcdefghijkl", "", "abcdefg\n"},
                                           CutCase{"TextAfterTokenIsCut", 12, "#M tail", "abcdefgh", "abcdefg\n"},
                                           CutCase{"TwoByteBufferHoldsTheNewline", 2, "#M", "abc", "\n"},
                                           CutCase{"SizeOneHoldsNothing", 1, "#M", "abc", ""}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(LineFormat, EveryCutLineFitsAndEndsInOneNewline)
{
    const std::string message(300, 'x');
    const LogRecord record = MakeRecord(message.c_str());
    // The whole line would take 338 characters before its newline: 25 for the date, 8 for the
    // level, 5 for the group and 300 for the message. Every size tried is smaller, so each pass
    // cuts, at a different place in the line.
    for (size_t size = 2; size < 320; ++size) {
        const std::string line = Expand("#D| #L| #G| #M", record, size);
        // Stops the test here on an empty line, since back() below needs at least one character.
        ASSERT_FALSE(line.empty()) << size;
        EXPECT_LE(line.size(), size - 1) << size;
        EXPECT_EQ(line.back(), '\n') << size;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << size;
    }
}

TEST(LineFormat, LongestMessageIsCutToTheConsoleBuffer)
{
    const std::string message(kMaxLogMessageLength, 'm');
    const std::string line = Expand("#M", MakeRecord(message.c_str()), 4096);
    // The room is 4096 - 2 = 4094 and the message is longer, so the cut leaves 4094 - 2 = 4092
    // characters.
    EXPECT_EQ(line, std::string(4092, 'm') + "\n");
}

TEST(LineFormat, ZeroSizeBufferIsLeftAlone)
{
    char untouched = 'x';
    EXPECT_EQ(FormatLogLine(&untouched, 0, "#M", MakeRecord("m"), "app"), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST(LevelWords, AreSixCharactersForEveryLevel)
{
    // The levels lie on both sides of the valid range 0 to 3, so the fallback word must have the
    // same width as the real ones or the columns would shift.
    for (int32_t level : {-100, -1, 0, 1, 2, 3, 4, 1000}) {
        EXPECT_EQ(std::strlen(LogLevelWord(level)), 6u) << level;
    }
}

TEST(Timestamps, LineAndFileForms)
{
    const int32_t words[7] = {2023, 1, 2, 3, 4, 5, 6};
    char buffer[64];
    EXPECT_EQ(LogTimestamp(buffer, sizeof buffer, words), 23u);
    EXPECT_STREQ(buffer, "2023-01-02T03:04:05.006");
    // The file form has hyphens in place of the colons and no milliseconds, which takes it from 23
    // characters to 19.
    EXPECT_EQ(LogFileTimestamp(buffer, sizeof buffer, words), 19u);
    EXPECT_STREQ(buffer, "2023-01-02T03-04-05");
    // Eight bytes hold seven characters and the terminator. The result is the length written, not
    // the 23 that the full text would need as snprintf would report.
    EXPECT_EQ(LogTimestamp(buffer, 8, words), 7u);
    EXPECT_STREQ(buffer, "2023-01");
}

TEST(CopyStringBounded, CopiesAtMostCountAndAlwaysTerminates)
{
    char buffer[6];
    EXPECT_EQ(CopyStringBounded(buffer, sizeof buffer, "abcdefgh", 3), 3u);
    EXPECT_STREQ(buffer, "abc");
    // The smaller of the two limits wins. Above, the count of 3 stops the copy; here kTruncate
    // leaves only the buffer size, so 5 characters and the terminator fit.
    EXPECT_EQ(CopyStringBounded(buffer, sizeof buffer, "abcdefgh", kTruncate), 5u);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(CopyStringBounded(buffer, sizeof buffer, "ab", kTruncate), 2u);
    EXPECT_STREQ(buffer, "ab");
    // The buffer still holds "ab" from the call before, so a null source has to write the
    // terminator to leave it empty.
    EXPECT_EQ(CopyStringBounded(buffer, sizeof buffer, nullptr, 3), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST(LineFormat, InterfaceEntryUsesTheManagersExecutableName)
{
    // Without a manager the name reads "<unknown>", so the reset comes first to keep the result
    // independent of earlier tests.
    ResetLogManagerForTesting();
    const LogRecord record = MakeRecord("");
    char line[256];
    GetLogInterface()->LogFormatLine(line, sizeof line, "#E", &record);
    EXPECT_EQ(std::string(line), std::string(GetLogInterface()->LogExecutableName()) + "\n");
    EXPECT_STRNE(GetLogInterface()->LogExecutableName(), "<unknown>");
    EXPECT_EQ(std::strchr(GetLogInterface()->LogExecutableName(), '/'), nullptr);
}

}  // namespace
}  // namespace Vorn

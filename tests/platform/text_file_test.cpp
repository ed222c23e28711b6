/*
 * Checks the line reader and the whole-file reader used for small kernel files. Both work with
 * limited buffers, so the tests concentrate on what happens when the text does not fit, when the
 * last line has no newline, and when the file is missing.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scratch_directory.h"

namespace Vorn::Platform {
namespace {

// Copies each line into a string, so the result does not depend on how long a view stays valid
// after the next call.
std::vector<std::string> AllLines(const std::string& path)
{
    TextFileLines lines(path.c_str());
    std::vector<std::string> read;
    std::string_view line;
    while (lines.Next(line)) {
        read.emplace_back(line);
    }
    return read;
}

TEST(TextFileLines, ReadsLinesWithAndWithoutAFinalNewline)
{
    const Testing::ScratchDirectory scratch;
    // An empty line counts as a line, but the final newline does not start another one.
    EXPECT_EQ(AllLines(scratch.Write("a", "one\n\nthree\n")), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(AllLines(scratch.Write("b", "one\nlast")), (std::vector<std::string>{"one", "last"}));
    EXPECT_TRUE(AllLines(scratch.Write("c", "")).empty());
}

TEST(TextFileLines, CutsALineLongerThanTheBufferAndSkipsItsRest)
{
    const Testing::ScratchDirectory scratch;
    const std::string longLine(10000, 'x');
    const std::vector<std::string> lines = AllLines(scratch.Write("long", "first\n" + longLine + "\nafter\n"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "first");
    // The first 4096 characters are kept. The other 5904 are skipped and not returned as further
    // lines, so "after" is the third line.
    EXPECT_EQ(lines[1], std::string(4096, 'x'));
    EXPECT_EQ(lines[2], "after");

    // Here the skipping ends at the end of the file instead of at a newline.
    const std::vector<std::string> unterminated = AllLines(scratch.Write("tail", "first\n" + longLine));
    EXPECT_EQ(unterminated, (std::vector<std::string>{"first", std::string(4096, 'x')}));
}

TEST(TextFileLines, MissingFileHasNoLines)
{
    TextFileLines lines("/nonexistent/vorn/file");
    EXPECT_FALSE(lines.IsOpen());
    std::string_view line;
    EXPECT_FALSE(lines.Next(line));
}

TEST(ReadTextFile, ReadsWhatFitsAndTerminatesIt)
{
    const Testing::ScratchDirectory scratch;
    const std::string path = scratch.Write("f", "0-15\n");
    // Four bytes hold three characters and the terminating zero, so "0-15" is cut to "0-1".
    char buffer[4];
    EXPECT_EQ(ReadTextFile(path.c_str(), buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "0-1");
    char wide[64];
    EXPECT_EQ(ReadTextFile(path.c_str(), wide, sizeof wide), 5);
    EXPECT_STREQ(wide, "0-15\n");
    // A missing file gives -1, which differs from any count of characters read.
    EXPECT_EQ(ReadTextFile("/nonexistent/vorn/file", wide, sizeof wide), -1);
}

}  // namespace
}  // namespace Vorn::Platform

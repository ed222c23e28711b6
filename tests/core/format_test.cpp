/*
 * Checks the printf-like Format from its parser up to its bounded output. ParseFormatSpec reads
 * one placeholder, resolves which arguments supply value, width and precision, and leaves a
 * cleaned specification; FormatPositional writes into a buffer of a given size; Format returns the
 * result as a string. The argument's own type decides which conversions and length modifiers are
 * allowed to reach the runtime. Tables of cases go through ExpectCases, while a few tests call the
 * lower layers directly.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/api_version.h"

namespace Vorn {
namespace {

// Holds the call as a function so that it runs inside ExpectCases, where the trace with the case
// name is already active.
struct FormatCase {
    const char* name;
    std::function<std::string()> run;
    std::string expected;
};

void ExpectCases(const std::vector<FormatCase>& cases)
{
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(FormatTest, PlacesArgumentsByPositionAndInTurn)
{
    // A number no greater than the argument count picks that argument; a larger one is a width. So
    // "%2d" with two arguments prints the second and keeps d as text, while "%10d" with one pads
    // to ten. A percent at the very end is itself a placeholder and takes the next argument.
    ExpectCases({
        {"text by number", [] { return Format("%1", "abc"); }, "abc"},
        {"letter after a bare number is text", [] { return Format("%1s", "abc"); }, "abcs"},
        {"number prefix then specification", [] { return Format("%1$5s", "abc"); }, "  abc"},
        {"left-aligned through a prefix", [] { return Format("%1$-5s|", "abc"); }, "abc  |"},
        {"swapped numbers", [] { return Format("%2 %1", "a", "b"); }, "b a"},
        {"one argument used twice", [] { return Format("%1 and %1", "x"); }, "x and x"},
        {"specifications in turn", [] { return Format("%d %d", 1, 2); }, "1 2"},
        {"a prefix does not move the turn", [] { return Format("%2$s %s", "a", "b"); }, "b a"},
        {"number above the count is a width", [] { return Format("%10d", 7); }, "         7"},
        {"number within the count takes it", [] { return Format("%2d", 1, 2); }, "2d"},
        {"doubled percent", [] { return Format("100%% %1", "x"); }, "100% x"},
        {"lone percent at the end", [] { return Format("n=%", 5); }, "n=5"},
        {"no placeholders", [] { return Format("plain text"); }, "plain text"},
        {"mixed kinds", [] { return Format("%1 of %2 (%3)", 3, std::string("five"), 0.5); }, "3 of five (0.5)"},
    });
}

TEST(FormatTest, PrintsEachKindInItsDefaultConversion)
{
    // A null text prints as nothing but still obeys a width, so "%1$3s" gives three spaces.
    ExpectCases({
        {"int32", [] { return Format("%1", int32_t{-5}); }, "-5"},
        {"uint32", [] { return Format("%1", uint32_t{4000000000u}); }, "4000000000"},
        {"int64", [] { return Format("%1", INT64_MIN); }, "-9223372036854775808"},
        {"uint64", [] { return Format("%1", UINT64_MAX); }, "18446744073709551615"},
        {"long long", [] { return Format("%1", -(1LL << 40)); }, "-1099511627776"},
        {"unsigned long long", [] { return Format("%1", 1ULL << 63); }, "9223372036854775808"},
        {"char", [] { return Format("%1", 'x'); }, "x"},
        {"double", [] { return Format("%1", 1e21); }, "1e+21"},
        {"float", [] { return Format("%1", 1.5f); }, "1.5"},
        {"text", [] { return Format("%1", static_cast<const char*>("t")); }, "t"},
        {"string", [] { return Format("%1", std::string("s")); }, "s"},
        {"pair of strings", [] { return Format("%1", std::make_pair(std::string("a"), std::string("b"))); }, "a:b"},
        {"api version",
         [] {
             return Format("%1", ApiVersion{18, 0, 3, "", ""});
         },
         "18.0.3"},
        {"null text", [] { return Format("[%1]", static_cast<const char*>(nullptr)); }, "[]"},
        {"null text with a width", [] { return Format("[%1$3s]", static_cast<const char*>(nullptr)); }, "[   ]"},
    });
}

TEST(FormatTest, HonoursAllowedConversionLettersAndReplacesOthers)
{
    // A letter that does not fit the argument's kind is swapped for that kind's default, so that
    // snprintf does not read an integer as a text pointer. Letters that do fit are kept: 65 with c
    // prints A, and the char A with d prints 65.
    ExpectCases({
        {"s on an integer prints it as d", [] { return Format("%s", 42); }, "42"},
        {"d on a double prints it as g", [] { return Format("%d", 2.5); }, "2.5"},
        {"d on a text prints it as s", [] { return Format("%d", "t"); }, "t"},
        {"hex", [] { return Format("%x %X", 255, 255u); }, "ff FF"},
        {"octal", [] { return Format("%o", 8); }, "10"},
        {"char from an int", [] { return Format("%c", 65); }, "A"},
        {"char as a number", [] { return Format("%1$d", 'A'); }, "65"},
        {"char from a 64-bit value", [] { return Format("%c", int64_t{66}); }, "B"},
        {"64-bit hex", [] { return Format("%x", uint64_t{0xFFFFFFFFFFull}); }, "ffffffffff"},
        {"fixed", [] { return Format("%5.2f", 3.14159); }, " 3.14"},
        {"exponent", [] { return Format("%.1e", 1500.0); }, "1.5e+03"},
        {"flags", [] { return Format("%-4d|%+d|%05d|%#x", 7, 5, 42, 255); }, "7   |+5|00042|0xff"},
        {"precision on a text", [] { return Format("%.2s", "abcdef"); }, "ab"},
    });
}

TEST(FormatTest, TakesStarWidthAndPrecisionFromIntegerArguments)
{
    // A bare star takes its argument before the value does: "%*.*f" uses 8 as width, 3 as
    // precision and then 3.14159. A 64-bit width is cut to its low 32 bits, so 0x100000003 becomes
    // 3.
    ExpectCases({
        {"width in turn", [] { return Format("%*d", 5, 42); }, "   42"},
        {"left-aligned width", [] { return Format("%-*d|", 4, 1); }, "1   |"},
        {"precision in turn", [] { return Format("%.*f", 2, 3.14159); }, "3.14"},
        {"width then precision", [] { return Format("%*.*f", 8, 3, 3.14159); }, "   3.142"},
        {"numbered width", [] { return Format("%1$*2$d", 42, 5); }, "   42"},
        {"digits after a star without dollar are dropped", [] { return Format("%*5d", 3, 7); }, "  7"},
        {"width from a char", [] { return Format("%*d", static_cast<char>(3), 7); }, "  7"},
        {"width from the low 32 bits of a 64-bit value", [] { return Format("%*d", int64_t{0x100000003}, 7); }, "  7"},
    });
}

// Found by fuzzing: "%9$*4404" at the end of a template lost its '*' as if it were the
// conversion, so the width's integer reached snprintf as the text of a "%s"; and "%.-*", whose
// '*' is the conversion, must still lose it.
TEST(FormatTest, AStarEndingTheTemplateKeepsItsArgument)
{
    const std::pair<std::string, std::string> pair{"a", "b"};
    // The digits 4404 after the numbered star are dropped and width 4 comes from the first
    // argument, so the three characters a:b get one space in front. After a minus the star stands
    // for the conversion letter and is replaced by the integer's default.
    ExpectCases({
        {"width", [] { return Format("%*", 5, "abc"); }, "  abc"},
        {"precision", [] { return Format("x%.*", 2, "abc"); }, "xab"},
        {"numbered, digits dropped", [&] { return Format("%2$*4404", 4, pair); }, " a:b"},
        {"after a minus it is the conversion", [] { return Format("x%.-*", 5); }, "x5"},
        {"after a minus, behind a real star", [] { return Format("x%*.-*", 3, 5); }, "x  5"},
    });
}

TEST(FormatTest, KeepsHugeStarWidthsWithinTheBuffer)
{
    const std::string wide = Format("%*d|", 1000000000, 7);
    // The buffer keeps one place for the terminator, so the text is one shorter, and the 7 and the
    // bar fall beyond the cut.
    ASSERT_EQ(wide.size(), kFormatBufferSize - 1);
    EXPECT_EQ(wide.find_first_not_of(' '), std::string::npos);

    // A negative star width means left-aligned, and the magnitude of INT32_MIN does not fit in 32
    // signed bits, so it cannot simply be negated.
    const std::string left = Format("%*d|", INT32_MIN, 7);
    ASSERT_EQ(left.size(), kFormatBufferSize - 1);
    EXPECT_EQ(left.substr(0, 2), "7 ");
}

// Found by fuzzing: a written width of 444444444 had the runtime pad that many spaces, and so
// did "%20666666666" at the end of a template, whose last digit is taken for the conversion.
TEST(FormatTest, KeepsHugeWrittenWidthsAndPrecisionsWithinTheBuffer)
{
    for (const char* pattern : {"%444444444 of", "%20666666666", "%0444444444s", "%+-444444444.5s"}) {
        SCOPED_TRACE(pattern);
        const std::string wide = Format(pattern, std::string("x"));
        ASSERT_EQ(wide.size(), kFormatBufferSize - 1);
        // The set allows x because the last pattern is left-aligned and starts with it, while the
        // right-aligned ones are cut before reaching it.
        EXPECT_EQ(wide.find_first_not_of(" x"), std::string::npos);
    }

    const std::string left = Format("%-2147483647d|", 7);
    ASSERT_EQ(left.size(), kFormatBufferSize - 1);
    EXPECT_EQ(left.substr(0, 2), "7 ");

    const std::string precise = Format("%.444444444f|", 1.5);
    ASSERT_EQ(precise.size(), kFormatBufferSize - 1);
    EXPECT_EQ(precise.substr(0, 4), "1.50");
    // From index 3 on there must be just zeros: the digits of 1.5 have run out and the bar is cut
    // off.
    EXPECT_EQ(precise.find_first_not_of('0', 3), std::string::npos);
}

TEST(FormatTest, StopsOutputWhereAnArgumentCannotBeHad)
{
    // The digits are zeros, which count as flags, so the two strings differ in length and not in
    // the width asked for.
    const std::string longSpec = "a%" + std::string(58, '0') + "d";   // 60 characters
    const std::string limitSpec = "a%" + std::string(57, '0') + "d";  // 59 characters
    // Output before the failing placeholder is kept and the rest of the template is dropped, which
    // is why the trailing b or ! is missing. Argument numbers start at 1, so a star numbered 0
    // fails like one above the count.
    ExpectCases({
        {"third specification with two arguments", [] { return Format("%d %d %d!", 1, 2); }, "1 2 "},
        {"star width from a text", [] { return Format("a%*db", "x", 5); }, "a"},
        {"star precision from a double", [] { return Format("a%.*fb", 2.0, 5.0); }, "a"},
        {"numbered star above the count", [] { return Format("a%*3$db", 1, 2); }, "a"},
        {"numbered star zero", [] { return Format("a%*0$db", 5, 7); }, "a"},
        {"no arguments at all", [] { return Format("x %1 y"); }, "x "},
        {"specification of 60 characters", [&] { return Format(longSpec.c_str(), 7); }, "a"},
        {"specification of 59 characters", [&] { return Format(limitSpec.c_str(), 7); }, "a7"},
        {"width the runtime refuses", [] { return Format("a%99999999999db", 7); }, "a"},
    });
}

TEST(FormatTest, ReplacesLengthModifiersByTheArgumentsOwn)
{
    // Honouring h would cut 70000 to 4464 and hh would cut 300 to 44; the size comes from the
    // argument's type instead, so 1 << 33 also survives "%hu".
    ExpectCases({
        {"h on a 32-bit value", [] { return Format("%hd", 70000); }, "70000"},
        {"hh on a 32-bit value", [] { return Format("%hhd", 300); }, "300"},
        {"ll on a 32-bit value", [] { return Format("%lld", -1); }, "-1"},
        {"l on a 32-bit value", [] { return Format("%lx", 255u); }, "ff"},
        {"none on a 64-bit value", [] { return Format("%d", int64_t{1} << 40); }, "1099511627776"},
        {"h on a 64-bit value", [] { return Format("%hu", uint64_t{1} << 33); }, "8589934592"},
        {"z and j", [] { return Format("%zu %jd", 7u, 8); }, "7 8"},
        {"l on a text", [] { return Format("%ls", "abc"); }, "abc"},
        {"L on a double", [] { return Format("%Lf", 1.5); }, "1.500000"},
        {"l on a char", [] { return Format("%lc", 'z'); }, "z"},
        {"modifier without a letter", [] { return Format("[%5l", 3); }, "[    3"},
    });
}

TEST(FormatTest, NConversionPrintsNothingAndWritesNothing)
{
    // In C, "%n" stores a count through a pointer, which an integer argument is not. Here it
    // prints nothing yet still uses up its argument, so "%n%d" with 1 and 2 prints 2.
    ExpectCases({
        {"n on an integer", [] { return Format("a%nb", 5); }, "ab"},
        {"n takes its argument", [] { return Format("%n%d", 1, 2); }, "2"},
        {"n with a modifier and width", [] { return Format("a%5lnb", 5); }, "ab"},
        {"n on a text", [] { return Format("a%nb", "text"); }, "ab"},
        {"n alone", [] { return Format("%n", 12345); }, ""},
    });
}

TEST(FormatTest, CutsOutputAt4095Characters)
{
    const std::string longText(5000, 'x');
    const std::string third(3000, 'y');
    // The limit applies to the whole output: the first 3000 characters fit and leave room for 1095
    // of the second copy.
    ExpectCases({
        {"template without placeholders", [&] { return Format(longText.c_str()); }, longText.substr(0, 4095)},
        {"long text argument", [&] { return Format("%1", longText); }, longText.substr(0, 4095)},
        {"second argument cut", [&] { return Format("%1%1", third); }, third + third.substr(0, 1095)},
        {"long padding", [] { return Format("%5000d", 1); }, std::string(4095, ' ')},
    });
}

TEST(FormatTest, FormatPositionalRespectsTheGivenSize)
{
    const char* text = "hello";
    const FormatArgDescriptor* descriptors = kFormatArgTable<const char*>.data();
    // The entry points to the argument itself, so for a text it is the address of the pointer and
    // not of the characters.
    const void* arguments[] = {&text};

    struct SizeCase {
        const char* pattern;
        size_t size;
        const char* expected;
    };
    // The size includes the terminator, so 4 leaves room for three characters and 1 for an empty
    // string. The return value counts what was stored, unlike snprintf, which reports the length
    // it would have needed.
    const SizeCase cases[] = {
        {"abcdef", 4, "abc"}, {"%1", 4, "hel"}, {"ab%1", 6, "abhel"}, {"%1", 1, ""}, {"%1!", 7, "hello!"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        char output[16];
        // The filler shows whether the byte just past the given size was touched; 16 leaves room
        // for that check at the largest size, 7.
        std::fill(std::begin(output), std::end(output), '#');
        const size_t written = FormatPositional(output, c.size, c.pattern, descriptors, arguments, 1);
        EXPECT_EQ(written, std::string(c.expected).size());
        EXPECT_STREQ(output, c.expected);
        EXPECT_EQ(output[c.size], '#');  // nothing past the given size
    }

    // With size 0 there is no room even for a terminator, so the byte has to stay as it was.
    char untouched = '#';
    EXPECT_EQ(FormatPositional(&untouched, 0, "abc", descriptors, arguments, 1), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST(FormatTest, ParseFormatSpecReadsNumbersFlagsAndStars)
{
    // Argument numbers start at 1, and 0 means that none is used; nextAfter is the turn counter
    // afterwards and consumed the distance the position moved.
    struct SpecCase {
        const char* pattern;
        uint32_t count;
        const char* text;
        uint32_t argument;
        uint32_t width;
        uint32_t precision;
        uint32_t nextAfter;
        size_t consumed;
    };
    // In "%*.*f" the width takes turn 1, the precision 2 and the value 3, leaving 4. In the
    // numbered form the stars leave the turn alone, so the value takes 1 and the next is 2. "%1s"
    // yields a bare percent after two characters, which leaves the s as text.
    const SpecCase cases[] = {
        {"%1$5s", 1, "%5s", 1, 0, 0, 1, 5},
        {"%1s", 1, "%", 1, 0, 0, 1, 2},
        {"%10d", 1, "%10d", 1, 0, 0, 2, 4},
        {"%*.*f", 3, "%*.*f", 3, 1, 2, 4, 5},
        {"%*2$.*1$f", 3, "%*.*f", 1, 2, 1, 2, 9},
        {"%-+ #05.3lld", 1, "%-+ #05.3lld", 1, 0, 0, 2, 12},
        {"%hhx", 1, "%hhx", 1, 0, 0, 2, 4},
        {"%.-3d", 1, "%.3d", 1, 0, 0, 2, 5},
        {"%", 1, "%", 1, 0, 0, 2, 1},
    };
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        const char* position = c.pattern;
        FormatSpec spec;
        uint32_t next = 1;
        ASSERT_TRUE(ParseFormatSpec(position, spec, next, c.count));
        EXPECT_STREQ(spec.text, c.text);
        EXPECT_EQ(spec.length, std::string(c.text).size());
        EXPECT_EQ(spec.argument, c.argument);
        EXPECT_EQ(spec.widthArgument, c.width);
        EXPECT_EQ(spec.precisionArgument, c.precision);
        EXPECT_EQ(next, c.nextAfter);
        EXPECT_EQ(static_cast<size_t>(position - c.pattern), c.consumed);
    }

    // These 62 characters exceed what a specification can hold, so parsing must fail rather than
    // cut it.
    const std::string tooLong = "%" + std::string(60, '1') + "d";
    const char* position = tooLong.c_str();
    FormatSpec spec;
    uint32_t next = 1;
    EXPECT_FALSE(ParseFormatSpec(position, spec, next, 1));
}

TEST(FormatTest, WritesApiVersions)
{
    struct VersionCase {
        ApiVersion version;
        const char* expected;
    };
    const VersionCase cases[] = {
        {{18, 0, 0, "", ""}, "18.0.0"},
        {{18, 2, 7, "beta.1", ""}, "18.2.7-beta.1"},
        {{1, 0, 0, "", "abc"}, "1.0.0+abc"},
        {{1, 2, 3, "rc", "b5"}, "1.2.3-rc+b5"},
        {{UINT32_MAX, 0, 1, "", ""}, "4294967295.0.1"},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatApiVersion(c.version), c.expected);
    }
    EXPECT_EQ(Format("core %1 plugin %2", ApiVersion{17, 1, 0, "", ""}, ApiVersion{18, 0, 0, "x", ""}),
              "core 17.1.0 plugin 18.0.0-x");
}

}  // namespace
}  // namespace Vorn

/*
 * Checks how short group names become single bits of a 64-bit mask and how a mask is turned back
 * into text. A name is looked up first and takes the next free bit only when it is new, so
 * registering it again gives the same mask. The first two tests use the table shared by the whole
 * process. The others build their own table, so the bits they expect don't depend on what ran
 * before.
 */
#include "core/log_groups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>

namespace Vorn {
namespace {

// The buffer starts full of asterisks, so the terminator found at the returned length must have
// been written by Names.
std::string NamesOf(const LogGroupTable& table, LogGroup mask, size_t size = 512)
{
    std::string buffer(size, '*');
    const size_t length = table.Names(buffer.data(), buffer.size(), mask);
    EXPECT_EQ(buffer[length], '\0');
    return buffer.substr(0, length);
}

TEST(LogGroups, BuiltInNamesHoldTheFirstEightBits)
{
    const char* names[] = {"DBG", "GEN", "XTR", "PRF", "MEM", "DSK", "NET", "TST"};
    const LogGroup masks[] = {DBG, GEN, XTR, PRF, MEM, DSK, NET, TST};
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(RegisterLogGroup(names[bit]), LogGroup{1} << bit) << names[bit];
        EXPECT_EQ(masks[bit], LogGroup{1} << bit) << names[bit];
    }
}

TEST(LogGroups, LocIsRegisteredAtLoadInBitEight)
{
    EXPECT_EQ(LocLogGroup, LogGroup{256});
    EXPECT_EQ(RegisterLogGroup("LOC"), LogGroup{256});
    // At least 8 rather than exactly 8, because the process table is shared and further names may
    // be registered in it.
    EXPECT_GE(ProcessLogGroups().LastUsedSlot(), 8);
}

TEST(LogGroups, NewNameTakesTheNextFreeBitAndKeepsIt)
{
    LogGroupTable table;
    EXPECT_EQ(table.Register("ABC"), LogGroup{1} << 8);
    EXPECT_EQ(table.Register("XYZ"), LogGroup{1} << 9);
    EXPECT_EQ(table.Register("ABC"), LogGroup{1} << 8);
    EXPECT_EQ(table.LastUsedSlot(), 9);
}

TEST(LogGroups, LongNamesAreMatchedAndStoredByTheirFirstThreeCharacters)
{
    LogGroupTable table;
    // Cut to "DBG" this finds bit 0 and uses no slot, so the next new name still gets bit 8.
    EXPECT_EQ(table.Register("DBGEXTRA"), DBG);
    const LogGroup network = table.Register("NEWTHING");
    EXPECT_EQ(network, LogGroup{1} << 8);
    EXPECT_EQ(table.Register("NEW"), network);
    EXPECT_EQ(NamesOf(table, network), "NEW");
}

TEST(LogGroups, ShortNamesDoNotMatchLongerOnes)
{
    LogGroupTable table;
    const LogGroup two = table.Register("DB");
    // A match needs equal length too: "DB" is only the start of "DBG" and so gets its own bit.
    EXPECT_NE(two, DBG);
    EXPECT_EQ(two, LogGroup{1} << 8);
    EXPECT_EQ(table.Register("DB"), two);
    EXPECT_EQ(table.Register("D"), LogGroup{1} << 9);
    EXPECT_EQ(NamesOf(table, two), "DB");
}

TEST(LogGroups, NullAndEmptyNamesGiveNoGroup)
{
    LogGroupTable table;
    EXPECT_EQ(table.Register(nullptr), LogGroup{0});
    EXPECT_EQ(table.Register(""), LogGroup{0});
    EXPECT_EQ(table.LastUsedSlot(), 7);
}

TEST(LogGroups, FullTableStoresNothingMoreAndGivesNoGroup)
{
    LogGroupTable table;
    std::set<LogGroup> masks;
    char name[8];
    // Fills the 64 - 8 = 56 free slots with G00 to G55. The names are exactly three characters
    // long, so the cut keeps them distinct. G00 lands in bit 8, G10 in bit 18 and G55 in bit 63.
    for (int i = 0; i < LogGroupTable::kSlotCount - LogGroupTable::kBuiltInCount; ++i) {
        std::snprintf(name, sizeof name, "G%02d", i);
        const LogGroup mask = table.Register(name);
        ASSERT_NE(mask, LogGroup{0}) << name;
        masks.insert(mask);
    }
    EXPECT_EQ(masks.size(), 56u);
    EXPECT_EQ(table.LastUsedSlot(), 63);
    EXPECT_EQ(table.Register("G55"), LogGroup{1} << 63);

    EXPECT_EQ(table.Register("NEW"), LogGroup{0});
    EXPECT_EQ(table.Register("ZZZ"), LogGroup{0});
    EXPECT_EQ(table.LastUsedSlot(), 63);
    // Names already there are still found.
    EXPECT_EQ(table.Register("G10"), LogGroup{1} << 18);
    EXPECT_EQ(table.Register("TST"), TST);
}

struct NamesCase {
    LogGroup mask;
    const char* names;
};

void PrintTo(const NamesCase& c, std::ostream* out)
{
    *out << "mask " << c.mask;
}

class LogGroupNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(LogGroupNamesTest, JoinsTheNamesOfTheSetBitsBySemicolons)
{
    LogGroupTable table;
    table.Register("LOC");
    EXPECT_EQ(NamesOf(table, GetParam().mask), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Masks, LogGroupNamesTest,
                         ::testing::Values(NamesCase{0, ""}, NamesCase{1, "DBG"}, NamesCase{5, "DBG;XTR"},
                                           NamesCase{DBG | GEN | TST, "DBG;GEN;TST"}, NamesCase{256, "LOC"},
                                           NamesCase{LogGroup{1} << 9, "???"},
                                           NamesCase{(LogGroup{1} << 63) | NET, "NET;???"}));

TEST(LogGroups, NamesAreCutToTheBufferAndStayTerminated)
{
    LogGroupTable table;
    const std::string full = NamesOf(table, DBG | GEN | XTR);
    ASSERT_EQ(full, "DBG;GEN;XTR");
    // The full text has 11 characters, so size 12 is the first that holds it all. Size 5 keeps
    // "DBG;", so a cut may fall right after a separator.
    for (size_t size = 1; size <= full.size() + 1; ++size) {
        const std::string cut = NamesOf(table, DBG | GEN | XTR, size);
        EXPECT_EQ(cut, full.substr(0, size - 1)) << "size " << size;
    }
    char untouched = 'x';
    // With size 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(table.Names(&untouched, 0, DBG), 0u);
    EXPECT_EQ(untouched, 'x');
}

}  // namespace
}  // namespace Vorn

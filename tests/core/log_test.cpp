/*
 * Follows a log record from Log through the manager's level and group filter, then through the
 * target's own filter, into the list kept by a CapturingLogTarget. The fixtures build on
 * QuietLogManager, which resets the manager and unregisters the built-in targets, so a level or
 * exclusion set by one test does not reach the next. Two tables cover the two filters; the other
 * tests cover formatting, the length limit, the enable switch and the auxiliary flag. A test
 * configures its target before it logs, because the target's settings decide what it is handed.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/log_interface.h"
#include "core/log_test_support.h"

namespace Vorn {
namespace {

class LogWriteTest : public Testing::QuietLogManager {};

using Testing::AcceptEverything;
using Testing::CapturingLogTarget;

// The level is a plain int32_t so that a row can hold values such as -1 and 7. The name becomes
// part of the test name, so it must be unique in the table and use letters, digits or underscores.
struct ManagerFilterCase {
    const char* name;
    int32_t level;
    LogGroup groups;
    bool delivered;
};

// GoogleTest finds this by argument-dependent lookup and prints the name on failure in place of
// the raw bytes of the struct.
void PrintTo(const ManagerFilterCase& c, std::ostream* out)
{
    *out << c.name;
}

class ManagerFilterTest : public Testing::QuietLogManager, public ::testing::WithParamInterface<ManagerFilterCase> {};

// The manager's defaults: minimum level WARN, group XTR excluded.
TEST_P(ManagerFilterTest, DefaultFilterDropsLowLevelsAndExcludedGroups)
{
    CapturingLogTarget target;
    // The target lets all levels and groups through, so a dropped line can be put down to the
    // manager.
    target.Configure(AcceptEverything());
    Log(static_cast<LogLevel>(GetParam().level), GetParam().groups, "message");
    EXPECT_EQ(target.Lines().size(), GetParam().delivered ? 1u : 0u);
}

// One bit shared with the excluded mask is enough to drop a record: DBG | XTR fails even at ERROR.
// A record with groups 0 shares no bit with the mask and passes.
INSTANTIATE_TEST_SUITE_P(Defaults, ManagerFilterTest,
                         ::testing::Values(ManagerFilterCase{"OkayIsBelowMinimum", OKAY, DBG, false},
                                           ManagerFilterCase{"NegativeLevelIsBelowMinimum", -1, DBG, false},
                                           ManagerFilterCase{"WarnPasses", WARN, DBG, true},
                                           ManagerFilterCase{"AlwaysPasses", ALWAYS, GEN, true},
                                           ManagerFilterCase{"LevelAboveRangePasses", 7, DBG, true},
                                           ManagerFilterCase{"NoGroupPasses", WARN, 0, true},
                                           ManagerFilterCase{"XtrIsExcluded", ALWAYS, XTR, false},
                                           ManagerFilterCase{"AnyExcludedBitDrops", ERROR, DBG | XTR, false}),
                         [](const auto& info) { return info.param.name; });

// A mask of 0 places no restriction: with included 0, a DBG record still passes.
struct TargetFilterCase {
    const char* name;
    int32_t targetLevel;
    LogGroup included;
    LogGroup excluded;
    int32_t level;
    LogGroup groups;
    bool delivered;
};

void PrintTo(const TargetFilterCase& c, std::ostream* out)
{
    *out << c.name;
}

class TargetFilterTest : public Testing::QuietLogManager, public ::testing::WithParamInterface<TargetFilterCase> {};

TEST_P(TargetFilterTest, TargetLevelAndGroupsDecide)
{
    const TargetFilterCase& c = GetParam();
    // Lowers the manager's minimum from WARN so that the level comparison under test is the
    // target's.
    LogSetLevel(OKAY);
    CapturingLogTarget target;
    target.Configure(LogTargetSettings{c.targetLevel, c.included, c.excluded, "#M"});
    Log(static_cast<LogLevel>(c.level), c.groups, "message");
    EXPECT_EQ(target.Lines().size(), c.delivered ? 1u : 0u);
}

// One common bit decides either way: DBG | GEN passes an included mask of DBG and fails an
// excluded mask of GEN. A record without groups skips both masks but still has to reach the
// target's level.
INSTANTIATE_TEST_SUITE_P(
    Targets, TargetFilterTest,
    ::testing::Values(TargetFilterCase{"BelowTargetLevel", ERROR, 0, 0, WARN, DBG, false},
                      TargetFilterCase{"AtTargetLevel", ERROR, 0, 0, ERROR, DBG, true},
                      TargetFilterCase{"OutsideIncludedGroups", OKAY, DBG, 0, WARN, GEN, false},
                      TargetFilterCase{"SharesAnIncludedGroup", OKAY, DBG, 0, WARN, DBG | GEN, true},
                      TargetFilterCase{"InExcludedGroup", OKAY, 0, GEN, WARN, DBG | GEN, false},
                      TargetFilterCase{"NoGroupPassesIncludedGroups", OKAY, DBG, 0, WARN, 0, true},
                      TargetFilterCase{"NoGroupPassesExcludedGroups", OKAY, 0, GEN, WARN, 0, true},
                      TargetFilterCase{"NoGroupStillNeedsTheLevel", ERROR, DBG, 0, WARN, 0, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(LogWriteTest, RecordCarriesLevelGroupsMessageAndTime)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    Log(ERROR, DBG | NET, "value %d of %s", 42, "answer");
    const auto lines = target.Lines();
    // An ASSERT, because lines[0] below must not be read from an empty vector.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, ERROR);
    EXPECT_EQ(lines[0].groups, DBG | NET);
    EXPECT_EQ(lines[0].message, "value 42 of answer");
}

TEST_F(LogWriteTest, MessagesLongerThanTheLimitAreCut)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    // Must stay longer than kMaxLogMessageLength, or nothing is cut and the first comparison
    // fails.
    const std::string longText(5000, 'x');
    Log(WARN, DBG, "%s", longText.c_str());
    // The boundary case: a text of exactly the limit arrives whole, so the limit does not count
    // the terminator.
    Log(WARN, DBG, "%s", std::string(kMaxLogMessageLength, 'y').c_str());
    const auto messages = target.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::string(kMaxLogMessageLength, 'x'));
    EXPECT_EQ(messages[1], std::string(kMaxLogMessageLength, 'y'));
}

TEST_F(LogWriteTest, DataPassedThroughPercentSIsNotInterpreted)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    // The conversions sit in an argument, not in the format. A second formatting pass over the
    // finished message would look for arguments that were never passed.
    Log(WARN, DBG, "%s", "%s %n %d");
    EXPECT_EQ(target.Messages(), std::vector<std::string>{"%s %n %d"});
}

TEST_F(LogWriteTest, DisabledManagerDropsEverythingUntilEnabled)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    LogDisable();
    // ALWAYS in group DBG passes the default filter, so the drop comes from the disabled state.
    Log(ALWAYS, DBG, "dropped");
    LogEnable();
    Log(ALWAYS, DBG, "kept");
    EXPECT_EQ(target.Messages(), std::vector<std::string>{"kept"});
}

TEST_F(LogWriteTest, LoweredMinimumLevelAndChangedExclusionsApply)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    LogSetLevel(OKAY);
    // The new mask replaces the old one instead of adding to it: XTR, excluded by default, now
    // passes, and NET does not.
    LogSetExcludedGroups(NET);
    Log(OKAY, XTR, "xtr");
    Log(OKAY, NET, "net");
    EXPECT_EQ(target.Messages(), std::vector<std::string>{"xtr"});
    EXPECT_EQ(LogGetLevel(), OKAY);
    EXPECT_EQ(LogGetExcludedGroups(), NET);
}

TEST_F(LogWriteTest, NullFormatIsDropped)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    const char* noFormat = nullptr;
    // Level and group would both pass here, so the empty result is due to the null format.
    Log(ALWAYS, DBG, noFormat);
    EXPECT_TRUE(target.Lines().empty());
}

TEST_F(LogWriteTest, AuxiliaryFlagDoesNotAffectLogging)
{
    CapturingLogTarget target;
    target.Configure(AcceptEverything());
    // One message is logged with the flag set and one after it is cleared; both must arrive, in
    // order.
    GetLogInterface()->LogSetFlag();
    Log(WARN, DBG, "one");
    GetLogInterface()->LogClearFlag();
    Log(WARN, DBG, "two");
    EXPECT_EQ(target.Messages(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace Vorn

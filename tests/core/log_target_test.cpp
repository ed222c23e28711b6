/*
 * Checks a single log target: its settings, its place in the manager's list and the function table
 * through which others call it. A change made through the table shows in the object and the other
 * way round, as both work on the same state. Writes through the table reach a target's own Write
 * only after it has asked for forwarding. Destroying a target must also take it off the list.
 */
#include "core/log_target.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/log_interface.h"
#include "core/log_test_support.h"

namespace Vorn {
namespace {

class LogTargetTest : public Testing::QuietLogManager {};

using Testing::CapturingLogTarget;

// A target that never asks for its writes to be forwarded: the table's Write stays the base's.
class SilentLogTarget final : public LogTarget {
public:
    ~SilentLogTarget() override { Close(); }
    bool Write(const LogRecord&) override
    {
        // Stays at zero unless a call gets through to this override, which is what the test of the
        // base table relies on.
        ++writes;
        return true;
    }
    int writes = 0;
};

TEST(LogTargetSettings, DefaultsAreWarnNoGroupsAndThePluginLineFormat)
{
    const LogTargetSettings settings;
    EXPECT_EQ(settings.level, WARN);
    EXPECT_EQ(settings.includedGroups, 0u);
    EXPECT_EQ(settings.excludedGroups, 0u);
    EXPECT_EQ(settings.format, "#D| #L| #G| #M");
}

TEST_F(LogTargetTest, NewTargetIsUnregisteredWithTheDefaultSettings)
{
    CapturingLogTarget target;
    LogTargetInterface* table = target.GetInterface();
    // Table entries are plain functions, so the table is passed again as the first argument to say
    // which target is meant.
    EXPECT_EQ(table->Version(table), 1);
    EXPECT_EQ(table->IsRegistered(table), 0);
    EXPECT_EQ(table->GetLevel(table), WARN);
    EXPECT_STREQ(table->GetFormat(table), "#D| #L| #G| #M");
    EXPECT_STREQ(table->GetClassName(table), "CapturingLogTarget");
    EXPECT_EQ(LogTarget::FromInterface(table), &target);
}

TEST_F(LogTargetTest, ConfigureAppliesTheSettingsAndRegisters)
{
    CapturingLogTarget target;
    // GEN is both included and excluded, and exclusion wins: only DBG is left in the included
    // mask.
    target.Configure(LogTargetSettings{ERROR, DBG | GEN, GEN, "#L #M"});
    EXPECT_TRUE(target.IsRegistered());
    EXPECT_EQ(target.GetLevel(), ERROR);
    EXPECT_EQ(target.GetIncludedGroups(), DBG);
    EXPECT_EQ(target.GetExcludedGroups(), GEN);
    EXPECT_STREQ(target.GetFormat(), "#L #M");
    EXPECT_EQ(LogFindTarget("CapturingLogTarget"), target.GetInterface());
}

struct GroupsCase {
    LogGroup included;
    LogGroup excluded;
    LogGroup storedIncluded;
};

void PrintTo(const GroupsCase& c, std::ostream* out)
{
    *out << "included " << c.included << " excluded " << c.excluded;
}

// The fixture is already a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SetGroupsTest : public Testing::QuietLogManager, public ::testing::WithParamInterface<GroupsCase> {};

TEST_P(SetGroupsTest, IncludedGroupsLoseTheExcludedBits)
{
    CapturingLogTarget target;
    LogTargetInterface* table = target.GetInterface();
    // The stored included mask is included & ~excluded, while the excluded mask is kept as given.
    // For DBG | GEN with GEN excluded that is 3 & ~2 = 1, or DBG.
    table->SetGroups(table, GetParam().included, GetParam().excluded);
    EXPECT_EQ(table->GetIncludedGroups(table), GetParam().storedIncluded);
    EXPECT_EQ(table->GetExcludedGroups(table), GetParam().excluded);
}

INSTANTIATE_TEST_SUITE_P(Masks, SetGroupsTest,
                         ::testing::Values(GroupsCase{DBG, 0, DBG}, GroupsCase{DBG | GEN, GEN, DBG},
                                           GroupsCase{DBG, DBG, 0}, GroupsCase{0, NET, 0},
                                           GroupsCase{~LogGroup{0}, XTR, ~XTR}));

TEST_F(LogTargetTest, TableEntriesChangeTheTarget)
{
    CapturingLogTarget target;
    LogTargetInterface* table = target.GetInterface();
    table->SetLevel(table, ALWAYS);
    EXPECT_EQ(target.GetLevel(), ALWAYS);
    table->Register(table);
    EXPECT_EQ(table->IsRegistered(table), 1);
    table->Unregister(table);
    EXPECT_EQ(table->IsRegistered(table), 0);
    EXPECT_EQ(LogFindTarget("CapturingLogTarget"), nullptr);
}

TEST_F(LogTargetTest, BaseTableWriteDoesNothing)
{
    SilentLogTarget target;
    // The lowest level and no group limits let everything through, so filtering can't be the
    // reason that no write arrives.
    target.Configure(LogTargetSettings{OKAY, 0, 0, "#M"});
    LogTargetInterface* table = target.GetInterface();
    LogRecord record{};
    EXPECT_FALSE(table->Write(table, &record));
    Log(ERROR, DBG, "ignored");
    EXPECT_EQ(target.writes, 0);
    // A class that doesn't override GetClassName reports the base's name, so LogFindTarget can't
    // tell such classes apart.
    EXPECT_STREQ(target.GetClassName(), "LogTarget");
}

TEST_F(LogTargetTest, ForwardedTableWriteReachesTheTarget)
{
    CapturingLogTarget target;
    LogTargetInterface* table = target.GetInterface();
    LogRecord record{};
    record.level = ERROR;
    std::snprintf(record.message, sizeof record.message, "direct");
    // The table is called directly and the target was never registered, so this write works
    // without a listing in the manager.
    EXPECT_TRUE(table->Write(table, &record));
    // A null record is refused with false and adds no line.
    EXPECT_FALSE(table->Write(table, nullptr));
    EXPECT_EQ(target.Messages(), std::vector<std::string>{"direct"});
}

TEST_F(LogTargetTest, DestroyingARegisteredTargetTakesItOutOfTheList)
{
    auto target = std::make_unique<CapturingLogTarget>();
    target->Configure(LogTargetSettings{OKAY, 0, 0, "#M"});
    target.reset();
    EXPECT_EQ(LogFindTarget("CapturingLogTarget"), nullptr);
    // Had the destroyed target stayed listed, this write would go through a pointer to freed
    // memory.
    Log(ERROR, DBG, "nobody listens");
}

}  // namespace
}  // namespace Vorn

// The notification store on its own: what the list shows, where each kind goes while notifications
// are held back, what a release brings in, and the ids every kind takes.
#include "leagues/league_notification_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "leagues/api_records.h"

namespace Vorn::Client::Leagues {
namespace {

// Drives one LeagueNotificationStore through its public calls and checks what the list, the
// getters and the id counter give back. GoogleTest builds a fresh fixture for each test, so a test
// starts with ids at 0, nothing stored and notifications allowed. The usual path is that Make
// takes an id and sets a type, the test hands the pointer to an Add or Replace call, and
// ListedTypes reads the shown result back. During a hold, new entries sit in separate waiting
// containers until SetNotificationsAllowed(true) joins them to the shown ones.
class LeagueNotificationStoreTest : public testing::Test {
protected:
    // A notification with the store's next id, its type naming what it is in the list.
    SharedNotification Make(const std::string& type)
    {
        SharedNotification notification = MakeSharedNotification();
        // The id is spent here, before the notification is stored. Expected ids therefore follow
        // the order of Make calls, and a notification that never reaches the store still leaves a
        // gap.
        notification->id = store_.TakeNextId();
        notification->type = type;
        return notification;
    }

    // Reads through GetNotificationList, so entries still waiting behind a hold do not appear. The
    // types come back in list order, which lets a test check order and content in one comparison.
    std::vector<std::string> ListedTypes() const
    {
        std::vector<std::string> types;
        for (const Api::LeagueNotificationResource& notification : store_.GetNotificationList()) {
            types.push_back(notification.type);
        }
        return types;
    }

    LeagueNotificationStore store_;
};

TEST_F(LeagueNotificationStoreTest, MadeNotificationsStartAsAlertsWithUnknownSeeding)
{
    const SharedNotification notification = MakeSharedNotification();
    // An ASSERT rather than an EXPECT, because the following lines dereference the pointer and
    // must not run on null.
    ASSERT_NE(notification, nullptr);
    // This 0 is only the default. The store's first id is also 0, so an id of 0 cannot be read as
    // "not set".
    EXPECT_EQ(notification->id, 0u);
    EXPECT_TRUE(notification->msgId.empty());
    EXPECT_TRUE(notification->type.empty());
    EXPECT_TRUE(notification->titleType.empty());
    EXPECT_EQ(notification->severity, Api::Severity::ALERT);
    EXPECT_EQ(notification->priority, 0u);
    EXPECT_FALSE(notification->acknowledgedByPlayer);
    // Unknown is -1, which keeps it apart from a real count of 0 games.
    EXPECT_EQ(notification->data.minGamesForSeeding, -1);
    EXPECT_EQ(notification->data.leaguePointsDelta, 0);
    EXPECT_TRUE(notification->data.notifyReason.empty());
    EXPECT_TRUE(notification->data.miniseriesResults.empty());
    EXPECT_FALSE(notification->data.displayDecayWarning);
    // Each call makes a notification of its own.
    EXPECT_NE(MakeSharedNotification(), notification);
}

TEST_F(LeagueNotificationStoreTest, AFreshStoreIsAllowedAndListsNothing)
{
    EXPECT_TRUE(store_.IsNotificationsAllowed());
    EXPECT_TRUE(store_.GetNotificationList().empty());
    // Peeking shows the id that the next TakeNextId will hand out, without using it up.
    EXPECT_EQ(store_.PeekNextId(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The list

TEST_F(LeagueNotificationStoreTest, ListsMessagesFirstThenExtrasDecayAndShieldsInThatOrder)
{
    store_.AddMessageNotification(Make("message"));
    store_.AddMessageNotification(Make("message"));
    store_.AddMessageExtra(Make("extra"));
    store_.ReplaceSystemNotifications({Make("decay")});
    store_.ReplacePositionNotifications({Make("shield")});

    // Both messages carry the same type, so this comparison holds whichever of the two the list
    // puts first.
    EXPECT_EQ(ListedTypes(), (std::vector<std::string>{"message", "message", "extra", "decay", "shield"}));
    const std::vector<Api::LeagueNotificationResource> list = store_.GetNotificationList();
    // The two messages in either order, each once.
    EXPECT_EQ((std::set<uint64_t>{list[0].id, list[1].id}), (std::set<uint64_t>{0, 1}));
    EXPECT_EQ(list[2].id, 2u);
    EXPECT_EQ(list[3].id, 3u);
    EXPECT_EQ(list[4].id, 4u);
}

TEST_F(LeagueNotificationStoreTest, TheListHoldsCopiesThatDoNotChangeTheStore)
{
    store_.ReplaceSystemNotifications({Make("decay")});
    std::vector<Api::LeagueNotificationResource> list = store_.GetNotificationList();
    ASSERT_EQ(list.size(), 1u);
    list[0].acknowledgedByPlayer = true;
    list[0].type = "changed";

    // The getter gives the store's own shared object, while the list element changed above was a
    // copy, so the flag must still be false here.
    EXPECT_FALSE(store_.GetSystemNotifications()[0]->acknowledgedByPlayer);
    EXPECT_EQ(ListedTypes(), (std::vector<std::string>{"decay"}));
}

TEST_F(LeagueNotificationStoreTest, ANotificationHeldTwiceIsListedTwiceWithTheSameValues)
{
    const SharedNotification cancel = Make("cancel");
    store_.AddMessageNotification(cancel);
    store_.AddMessageExtra(cancel);
    // Set after both adds. The store holds pointers to this one object and the list copies it when
    // asked, so both entries show the change.
    cancel->acknowledgedByPlayer = true;

    const std::vector<Api::LeagueNotificationResource> list = store_.GetNotificationList();
    ASSERT_EQ(list.size(), 2u);
    for (const Api::LeagueNotificationResource& listed : list) {
        EXPECT_EQ(listed.id, cancel->id);
        EXPECT_TRUE(listed.acknowledgedByPlayer);
    }
}

TEST_F(LeagueNotificationStoreTest, EmptySlotsAreNotListedOrStored)
{
    store_.AddMessageNotification(nullptr);
    store_.AddMessageExtra(nullptr);
    // Nulls before and after the real entry check that each slot is tested by itself: three slots
    // go in and one notification is listed.
    store_.ReplaceSystemNotifications({nullptr, Make("decay"), nullptr});

    EXPECT_TRUE(store_.GetMessageNotifications().empty());
    EXPECT_TRUE(store_.GetMessageExtras().empty());
    EXPECT_EQ(ListedTypes(), (std::vector<std::string>{"decay"}));
}

// ---------------------------------------------------------------------------------------------
// Rebuilds

TEST_F(LeagueNotificationStoreTest, ARebuildReplacesItsListAndFreesOnlyWhatNothingElseHolds)
{
    const SharedNotification kept = Make("decay");
    std::weak_ptr<Api::LeagueNotificationResource> dropped;
    {
        // The inner scope ends this local pointer's ownership, which leaves the store's list as
        // the only owner. The weak pointer can then tell whether the rebuild really let go of it.
        const SharedNotification onlyInTheList = Make("decay");
        dropped = onlyInTheList;
        store_.ReplaceSystemNotifications({kept, onlyInTheList});
    }
    store_.ReplacePositionNotifications({Make("shield")});

    store_.ReplaceSystemNotifications({Make("new decay")});

    EXPECT_TRUE(dropped.expired());
    // While listed, the object had two owners, this local and the store. A count of 1 after the
    // rebuild shows the store gave up its share and left the caller's alone.
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_EQ(ListedTypes(), (std::vector<std::string>{"new decay", "shield"}));
}

TEST_F(LeagueNotificationStoreTest, MessagesAndExtrasOnlyGrow)
{
    store_.AddMessageNotification(Make("message"));
    store_.AddMessageExtra(Make("extra"));
    store_.AddMessageNotification(Make("message"));
    store_.AddMessageExtra(Make("extra"));

    EXPECT_EQ(store_.GetMessageNotifications().size(), 2u);
    EXPECT_EQ(store_.GetMessageExtras().size(), 2u);
    // Ids were taken in turn as message 0, extra 1, message 2, extra 3, so 1 followed by 3 shows
    // that extras keep the order they were added in.
    EXPECT_EQ(store_.GetMessageExtras()[0]->id, 1u);
    EXPECT_EQ(store_.GetMessageExtras()[1]->id, 3u);
}

// ---------------------------------------------------------------------------------------------
// Holding back and releasing

TEST_F(LeagueNotificationStoreTest, OnlyTheReleaseOfAHoldAnswersTrue)
{
    struct Step {
        bool allowed;
        bool answer;
        bool allowedAfter;
    };
    // The steps run in order on one store, so each answer depends on the state the step before
    // left. Nothing is ever added here, which shows that a release answers true even when nothing
    // was waiting.
    const Step steps[] = {
        {true, false, true},    // already allowed
        {false, false, false},  // the hold starts
        {false, false, false},  // already held back
        {true, true, true},     // the release
        {true, false, true},    // nothing left to release
    };
    for (const Step& step : steps) {
        EXPECT_EQ(store_.SetNotificationsAllowed(step.allowed), step.answer) << step.allowed;
        EXPECT_EQ(store_.IsNotificationsAllowed(), step.allowedAfter);
    }
}

TEST_F(LeagueNotificationStoreTest, WhileHeldBackNewNotificationsWaitAndTheListStaysAsItWas)
{
    store_.AddMessageNotification(Make("old message"));
    store_.AddMessageExtra(Make("old extra"));
    store_.ReplaceSystemNotifications({Make("old decay")});
    store_.ReplacePositionNotifications({Make("old shield")});
    // Taken before the hold starts, so the later comparison covers all four kinds at once.
    const std::vector<std::string> before = ListedTypes();
    store_.SetNotificationsAllowed(false);

    store_.AddMessageNotification(Make("new message"));
    store_.AddMessageExtra(Make("new extra"));
    // During a hold a rebuild goes to the pending list and leaves the shown decay entry in place,
    // instead of replacing it at once.
    store_.ReplaceSystemNotifications({Make("new decay")});
    store_.ReplacePositionNotifications({Make("new shield")});

    EXPECT_EQ(ListedTypes(), before);
    ASSERT_EQ(store_.GetHeldBackMessages().size(), 1u);
    EXPECT_EQ(store_.GetHeldBackMessages()[0]->type, "new message");
    // Lookup by id covers only messages already in the map, so one that is held back is not found
    // until the release.
    EXPECT_EQ(store_.FindMessageNotification(store_.GetHeldBackMessages()[0]->id), nullptr);
    ASSERT_EQ(store_.GetPendingMessageExtras().size(), 1u);
    ASSERT_EQ(store_.GetPendingSystemNotifications().size(), 1u);
    ASSERT_EQ(store_.GetPendingPositionNotifications().size(), 1u);
}

TEST_F(LeagueNotificationStoreTest, TheReleaseAppendsWhatWaitedAfterWhatWasShown)
{
    store_.AddMessageNotification(Make("old message"));
    store_.AddMessageExtra(Make("old extra"));
    store_.ReplaceSystemNotifications({Make("old decay")});
    store_.ReplacePositionNotifications({Make("old shield")});
    store_.SetNotificationsAllowed(false);
    // Kept in a local so that the test can later check for this very object, not just one with
    // equal values.
    const SharedNotification held = Make("new message");
    store_.AddMessageNotification(held);
    store_.AddMessageExtra(Make("new extra"));
    // A rebuild during the hold replaces the earlier rebuild of the same hold.
    store_.ReplaceSystemNotifications({Make("dropped decay")});
    // Replaces only what was pending. "old decay" is already shown and survives the hold, so the
    // release lists it ahead of "new decay".
    store_.ReplaceSystemNotifications({Make("new decay")});
    store_.ReplacePositionNotifications({Make("new shield")});

    ASSERT_TRUE(store_.SetNotificationsAllowed(true));

    const std::vector<std::string> types = ListedTypes();
    // Four kinds with one old and one new entry each make 8; "dropped decay" is not among them.
    // The ASSERT also guards the indexing and the begin() + 2 below.
    ASSERT_EQ(types.size(), 8u);
    EXPECT_EQ((std::set<std::string>{types[0], types[1]}), (std::set<std::string>{"old message", "new message"}));
    EXPECT_EQ(
        std::vector<std::string>(types.begin() + 2, types.end()),
        (std::vector<std::string>{"old extra", "new extra", "old decay", "new decay", "old shield", "new shield"}));
    // Compares pointers: the release hands the same object over to the map, not a copy of it.
    EXPECT_EQ(store_.FindMessageNotification(held->id), held);
    // The waiting containers must end up empty, or a later release would bring the same entries in
    // again.
    EXPECT_TRUE(store_.GetHeldBackMessages().empty());
    EXPECT_TRUE(store_.GetPendingMessageExtras().empty());
    EXPECT_TRUE(store_.GetPendingSystemNotifications().empty());
    EXPECT_TRUE(store_.GetPendingPositionNotifications().empty());

    // The next rebuild while allowed replaces both parts of the joined list.
    store_.ReplaceSystemNotifications({Make("latest decay")});
    const std::vector<std::string> after = ListedTypes();
    EXPECT_EQ(std::count(after.begin(), after.end(), "old decay"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "new decay"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "latest decay"), 1);
}

TEST_F(LeagueNotificationStoreTest, HeldBackMessagesJoinTheMapInTheirOrder)
{
    store_.SetNotificationsAllowed(false);
    // Two held-back entries with one id: the later one ends up in the map, as if added in order.
    const SharedNotification first = Make("first");
    // Made without Make, so it takes no id from the store and can be given the first one's id on
    // purpose.
    const SharedNotification second = MakeSharedNotification();
    second->id = first->id;
    second->type = "second";
    store_.AddMessageNotification(first);
    store_.AddMessageNotification(second);

    ASSERT_TRUE(store_.SetNotificationsAllowed(true));

    ASSERT_EQ(store_.GetMessageNotifications().size(), 1u);
    // Messages are keyed by id, so the two entries fall on one key and the later overwrites the
    // earlier. An insert that kept an existing key would leave "first" here instead.
    EXPECT_EQ(store_.FindMessageNotification(first->id), second);
}

// ---------------------------------------------------------------------------------------------
// Ids

TEST_F(LeagueNotificationStoreTest, IdsAreUniqueAndIncreaseAcrossEveryKind)
{
    std::vector<uint64_t> ids;
    // Records each id in the order it is taken, whatever then happens to the notification, so the
    // sequence can be checked apart from what is listed.
    auto take = [&](const std::string& type) {
        SharedNotification notification = Make(type);
        ids.push_back(notification->id);
        return notification;
    };
    store_.AddMessageNotification(take("message"));
    store_.ReplacePositionNotifications({take("shield")});
    // A candidate that is made and then dropped still uses up its id.
    take("dropped shield");
    store_.AddMessageExtra(take("extra"));
    store_.SetNotificationsAllowed(false);
    store_.AddMessageNotification(take("held message"));
    store_.ReplaceSystemNotifications({take("held decay")});
    store_.SetNotificationsAllowed(true);
    store_.AddMessageNotification(take("message"));

    // Seven takes give 0 to 6 with no jump. Neither the hold nor the release touches the counter,
    // and the held entries keep the ids 4 and 5 they got when made.
    EXPECT_EQ(ids, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(store_.PeekNextId(), 7u);
    std::set<uint64_t> listed;
    for (const Api::LeagueNotificationResource& notification : store_.GetNotificationList()) {
        // The second member of the insert result is false when the id is already in the set, so a
        // duplicate fails here and its id is printed.
        EXPECT_TRUE(listed.insert(notification.id).second) << notification.id;
    }
    // Id 2 is absent because it went to the dropped shield; ids are not handed out again to fill a
    // gap.
    EXPECT_EQ(listed, (std::set<uint64_t>{0, 1, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace Vorn::Client::Leagues

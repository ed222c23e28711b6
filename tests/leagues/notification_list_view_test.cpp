// The visible notifications written straight from the store: the same value, text, reply and type
// the copied list gives, whatever the store holds.
#include "leagues/notification_list_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/api_dispatcher.h"
#include "api/reply_value.h"
#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_ref.h"
#include "binding/native_test_support.h"
#include "binding/native_value_conversion.h"
#include "leagues/api_records.h"
#include "leagues/league_notification_store.h"
#include "leagues/register_api_types.h"
#include "plugin/app_module.h"
#include "serialization/json_writer.h"

namespace Vorn::Client::Leagues {
namespace {

// Registers the leagues records, as the plugin does.
class ApiTypesModule final : public AppModule {
public:
    void RegisterApi() override { RegisterApiTypes(*this); }
};

// A notification with the store's next id, a text, a number and a list of records filled.
SharedNotification MakeIn(LeagueNotificationStore& store, const std::string& type)
{
    SharedNotification notification = MakeSharedNotification();
    notification->id = store.TakeNextId();
    notification->type = type;
    notification->data.notifyReason = type + "-reason";
    notification->data.leaguePointsDelta = 18;
    notification->data.miniseriesResults.resize(2);
    return notification;
}

class NotificationListViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        PluginInitRecord record{};
        record.major = 18;
        module_.Initialize(&record, "yev-leagues");
    }

    const BindingTypeRegistry* Registry() const { return module_.GetApiDispatcher(); }

    ApiTypesModule module_;
    LeagueNotificationStore store_;
};

struct StoreCase {
    const char* name;
    std::function<void(LeagueNotificationStore&)> fill;
};

class NotificationListViewCases : public NotificationListViewTest, public testing::WithParamInterface<StoreCase> {
};

TEST_P(NotificationListViewCases, WritesWhatTheCopiedListWrites)
{
    GetParam().fill(store_);

    BindingResult viewed;
    ToBindingProperty(viewed, NotificationListView(store_), Registry());
    BindingResult copied;
    ToBindingProperty(copied, store_.GetNotificationList(), Registry());
    ASSERT_TRUE(viewed.IsOk());
    ASSERT_TRUE(copied.IsOk());
    EXPECT_EQ(viewed.GetValue().GetKind(), BindingPropertyKind::Collection);
    EXPECT_EQ(viewed.GetValue().Elements().size(), store_.GetNotificationList().size());
    EXPECT_TRUE(viewed.GetValue() == copied.GetValue());

    EXPECT_EQ(ToJsonText(viewed.GetValue(), Registry(), ""), ToJsonText(copied.GetValue(), Registry(), ""));

    // The reply written straight from the store, as the endpoint answers.
    const BindingTypeRecord* element = MakeMemberTypeRef<NotificationListView>(Registry()).record;
    BindingResult status;
    ReplyValue reply;
    reply.Write(status, NotificationListView(store_), element, Registry());
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    NativeValue straight;
    ASSERT_TRUE(reply.HandOver(&straight));
    NativeValue fromCopies;
    ASSERT_TRUE(ValueToNativeBlock(&fromCopies, copied.GetValue(), Registry()));
    EXPECT_EQ(Testing::DescribeNativeBlock(straight), Testing::DescribeNativeBlock(fromCopies));
    FreeNativeBlock(&straight);
    FreeNativeBlock(&fromCopies);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, NotificationListViewCases,
    testing::Values(StoreCase{"Empty", [](LeagueNotificationStore&) {}},
                    StoreCase{"EveryKindWithEmptySlotsAndOneHeldTwice",
                              [](LeagueNotificationStore& store) {
                                  const SharedNotification cancel = MakeIn(store, "cancel");
                                  store.AddMessageNotification(MakeIn(store, "message"));
                                  store.AddMessageNotification(cancel);
                                  store.AddMessageExtra(cancel);
                                  store.ReplaceSystemNotifications({nullptr, MakeIn(store, "decay"), nullptr});
                                  store.ReplacePositionNotifications({MakeIn(store, "shield")});
                                  cancel->acknowledgedByPlayer = true;
                              }},
                    StoreCase{"HeldBackNotificationsStayOut",
                              [](LeagueNotificationStore& store) {
                                  store.ReplaceSystemNotifications({MakeIn(store, "decay")});
                                  store.SetNotificationsAllowed(false);
                                  store.AddMessageNotification(MakeIn(store, "message"));
                                  store.AddMessageExtra(MakeIn(store, "extra"));
                                  store.ReplacePositionNotifications({MakeIn(store, "shield")});
                              }}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST_F(NotificationListViewTest, IsTypedAsTheVectorOfNotifications)
{
    const BindingTypeRef view = MakeMemberTypeRef<NotificationListView>(Registry());
    const BindingTypeRef vector = MakeMemberTypeRef<std::vector<Api::LeagueNotificationResource>>(Registry());
    ASSERT_NE(vector.record, nullptr);
    EXPECT_EQ(view.code, vector.code);
    EXPECT_EQ(view.elementCode, vector.elementCode);
    EXPECT_EQ(view.record, vector.record);
}

TEST_F(NotificationListViewTest, ShowsTheRecordsAsTheyAreWhenWritten)
{
    const SharedNotification decay = MakeIn(store_, "decay");
    store_.ReplaceSystemNotifications({decay});
    const NotificationListView view(store_);
    decay->acknowledgedByPlayer = true;

    BindingResult written;
    ToBindingProperty(written, view, Registry());
    ASSERT_TRUE(written.IsOk());
    ASSERT_EQ(written.GetValue().Elements().size(), 1u);
    EXPECT_TRUE(written.GetValue().Elements()[0].Find("acknowledgedByPlayer").GetBool());
}

}  // namespace
}  // namespace Vorn::Client::Leagues

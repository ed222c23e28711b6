#include "leagues/notification_list_view.h"

namespace Vorn {

void MemberConversion<Client::Leagues::NotificationListView>::Write(BindingResult& status, BindingProperty& target,
                                                                    const Client::Leagues::NotificationListView& value,
                                                                    const BindingTypeRecord* elementRecord,
                                                                    const BindingTypeRegistry* registry)
{
    if (!status.IsOk()) {
        return;
    }
    const Client::Leagues::LeagueNotificationStore& store = value.GetStore();
    target.Reset();
    target.SetCollection();
    target.Reserve(store.GetVisibleCapacity());
    store.ForEachVisibleNotification([&](const Element& notification) {
        MemberConversion<Element>::Write(status, target.Append(), notification, elementRecord, registry);
        return status.IsOk();
    });
}

}  // namespace Vorn

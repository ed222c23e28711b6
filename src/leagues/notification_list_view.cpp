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

size_t NativeMemberWriting<Client::Leagues::NotificationListView>::Size(
    BindingResult& status, const Client::Leagues::NotificationListView& value, const BindingTypeRecord* elementRecord,
    const BindingTypeRegistry* registry)
{
    size_t count = 0;
    size_t total = 0;
    value.GetStore().ForEachVisibleNotification([&](const Element& notification) {
        ++count;
        total += NativeMemberWriting<Element>::Size(status, notification, elementRecord, registry);
        return status.IsOk();
    });
    return status.IsOk() ? total + NativeBlock::Rounded(sizeof(NativeValue) * count) : 0;
}

bool NativeMemberWriting<Client::Leagues::NotificationListView>::Write(
    NativeValue* out, const Client::Leagues::NotificationListView& value, const BindingTypeRecord* elementRecord,
    const BindingTypeRegistry* registry, NativeBlock& block)
{
    const Client::Leagues::LeagueNotificationStore& store = value.GetStore();
    uint32_t count = 0;
    store.ForEachVisibleNotification([&count](const Element&) {
        ++count;
        return true;
    });
    auto* array = TakeNativeArray<NativeValue>(count, block);
    if (array == nullptr && count != 0) {
        return false;
    }
    NativeValues::SetCollection(out, array, count);
    NativeValue* next = array;
    bool written = true;
    store.ForEachVisibleNotification([&](const Element& notification) {
        written = NativeMemberWriting<Element>::Write(next++, notification, elementRecord, registry, block);
        return written;
    });
    return written;
}

}  // namespace Vorn


// The visible notifications of a store as one list value: the notifications endpoint and the
// published update write it straight from the shared records, copying none of them, and the
// endpoint's reply is written in the host's form without a dynamic value in between.
#pragma once

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_code.h"
#include "binding/binding_type_registry.h"
#include "binding/member_conversion.h"
#include "binding/native_block.h"
#include "binding/native_member_writing.h"
#include "leagues/api_records.h"
#include "leagues/league_notification_store.h"

namespace Vorn::Client::Leagues {

// Holds the store by reference: written at once, before anything can change the store.
class NotificationListView {
public:
    explicit NotificationListView(const LeagueNotificationStore& store) noexcept : store_(&store) {}

    const LeagueNotificationStore& GetStore() const noexcept { return *store_; }

private:
    const LeagueNotificationStore* store_;
};

}  // namespace Vorn::Client::Leagues

namespace Vorn {

// Typed and written as the vector of notifications it stands for; an answer only, never read.
template <>
struct MemberConversion<Client::Leagues::NotificationListView> {
    using Element = Client::Leagues::Api::LeagueNotificationResource;

    static constexpr BindingTypeCode kCode = BindingTypeCode::Vector;
    static constexpr BindingTypeCode kElementCode = MemberConversion<Element>::kCode;
    static const BindingTypeRecord* FindRecord(const BindingTypeRegistry* registry)
    {
        return MemberConversion<Element>::FindRecord(registry);
    }

    // The visible notifications as a collection in `target`; the first failing element fails
    // `status`, as the vector rule does.
    static void Write(BindingResult& status, BindingProperty& target, const Client::Leagues::NotificationListView& value,
                      const BindingTypeRecord* elementRecord, const BindingTypeRegistry* registry);
};

// Written in a reply's form as the collection of the visible notifications.
template <>
struct NativeMemberWriting<Client::Leagues::NotificationListView> {
    using Element = Client::Leagues::Api::LeagueNotificationResource;

    static size_t Size(BindingResult& status, const Client::Leagues::NotificationListView& value,
                       const BindingTypeRecord* elementRecord, const BindingTypeRegistry* registry);
    static bool Write(NativeValue* out, const Client::Leagues::NotificationListView& value,
                      const BindingTypeRecord* elementRecord, const BindingTypeRegistry* registry,
                      NativeBlock& block);
};

}  // namespace Vorn

// The visible notifications of a store as one list value: the notifications endpoint and the
// published update write it straight from the shared records, copying none of them.
#pragma once

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_code.h"
#include "binding/binding_type_registry.h"
#include "binding/member_conversion.h"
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

}  // namespace Vorn

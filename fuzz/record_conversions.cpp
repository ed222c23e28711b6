/*
 * Each ConvertInto call takes the value through up to four conversions: value to record, record to
 * value, then the same pair again on the value just written. The final comparison is between the
 * two written values, so the record types need no equality of their own. A refusal on either read
 * ends the check for that type quietly, and the next type still runs. All types are looked up in
 * one registry, shared by every call.
 */
#include "record_conversions.h"

#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "fuzz_check.h"
#include "leagues/api_records.h"
#include "leagues/lcds_records.h"
#include "leagues/register_api_types.h"
#include "leagues/register_lcds_types.h"
#include "plugin/app_module.h"
#include "records/host_records.h"
#include "value_equivalence.h"

namespace Vorn::Fuzz {

namespace {

using namespace Client::Leagues;

// The plugin's Api and server records, registered as the plugin registers them.
class RecordsModule final : public AppModule {
public:
    RecordsModule()
    {
        PluginInitRecord record{};
        record.major = 18;
        // This runs in the constructor's body, where the dynamic type is already RecordsModule, so
        // a virtual call made from here reaches the RegisterApi below.
        Initialize(&record, "yev-leagues");
    }

    void RegisterApi() override
    {
        RegisterApiTypes(*this);
        RegisterLcdsTypes(*this);
    }
};

const BindingTypeRegistry* Registry()
{
    // Built on the first call and kept until the process exits, so later inputs reuse the module
    // and the returned pointer stays usable between them.
    static RecordsModule module;
    return module.GetTypeRegistry();
}

template <typename T>
void ConvertInto(const BindingProperty& value)
{
    const BindingTypeRegistry* registry = Registry();
    T record{};
    BindingResult status;
    FromBindingProperty(status, record, value, "<value>", registry);
    if (!status.IsOk()) {
        return;
    }
    BindingResult written;
    ToBindingProperty(written, record, registry);
    Check(written.IsOk(), "a record read from a value converts back", written.GetError().c_str());

    // A member the input lacked keeps its default, which for some server enums names no
    // enumerator (queue 0); reading that back is refused, as from a server.
    T again{};
    BindingResult reread;
    FromBindingProperty(reread, again, written.GetValue(), "<value>", registry);
    if (!reread.IsOk()) {
        return;
    }
    BindingResult rewritten;
    ToBindingProperty(rewritten, again, registry);
    Check(rewritten.IsOk() && SameValue(rewritten.GetValue(), written.GetValue()),
          "a record converts to a value and back unchanged");
}

}  // namespace

void ConvertIntoRecords(const BindingProperty& value)
{
    ConvertInto<Api::League>(value);
    ConvertInto<Api::LeagueNotificationResource>(value);
    ConvertInto<Api::LoginDataPacket>(value);
    ConvertInto<Api::GameflowSession>(value);
    ConvertInto<std::vector<Api::ParticipantTiers>>(value);
    ConvertInto<LCDS::SummonerLeagueItemsDTO>(value);
    ConvertInto<LCDS::SignedSummonerLeagueItemsDTO>(value);
    ConvertInto<LCDS::TeamAggregatedStats>(value);
    ConvertInto<LCDS::LeagueTierAndRankDTO>(value);
    ConvertInto<std::vector<LCDS::LeaguesLcdsSimpleMessage>>(value);
}

}  // namespace Vorn::Fuzz

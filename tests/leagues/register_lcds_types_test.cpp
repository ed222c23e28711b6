/*
 * Registers the LCDS types in a live module, then checks the result from two sides. Hand-written
 * rows say which names, type ids, members, values and server classes the type registry and the
 * module's class tables must hold. The later tests push JSON through those same registrations into
 * C++ structs, and structs back out to JSON or to call arguments. The fixture initializes a module
 * of its own for each test before the body looks anything up, so a test may register again or
 * convert values without disturbing the others.
 */
#include "leagues/register_lcds_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "leagues/lcds_records.h"
#include "plugin/lcds_invocation.h"
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"

namespace Vorn::Client::Leagues {
namespace {

using namespace LCDS;

// Registers the server records in its registration hook, as the plugin does; the class tables
// are open to the tests.
class LcdsRecordsModule final : public AppModule {
public:
    // The tests do not call this hook themselves. They rely on Initialize in SetUp to reach it, so
    // every record they look up got there by the same route as in a running module.
    void RegisterApi() override { RegisterLcdsTypes(*this); }

    // Both accessors return the live tables by reference. One is keyed by registered name and the
    // other by type id, and a type with a class must appear in both under the same class, while a
    // type without one must appear in neither.
    const std::unordered_map<std::string, std::string>& ClassesByName() const { return lcdsClassNamesByTypeName_; }
    const std::unordered_map<uint32_t, std::string>& ClassesById() const { return lcdsClassNamesByTypeId_; }
};

// One registered struct: its name, its server class ("" for none), identity and members in order.
struct StructRow {
    const char* name;
    // An empty text does more than leave the class out: it selects the branch of the struct test
    // that expects no entry in either class table and the module's own tags on the record.
    const char* serverClass;
    uint32_t typeId;
    // Taken from the C++ type, so a name registered for a different struct shows up as a size or
    // id mismatch even when the member names happen to agree.
    uint32_t nativeSize;
    // Names as they appear in JSON, compared as a whole list, so a swapped pair fails just as an
    // absent or extra name does. Members that live in a nested C++ struct but are registered flat
    // are listed here like direct ones.
    std::vector<std::string> members;
};

// T cannot be deduced from the arguments and must be spelled out in each row. The id and size are
// computed from it, which leaves only the texts to be kept right by hand.
template <typename T>
StructRow Struct(const char* name, const char* serverClass, std::vector<std::string> members)
{
    return {name, serverClass, StaticTypeId<T>().GetId(), static_cast<uint32_t>(sizeof(T)), std::move(members)};
}

// Shared by the plain item and the signed one, so both are held to the same 19 names in the same
// order. A member added to the item has to be added here, and the counts 19 and 20 in
// RegisteringTwiceChangesNoRecord move with it.
const std::vector<std::string> kItemMembers = {
    "playerOrTeamId", "playerOrTeamName", "previousDayLeaguePosition",
    "wins", "losses", "hotStreak",
    "veteran", "freshBlood", "miniSeries",
    "leaguePoints", "queueType", "tier",
    "rank", "inactive", "displayDecayWarning",
    "inactivityStatus", "timeUntilInactivityStatusChanges", "demotionWarning",
    "apexDaysUntilDecay"};

// Works on a copy, so the shared list keeps its 19 names. The signature comes last, which makes 20
// members and requires the registration to put it after all the item's own.
std::vector<std::string> SignedItemMembers()
{
    std::vector<std::string> members = kItemMembers;
    members.push_back("jwt");
    return members;
}

std::vector<StructRow> StructRows()
{
    // Row order is free, because each row is looked up by name. The C++ name and the registered
    // name can differ, as with LeagueListDTO, which is registered as LeaguesLcdsLeagueListDTO; the
    // lookup uses the registered one. A new struct is covered by the table tests once it has a row
    // here.
    return {
        Struct<LeaguesLcdsMiniSeriesDTO>("LeaguesLcdsMiniSeriesDTO", "com.vornworks.leagues.pojo.MiniSeriesDTO",
                                         {"progress", "wins", "losses", "target", "timeLeftToPlayMillis"}),
        Struct<LeaguesLcdsLeagueItemDTO>("LeaguesLcdsLeagueItemDTO", "com.vornworks.leagues.pojo.LeagueItemDTO",
                                         kItemMembers),
        Struct<SignedLeagueItemDTO>("YevLeaguesSignedLeagueItemDTO", "", SignedItemMembers()),
        Struct<LeagueListDTO>("LeaguesLcdsLeagueListDTO", "com.vornworks.leagues.pojo.LeagueListDTO",
                              {"name", "tier", "queue", "requestorsName", "entries", "nextApexUpdate",
                               "maxLeagueSize"}),
        Struct<LeaguesLcdsSummonerLeagueListDTO>(
            "LeaguesLcdsSummonerLeagueListDTO", "com.vornworks.leagues.pojo.SummonerLeagueListDTO",
            {"name", "tier", "queue", "requestorsName", "entries", "nextApexUpdate", "requestorsRank"}),
        Struct<SummonerLeaguesDTO>("LeaguesLcdsSummonerLeaguesDTO",
                                   "com.vornworks.platform.leagues.client.dto.SummonerLeaguesDTO", {"summonerLeagues"}),
        Struct<SummonerLeagueItemsDTO>("LeaguesLcdsSummonerLeagueItemsDTO",
                                       "com.vornworks.platform.leagues.client.dto.SummonerLeagueItemsDTO",
                                       {"summonerLeagues"}),
        Struct<SignedSummonerLeagueItemsDTO>("YevLeaguesSignedSummonerLeagueItemsDTO", "", {"summonerLeagues"}),
        Struct<LeaguesLcdsTeamMemberInfoDTO>("LeaguesLcdsTeamMemberInfoDTO", "com.vornworks.team.dto.TeamMemberInfoDTO",
                                             {"playerId", "playerName"}),
        Struct<LeaguesLcdsRosterDTO>("LeaguesLcdsRosterDTO", "com.vornworks.team.dto.RosterDTO", {"memberList"}),
        Struct<LeaguesLcdsTeamIdDTO>("LeaguesLcdsTeamIdDTO", "com.vornworks.team.TeamId", {"fullId"}),
        Struct<TeamDTO>("LeaguesLcdsTeamDTO", "com.vornworks.team.dto.TeamDTO", {"teamId", "name", "roster"}),
        Struct<LeaguesLcdsAggregatedStat>("LeaguesLcdsAggregatedStat",
                                          "com.vornworks.platform.statistics.AggregatedStat",
                                          {"id", "value", "statType", "championId"}),
        Struct<LeaguesLcdsChampionStatInfo>("LeaguesLcdsChampionStatInfo",
                                            "com.vornworks.platform.statistics.ChampionStatInfo",
                                            {"championId", "stats", "totalGamesPlayed"}),
        Struct<LeaguesLcdsAggregatedStatsKey>("LeaguesLcdsAggregatedStatsKey",
                                              "com.vornworks.platform.statistics.AggregatedStatsKey",
                                              {"userId", "gameMode"}),
        Struct<AggregatedStats>("LeaguesLcdsAggregatedStats", "com.vornworks.platform.statistics.AggregatedStats",
                                {"key", "lifetimeStatistics"}),
        Struct<LeaguesLcdsPlayerAggregatedStats>("LeaguesLcdsPlayerAggregatedStats",
                                                 "com.vornworks.platform.statistics.PlayerAggregatedStats",
                                                 {"playerId", "aggregatedStats"}),
        Struct<TeamAggregatedStats>("LeaguesLcdsTeamAggregatedStats",
                                    "com.vornworks.platform.statistics.TeamAggregatedStats",
                                    {"id", "queueType", "playerAggregatedStatsList"}),
        Struct<LeaguesLcdsSimpleMessage>("LeaguesLcdsSimpleMessage",
                                         "com.vornworks.platform.messaging.persistence.SimpleDialogMessage",
                                         {"accountId", "msgId", "type", "params"}),
        Struct<LeaguesSimpleMessageResponse>(
            "LeaguesSimpleMessageResponse", "com.vornworks.platform.messaging.persistence.SimpleDialogMessageResponse",
            {"accountId", "msgId", "command"}),
        Struct<LeagueTierAndRankDTO>("LeagueTierAndRankDTO", "com.vornworks.leagues.pojo.LeagueTierAndRankDTO",
                                     {"playerOrTeamId", "playerOrTeamName", "queueType", "tier", "rank"}),
    };
}

// Has no size column because every enum is expected to be stored as an int32_t, and no form for an
// enum without a class: the test reads the class tables directly for each row.
struct EnumRow {
    const char* name;
    const char* serverClass;
    uint32_t typeId;
    std::vector<std::pair<std::string, int32_t>> enumerators;
};

std::vector<EnumRow> EnumRows()
{
    return {
        {"LeaguesLcdsQueueType",
         "com.vornworks.leagues.pojo.QueueType",
         StaticTypeId<LeaguesLcdsQueueType>().GetId(),
         {{"RANKED_SOLO_5x5", 1}, {"RANKED_FLEX_SR", 2}, {"RANKED_FLEX_TT", 3}}},
        {"LeaguesLcdsLeagueTier",
         "com.vornworks.leagues.pojo.LeagueTier",
         StaticTypeId<LeaguesLcdsLeagueTier>().GetId(),
         {{"BRONZE", 1},
          {"SILVER", 2},
          {"GOLD", 3},
          {"PLATINUM", 4},
          {"DIAMOND", 5},
          {"MASTER", 6},
          {"CHALLENGER", 7}}},
        {"LeaguesLcdsLeagueRank",
         "com.vornworks.leagues.pojo.LeagueRank",
         StaticTypeId<LeaguesLcdsLeagueRank>().GetId(),
         {{"I", 0}, {"II", 1}, {"III", 2}, {"IV", 3}, {"V", 4}}},
    };
}

class RegisterLcdsTypesTest : public testing::Test {
protected:
    // A fatal assertion here keeps the test body from running. That matters for the registry,
    // since Record dereferences it without looking, and for the prefix, since the signed records
    // are expected under names that begin with it.
    void SetUp() override
    {
        // The braces value-initialize the record, so fields that are not set here do not hold
        // leftover stack contents when Initialize receives it.
        PluginInitRecord record{};
        record.major = 18;
        module_.Initialize(&record, "yev-leagues");
        ASSERT_EQ(module_.GetNamePrefix(), "YevLeagues");
        ASSERT_NE(Registry(), nullptr);
    }

    const BindingTypeRegistry* Registry() const { return module_.GetTypeRegistry(); }
    // Gives null for a name that is not registered, so callers that cannot be sure of the name
    // assert on the pointer before using it.
    const BindingTypeRecord* Record(const char* name) const { return Registry()->FindTypeByName(name); }

    static BindingProperty Parse(const std::string& json)
    {
        BindingResult parsed = ParseJson(json);
        // A fatal assertion is not possible in a function that returns a value, so a bad text is
        // reported with its content and the function carries on.
        EXPECT_TRUE(parsed.IsOk()) << json;
        return std::move(parsed.GetValue());
    }

    std::string Json(const BindingProperty& value) const { return ToJsonText(value, Registry(), nullptr); }

    // The JSON text read into T the way a server reply is; false when the conversion fails.
    template <typename T>
    bool Read(const std::string& json, T& target) const
    {
        // The outcome arrives in status rather than as a return value. Members the JSON leaves out
        // do not make the conversion fail, so tests can give just the ones they care about. The
        // target's contents are worth checking only after a true result.
        BindingResult status;
        FromBindingProperty(status, target, Parse(json), "<value>", Registry());
        return status.IsOk();
    }

    template <typename T>
    std::string Written(const T& value) const
    {
        // The struct is first turned into a property tree and then into text, both through the
        // same registry, so the text shows exactly which members are registered and under which
        // names.
        BindingResult converted;
        ToBindingProperty(converted, value, Registry());
        EXPECT_TRUE(converted.IsOk()) << converted.GetError();
        return Json(converted.GetValue());
    }

    LcdsRecordsModule module_;
};

// ---------------------------------------------------------------------------------------------
// What is registered

TEST_F(RegisterLcdsTypesTest, EveryStructIsRegisteredWithItsMembersInOrderAndItsClass)
{
    for (const StructRow& row : StructRows()) {
        SCOPED_TRACE(row.name);
        const BindingTypeRecord* record = Record(row.name);
        // Fatal, because the checks below dereference the record. It ends the whole test at the
        // first name that is not found, so later rows go unchecked until that one is registered.
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->isEnum);
        EXPECT_EQ(record->typeId, row.typeId);
        EXPECT_EQ(record->nativeSize, row.nativeSize);
        // The lookup by id must lead to the very same record object as the lookup by name, not
        // merely to an equal one.
        EXPECT_EQ(Registry()->FindType(row.typeId), record);

        std::vector<std::string> members;
        for (const BindingFieldRecord& field : record->fields) {
            members.push_back(field.name);
            EXPECT_EQ(field.description, "") << field.name;
            EXPECT_EQ(field.flags, 0u) << field.name;
            EXPECT_FALSE(field.overrideType.IsSet()) << field.name;
        }
        EXPECT_EQ(members, row.members);

        // Turned into a std::string so that the emptiness test and the comparisons work on the
        // text and not on the pointer.
        const std::string serverClass = row.serverClass;
        if (serverClass.empty()) {
            // The plugin's own records: no class, the plugin's tags.
            EXPECT_EQ(module_.ClassesByName().count(row.name), 0u);
            EXPECT_EQ(module_.ClassesById().count(row.typeId), 0u);
            EXPECT_EQ(record->tags, module_.GetTags());
        } else {
            // Counted before it is read, because at() throws when the key is absent; the assertion
            // reports the row instead.
            ASSERT_EQ(module_.ClassesByName().count(row.name), 1u);
            EXPECT_EQ(module_.ClassesByName().at(row.name), serverClass);
            ASSERT_EQ(module_.ClassesById().count(row.typeId), 1u);
            EXPECT_EQ(module_.ClassesById().at(row.typeId), serverClass);
            EXPECT_TRUE(record->tags.empty());
        }
    }
}

TEST_F(RegisterLcdsTypesTest, EveryEnumIsRegisteredAsAnEnumWithItsValuesAndItsClass)
{
    for (const EnumRow& row : EnumRows()) {
        SCOPED_TRACE(row.name);
        const BindingTypeRecord* record = Record(row.name);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->isEnum);
        EXPECT_EQ(record->typeId, row.typeId);
        EXPECT_EQ(record->nativeSize, sizeof(int32_t));
        EXPECT_TRUE(record->fields.empty());
        // Equal counts together with a successful lookup of each expected name rule out extra
        // values: for the tiers, seven distinct names are found among exactly seven enumerators.
        ASSERT_EQ(record->enumerators.size(), row.enumerators.size());
        for (const auto& [name, value] : row.enumerators) {
            const BindingEnumerator* enumerator = record->FindEnumerator(name);
            ASSERT_NE(enumerator, nullptr) << name;
            EXPECT_EQ(enumerator->value, value) << name;
            EXPECT_EQ(enumerator->description, "") << name;
        }
        EXPECT_EQ(module_.ClassesByName().at(row.name), row.serverClass);
        EXPECT_EQ(module_.ClassesById().at(row.typeId), row.serverClass);
        EXPECT_TRUE(record->tags.empty());
    }
}

TEST_F(RegisterLcdsTypesTest, EveryMemberOfARecordTypeFindsItsRecord)
{
    // A member type registered after its user would be left without a record and fail to convert.
    for (const StructRow& row : StructRows()) {
        const BindingTypeRecord* record = Record(row.name);
        ASSERT_NE(record, nullptr) << row.name;
        for (const BindingFieldRecord& field : record->fields) {
            // The element code is looked at as well, so a list of structs such as entries is held
            // to the same rule as a direct struct member such as miniSeries. Plain numbers and
            // texts have no record to find and are passed over.
            const bool needsRecord = field.type.code == BindingTypeCode::Struct ||
                                     field.type.code == BindingTypeCode::Enum ||
                                     field.type.elementCode == BindingTypeCode::Struct ||
                                     field.type.elementCode == BindingTypeCode::Enum;
            if (needsRecord) {
                EXPECT_NE(field.type.record, nullptr) << row.name << "." << field.name;
            }
        }
    }
}

TEST_F(RegisterLcdsTypesTest, TheLeagueListKeepsItsFirstDefinitionWithMaxLeagueSize)
{
    const BindingTypeRecord* list = Record("LeaguesLcdsLeagueListDTO");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->fields.size(), 7u);
    EXPECT_EQ(list->fields.back().name, "maxLeagueSize");
    // Ties the last member to the C++ field of that name. The read below then shows the effect:
    // 200 in the JSON has to arrive in maxLeagueSize and nowhere else.
    EXPECT_EQ(list->fields.back().offset, offsetof(LeagueListDTO, maxLeagueSize));

    LeagueListDTO league;
    ASSERT_TRUE(Read(R"({"name":"Leona's Wardens","tier":"MASTER","queue":"RANKED_FLEX_SR",)"
                     R"("nextApexUpdate":99,"maxLeagueSize":200})",
                     league));
    EXPECT_EQ(league.name, "Leona's Wardens");
    EXPECT_EQ(league.tier, LeaguesLcdsLeagueTier::MASTER);
    EXPECT_EQ(league.queue, LeaguesLcdsQueueType::RANKED_FLEX_SR);
    EXPECT_EQ(league.nextApexUpdate, 99u);
    EXPECT_EQ(league.maxLeagueSize, 200u);
}

TEST_F(RegisterLcdsTypesTest, RegisteringTwiceChangesNoRecord)
{
    // A second run finds every name taken: the records stand as they are.
    const BindingTypeRecord* before = Record("LeaguesLcdsLeagueItemDTO");
    RegisterLcdsTypes(module_);
    // Compares addresses, so a replacement record with equal contents would fail too. The counts
    // below catch the other kind of damage, members or values appended a second time: 19 fields
    // must not become 38.
    EXPECT_EQ(Record("LeaguesLcdsLeagueItemDTO"), before);
    EXPECT_EQ(before->fields.size(), 19u);
    EXPECT_EQ(Record("YevLeaguesSignedLeagueItemDTO")->fields.size(), 20u);
    EXPECT_EQ(Record("YevLeaguesSignedLeagueItemDTO")->tags, module_.GetTags());
    EXPECT_EQ(Record("LeaguesLcdsLeagueTier")->enumerators.size(), 7u);
}

// ---------------------------------------------------------------------------------------------
// Reading server replies

TEST_F(RegisterLcdsTypesTest, ASummonerLeagueListNeverTakesAMaxLeagueSize)
{
    SummonerLeaguesDTO leagues;
    // The record of this list has no member called maxLeagueSize, although the C++ struct holds a
    // whole league list that has the field. The 250 in the text must therefore be skipped without
    // failing the reply, and the field keeps its 0.
    ASSERT_TRUE(Read(R"({"summonerLeagues":[{"name":"Ziggs's Pyros","tier":"GOLD","queue":"RANKED_SOLO_5x5",)"
                     R"("requestorsName":"ana","entries":[{"playerOrTeamId":"21","leaguePoints":75}],)"
                     R"("nextApexUpdate":5,"maxLeagueSize":250,"requestorsRank":"III"}]})",
                     leagues));
    ASSERT_EQ(leagues.summonerLeagues.size(), 1u);
    const LeaguesLcdsSummonerLeagueListDTO& own = leagues.summonerLeagues[0];
    EXPECT_EQ(own.league.maxLeagueSize, 0u);
    // Everything else lands in the list it holds.
    EXPECT_EQ(own.league.name, "Ziggs's Pyros");
    EXPECT_EQ(own.league.tier, LeaguesLcdsLeagueTier::GOLD);
    EXPECT_EQ(own.league.queue, LeaguesLcdsQueueType::RANKED_SOLO_5x5);
    EXPECT_EQ(own.league.requestorsName, "ana");
    ASSERT_EQ(own.league.entries.size(), 1u);
    EXPECT_EQ(own.league.entries[0].playerOrTeamId, "21");
    EXPECT_EQ(own.league.entries[0].leaguePoints, 75);
    EXPECT_EQ(own.league.nextApexUpdate, 5u);
    EXPECT_EQ(own.requestorsRank, LeaguesLcdsLeagueRank::III);
}

TEST_F(RegisterLcdsTypesTest, AnItemWithoutAMiniSeriesHasAnEmptyOne)
{
    // Three ways for a server to say there is no series: the key is absent, its object is empty,
    // or it is null. Each must convert and leave the same defaults, so code that reads the item
    // need not tell them apart.
    for (const char* json : {R"({"playerOrTeamId":"7","wins":3})", R"({"playerOrTeamId":"7","wins":3,"miniSeries":{}})",
                             R"({"playerOrTeamId":"7","wins":3,"miniSeries":null})"}) {
        SCOPED_TRACE(json);
        LeaguesLcdsLeagueItemDTO item;
        ASSERT_TRUE(Read(json, item));
        EXPECT_EQ(item.playerOrTeamId, "7");
        EXPECT_EQ(item.wins, 3u);
        EXPECT_EQ(item.miniSeries.progress, "");
        EXPECT_EQ(item.miniSeries.wins, 0u);
        EXPECT_EQ(item.miniSeries.losses, 0u);
        EXPECT_EQ(item.miniSeries.target, 0u);
        EXPECT_EQ(item.miniSeries.timeLeftToPlayMillis, 0u);
    }
}

TEST_F(RegisterLcdsTypesTest, AMiniSeriesIsReadIntoTheItem)
{
    LeaguesLcdsLeagueItemDTO item;
    // The counterpart of the test above: with the key filled in, each of the five values must
    // reach the nested struct, while the rest of the item may be left out.
    ASSERT_TRUE(Read(R"({"miniSeries":{"progress":"WLN","wins":1,"losses":1,"target":2,)"
                     R"("timeLeftToPlayMillis":86400000}})",
                     item));
    EXPECT_EQ(item.miniSeries.progress, "WLN");
    EXPECT_EQ(item.miniSeries.wins, 1u);
    EXPECT_EQ(item.miniSeries.losses, 1u);
    EXPECT_EQ(item.miniSeries.target, 2u);
    EXPECT_EQ(item.miniSeries.timeLeftToPlayMillis, 86400000u);
}

TEST_F(RegisterLcdsTypesTest, ThirtyTwoBitMembersOutOfRangeFailTheWholeReply)
{
    struct Case {
        const char* member;
        const char* value;
        bool converts;
    };
    // The pairs sit on the edges of a signed 32-bit number, with the last value that fits and the
    // first that does not on either side. 4294967296 is 2 to the power of 32, whose low 32 bits
    // are all zero: a plain cast would turn it into a believable 0, so it must be refused.
    const Case cases[] = {
        {"leaguePoints", "2147483647", true},        {"leaguePoints", "-2147483648", true},
        {"leaguePoints", "2147483648", false},       {"leaguePoints", "-2147483649", false},
        {"apexDaysUntilDecay", "2147483647", true},  {"apexDaysUntilDecay", "-2147483648", true},
        {"apexDaysUntilDecay", "2147483648", false}, {"apexDaysUntilDecay", "-2147483649", false},
        {"apexDaysUntilDecay", "4294967296", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.value);
        // The tested value goes into the second item, behind a good one, for example
        // {"summonerLeagues":[{"playerOrTeamId":"1"},{"leaguePoints":2147483648}]}. That shows one
        // bad element failing the entire reply rather than being dropped from the list.
        const std::string json = std::string(R"({"summonerLeagues":[{"playerOrTeamId":"1"},{")") + c.member +
                                 "\":" + c.value + "}]}";
        SummonerLeagueItemsDTO reply;
        EXPECT_EQ(Read(json, reply), c.converts);
        SignedSummonerLeagueItemsDTO signedReply;
        // The signed reply keeps its items one level deeper in C++, yet must accept and refuse
        // exactly the same numbers.
        EXPECT_EQ(Read(json, signedReply), c.converts);
        if (c.converts) {
            ASSERT_EQ(reply.summonerLeagues.size(), 2u);
            const int64_t expected = std::stoll(c.value);
            const LeaguesLcdsLeagueItemDTO& item = reply.summonerLeagues[1];
            // Member names are compared as std::string to compare their text. The cases use just
            // two names, so anything other than leaguePoints means apexDaysUntilDecay.
            EXPECT_EQ(std::string(c.member) == "leaguePoints" ? item.leaguePoints : item.apexDaysUntilDecay, expected);
        }
    }
}

TEST_F(RegisterLcdsTypesTest, AServerEnumOutsideItsValuesFailsTheReply)
{
    LeagueTierAndRankDTO tiers;
    EXPECT_TRUE(Read(R"({"playerOrTeamId":"21","queueType":"RANKED_FLEX_TT","tier":"CHALLENGER","rank":"V"})",
                     tiers));
    EXPECT_EQ(tiers.queueType, LeaguesLcdsQueueType::RANKED_FLEX_TT);
    EXPECT_EQ(tiers.tier, LeaguesLcdsLeagueTier::CHALLENGER);
    EXPECT_EQ(tiers.rank, LeaguesLcdsLeagueRank::V);
    // The server enums have no value for "no tier" or "no division".
    for (const char* json : {R"({"tier":"NONE"})", R"({"tier":0})", R"({"rank":"NA"})", R"({"queueType":"RANKED"})"}) {
        LeagueTierAndRankDTO rejected;
        EXPECT_FALSE(Read(json, rejected)) << json;
    }
}

// ---------------------------------------------------------------------------------------------
// Signed records

TEST_F(RegisterLcdsTypesTest, SignedRecordsAreNeverMarkedWithAClass)
{
    SignedSummonerLeagueItemsDTO signedItems;
    signedItems.summonerLeagues.resize(1);
    signedItems.summonerLeagues[0].item.playerOrTeamId = "21";
    signedItems.summonerLeagues[0].item.miniSeries.progress = "W";
    signedItems.summonerLeagues[0].jwt = "a.b.c";

    std::vector<BindingProperty> arguments;
    MaybeType<Failure, void> result;
    // Conversion for a server call adds one property to arguments for the one value passed. Unlike
    // Written, this is the path that puts a __class entry on records that have a server class.
    module_.ConvertLcdsArguments(result, arguments, signedItems);
    ASSERT_FALSE(result.IsFailure());
    ASSERT_EQ(arguments.size(), 1u);
    // Not even the mini-series inside, although its own type has a class.
    EXPECT_EQ(Json(arguments[0]).find("__class"), std::string::npos) << Json(arguments[0]);

    // The same positions without signatures are a server record, marked throughout.
    SummonerLeagueItemsDTO items;
    items.summonerLeagues.push_back(signedItems.summonerLeagues[0].item);
    // Emptied first, since the next conversion would otherwise leave its property behind the
    // signed one and index 0 would still show the old value.
    arguments.clear();
    module_.ConvertLcdsArguments(result, arguments, items);
    ASSERT_FALSE(result.IsFailure());
    ASSERT_EQ(arguments.size(), 1u);
    const BindingProperty& marked = arguments[0];
    EXPECT_EQ(*marked.Find("__class").GetString(), "com.vornworks.platform.leagues.client.dto.SummonerLeagueItemsDTO");
    // Follows the marks down level by level, from the reply to the item to its mini-series, since
    // each nested record must carry its own class and not that of its parent.
    const BindingProperty& item = marked.Find("summonerLeagues").At(0);
    EXPECT_EQ(*item.Find("__class").GetString(), "com.vornworks.leagues.pojo.LeagueItemDTO");
    EXPECT_EQ(*item.Find("miniSeries").Find("__class").GetString(), "com.vornworks.leagues.pojo.MiniSeriesDTO");
}

SignedLeagueItemDTO MakeSignedItem()
{
    SignedLeagueItemDTO signedItem;
    // A reference into signedItem, so filling item fills the signed record that is returned.
    LeaguesLcdsLeagueItemDTO& item = signedItem.item;
    item.playerOrTeamId = "4711";
    item.playerOrTeamName = "ana";
    item.previousDayLeaguePosition = 12;
    item.wins = 30;
    item.losses = 20;
    item.hotStreak = true;
    item.veteran = true;
    item.freshBlood = true;
    // Positional, in the order progress, wins, losses, target, timeLeftToPlayMillis. Reordering
    // the struct's fields would silently change which number means what, and the expected JSON in
    // the round trip test would then disagree.
    item.miniSeries = {"WN", 1, 0, 2, 500};
    // Negative here and in apexDaysUntilDecay below, so that the round trip also shows both
    // members keeping their sign.
    item.leaguePoints = -3;
    item.queueType = LeaguesLcdsQueueType::RANKED_FLEX_TT;
    item.tier = LeaguesLcdsLeagueTier::DIAMOND;
    item.rank = LeaguesLcdsLeagueRank::IV;
    item.inactive = true;
    item.displayDecayWarning = true;
    item.inactivityStatus = "DECAYING";
    item.timeUntilInactivityStatusChanges = 3600;
    item.demotionWarning = 2;
    item.apexDaysUntilDecay = -1;
    signedItem.jwt = "h.p.s";
    return signedItem;
}

TEST_F(RegisterLcdsTypesTest, ASignedItemRoundTripsFlat)
{
    const SignedLeagueItemDTO original = MakeSignedItem();
    const std::string json = Written(original);
    // Flat means that the item's members and jwt stand side by side, with no nested item object.
    // Keys come out in alphabetical order, not in registration order, which is why jwt sits
    // between inactivityStatus and leaguePoints. Enums are written by name and not as numbers.
    EXPECT_EQ(json, R"({"apexDaysUntilDecay":-1,"demotionWarning":2,"displayDecayWarning":true,)"
                    R"("freshBlood":true,"hotStreak":true,"inactive":true,"inactivityStatus":"DECAYING",)"
                    R"("jwt":"h.p.s","leaguePoints":-3,"losses":20,)"
                    R"("miniSeries":{"losses":0,"progress":"WN","target":2,"timeLeftToPlayMillis":500,"wins":1},)"
                    R"("playerOrTeamId":"4711","playerOrTeamName":"ana","previousDayLeaguePosition":12,)"
                    R"("queueType":"RANKED_FLEX_TT","rank":"IV","tier":"DIAMOND",)"
                    R"("timeUntilInactivityStatusChanges":3600,"veteran":true,"wins":30})");

    SignedLeagueItemDTO back;
    ASSERT_TRUE(Read(json, back));
    // Compared member by member, so a failure names the one that was lost. A new item member needs
    // a value in MakeSignedItem, a place in the expected text and a line here.
    const LeaguesLcdsLeagueItemDTO& a = original.item;
    const LeaguesLcdsLeagueItemDTO& b = back.item;
    EXPECT_EQ(b.playerOrTeamId, a.playerOrTeamId);
    EXPECT_EQ(b.playerOrTeamName, a.playerOrTeamName);
    EXPECT_EQ(b.previousDayLeaguePosition, a.previousDayLeaguePosition);
    EXPECT_EQ(b.wins, a.wins);
    EXPECT_EQ(b.losses, a.losses);
    EXPECT_EQ(b.hotStreak, a.hotStreak);
    EXPECT_EQ(b.veteran, a.veteran);
    EXPECT_EQ(b.freshBlood, a.freshBlood);
    EXPECT_EQ(b.miniSeries.progress, a.miniSeries.progress);
    EXPECT_EQ(b.miniSeries.wins, a.miniSeries.wins);
    EXPECT_EQ(b.miniSeries.losses, a.miniSeries.losses);
    EXPECT_EQ(b.miniSeries.target, a.miniSeries.target);
    EXPECT_EQ(b.miniSeries.timeLeftToPlayMillis, a.miniSeries.timeLeftToPlayMillis);
    EXPECT_EQ(b.leaguePoints, a.leaguePoints);
    EXPECT_EQ(b.queueType, a.queueType);
    EXPECT_EQ(b.tier, a.tier);
    EXPECT_EQ(b.rank, a.rank);
    EXPECT_EQ(b.inactive, a.inactive);
    EXPECT_EQ(b.displayDecayWarning, a.displayDecayWarning);
    EXPECT_EQ(b.inactivityStatus, a.inactivityStatus);
    EXPECT_EQ(b.timeUntilInactivityStatusChanges, a.timeUntilInactivityStatusChanges);
    EXPECT_EQ(b.demotionWarning, a.demotionWarning);
    EXPECT_EQ(b.apexDaysUntilDecay, a.apexDaysUntilDecay);
    EXPECT_EQ(back.jwt, original.jwt);
    // And the same members written out again.
    EXPECT_EQ(Written(back), json);
}

}  // namespace
}  // namespace Vorn::Client::Leagues

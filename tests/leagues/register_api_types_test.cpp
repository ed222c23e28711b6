/*
 * Checks how the leagues records and enums are registered for JSON conversion, and how their
 * values are written and read through that registration. The fixture initializes a module whose
 * hook registers the types, and its helpers hand that module's dispatcher to the serializer and
 * the reader. Two tables, StructCases and EnumCases, hold the expected names and members and drive
 * the registration tests. The remaining tests send values through Written and Read. Members that
 * are not registered are checked in both directions, since they must neither appear in the output
 * nor be filled from input.
 */
#include "leagues/register_api_types.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "api/api_dispatcher.h"
#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/static_type_info.h"
#include "leagues/api_records.h"
#include "plugin/app_module.h"
#include "serialization/json_reader.h"
#include "serialization/json_serialize.h"

namespace Vorn::Client::Leagues {
namespace {

using namespace Api;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Registers the leagues records in its registration hook, as the plugin does.
class ApiTypesModule final : public AppModule {
public:
    void RegisterApi() override { RegisterApiTypes(*this); }
};

class RegisterApiTypesTest : public testing::Test {
protected:
    // Initializing the module is what runs RegisterApi, so the dispatcher holds the types before a
    // test body starts. The name passed here also ends up in the tags that the types carry.
    void SetUp() override
    {
        PluginInitRecord record{};
        record.major = 18;
        module_.Initialize(&record, "yev-leagues");
    }

    const ApiDispatcher& Registry() const { return *module_.GetApiDispatcher(); }

    // The record of that name; the test stops when there is none.
    const BindingTypeRecord& Type(const std::string& name) const
    {
        // A function that returns a reference cannot use ASSERT, which needs a void return. So the
        // failure is recorded and an exception thrown; GoogleTest catches it and ends the test
        // before a null record is used.
        const BindingTypeRecord* record = Registry().FindTypeByName(name);
        if (record == nullptr) {
            ADD_FAILURE() << "no type " << name;
            throw std::runtime_error("no type " + name);
        }
        return *record;
    }

    // The value as JSON text, then read back as a dynamic value to look at its members.
    template <typename T>
    BindingProperty Written(const T& value, std::string* text = nullptr) const
    {
        // The dispatcher is passed along because the serializer needs the registered records to
        // know which members to write and under what names.
        MaybeType<Failure, std::string> json = SerializeJson(value, &Registry(), nullptr);
        EXPECT_TRUE(json.HasValue());
        if (!json.HasValue()) {
            return {};
        }
        // The text is replaced, not appended to, so one string can serve several calls in a test.
        if (text != nullptr) {
            *text = json.GetValue();
        }
        BindingResult parsed = ParseJson(json.GetValue());
        EXPECT_TRUE(parsed.IsOk()) << json.GetValue();
        return std::move(parsed.GetValue());
    }

    // The JSON text read into a fresh T.
    template <typename T>
    T Read(const std::string& json) const
    {
        // Reading takes two steps, from text to a dynamic value and from there to T, and each has
        // its own check, so a failure shows whether the JSON or the conversion was at fault.
        BindingResult parsed = ParseJson(json);
        EXPECT_TRUE(parsed.IsOk()) << json;
        // Members missing from the JSON keep the defaults T starts with. Tests rely on this when
        // they expect 0 or an empty string for a member that input must not fill.
        T value{};
        BindingResult status;
        FromBindingProperty(status, value, parsed.GetValue(), "<value>", &Registry());
        // Not fatal: after an error the value is still returned, perhaps only partly filled, and
        // the caller's own checks run as well.
        EXPECT_TRUE(status.IsOk()) << json << ": " << status.GetError();
        return value;
    }

    ApiTypesModule module_;
};

// Keeps the order of registration and any repeated name, both of which the comparison with the
// table depends on.
std::vector<std::string> FieldNames(const BindingTypeRecord& record)
{
    std::vector<std::string> names;
    for (const BindingFieldRecord& field : record.fields) {
        names.push_back(field.name);
    }
    return names;
}

// The keys as they appear in a written value. Tests compare them without regard to order, because
// the order in the output is not that of registration.
std::vector<std::string> Keys(const BindingProperty& value)
{
    std::vector<std::string> keys;
    for (const BindingMember& member : Members(value)) {
        keys.push_back(member.GetKey());
    }
    return keys;
}

// What one record is expected to look like. The id and the size come from the C++ type itself; the
// name and the members are spelled out by hand.
struct StructCase {
    const char* name;
    uint32_t typeId;
    uint32_t nativeSize;
    std::vector<std::string> fields;
};

// Deriving the id and the size from T ties each row to a C++ type, so a record registered under
// the right name but for another struct is noticed. Changing a struct's size needs no edit here;
// changing its registered members does.
template <typename T>
StructCase Struct(const char* name, std::vector<std::string> fields)
{
    return {name, StaticTypeId<T>().GetId(), static_cast<uint32_t>(sizeof(T)), std::move(fields)};
}

// clang-format off
std::vector<StructCase> StructCases()
{
    // The order of the members counts, both for the comparison and for tests that pick a member by
    // index. In YevLeaguesLeagueNotificationItem the name timeLastDecayMessageShown stands twice
    // in a row, as it is registered: 31 entries for 30 different names.
    return {
        Struct<LeagueStanding>("YevLeaguesLeagueStanding",
                               {"id", "name", "position", "positionDelta", "previousPosition", "emblems", "wins",
                                "losses", "miniseriesResults", "points", "inactive", "pendingPromotion",
                                "pendingDemotion", "inactivityStatus", "apexDaysUntilDecay"}),
        Struct<LeagueDivision>("YevLeaguesLeagueDivision", {"leagueRank", "standings"}),
        Struct<League>("YevLeaguesLeague", {"queueType", "leagueTier", "requesterLeagueRank", "leagueName", "name",
                                            "leagues", "challengerNextPromotionUpdateInMs"}),
        Struct<ApexLeagues>("YevLeaguesApexLeagues", {"challengers", "masters"}),
        Struct<LeagueTeamMember>("YevLeaguesLeagueTeamMember", {"id", "name", "totalGamePlayed", "winRate"}),
        Struct<LeagueTeam>("YevLeaguesLeagueTeam", {"id", "name", "members"}),
        Struct<LeagueChampAndStat>("YevLeaguesLeagueChampAndStat", {"championId", "totalGamePlayed", "winRate"}),
        Struct<LeaguesSummoner>("YevLeaguesLeaguesSummoner", {"summonerId", "accountId"}),
        Struct<LeagueNotificationItem>(
            "YevLeaguesLeagueNotificationItem",
            {"notifyReason", "leaguePointsDelta", "gameId", "minGamesForSeeding", "playerOrTeamId",
             "playerOrTeamName", "leagueName", "queueType", "tier", "rank", "points", "previousPosition", "wins",
             "losses", "lastPlayed", "timeUntilDecay", "inactivityStatus", "timeUntilInactivityStatusChanges",
             "timeLastDecayMessageShown", "timeLastDecayMessageShown", "miniseriesResults", "displayDecayWarning",
             "demotionWarning", "seasonEndTier", "seasonEndRank", "seasonEndApexPosition", "emblems", "inactive",
             "totalPlayed", "miniseriesWins", "miniseriesTimeLeftToPlayMillis"}),
        Struct<LeagueNotificationResource>(
            "YevLeaguesLeaguesNotification",
            {"id", "type", "titleType", "severity", "data", "priority", "acknowledgedByPlayer"}),
        Struct<SeasonRewardConfig>("YevLeaguesLeaguesSeasonRewardConfig", {"QualificationWarningEnabled"}),
        Struct<SimpleMessage>("YevLeaguesSimpleMessage", {"accountId", "msgId", "type", "params"}),
        Struct<LoginDataPacket>("YevLeaguesLeaguesLoginDataPacket", {"simpleMessages"}),
        Struct<LoginSession>("YevLeaguesLoginSession", {"state", "summonerId", "accountId"}),
        Struct<AchievedTier>("YevLeaguesAchievedTier", {"queueType", "tier", "division"}),
        Struct<ParticipantTiers>("YevLeaguesParticipantTiers", {"summonerId", "achievedTiers"}),
        Struct<Queue>("YevLeaguesQueue", {"type"}),
        Struct<GameflowGameData>("YevLeaguesGameflowGameData", {"queue"}),
        Struct<GameflowSession>("YevLeaguesGameflowSession", {"phase", "gameData"}),
    };
}
// clang-format on

struct EnumCase {
    const char* name;
    uint32_t typeId;
    // Pairs of name and number. The names are what JSON shows, and the numbers are the values of
    // the C++ enumerators.
    std::vector<std::pair<std::string, int32_t>> enumerators;
};

template <typename E>
EnumCase Enum(const char* name, std::vector<std::pair<std::string, int32_t>> enumerators)
{
    return {name, StaticTypeId<E>().GetId(), std::move(enumerators)};
}

std::vector<EnumCase> EnumCases()
{
    // The numbers are written out instead of being taken from the enums, so that reordering an
    // enum fails the test. Zero is not always the neutral value: in LeagueRank it is "I", while
    // "NA" is 5.
    return {
        Enum<Severity>("YevLeaguesSeverity", {{"WARNING", 0}, {"ALERT", 1}}),
        Enum<LeagueQueueType>("YevLeaguesLeagueQueueType", {{"NONE", 0}, {"SOLO5V5", 1}, {"FLEXTT", 2}, {"FLEXSR", 3}}),
        Enum<LeagueTier>("YevLeaguesLeagueTier", {{"NONE", 0},
                                                  {"BRONZE", 1},
                                                  {"SILVER", 2},
                                                  {"GOLD", 3},
                                                  {"PLATINUM", 4},
                                                  {"DIAMOND", 5},
                                                  {"MASTER", 6},
                                                  {"CHALLENGER", 7}}),
        Enum<LeagueRank>("YevLeaguesLeagueRank", {{"I", 0}, {"II", 1}, {"III", 2}, {"IV", 3}, {"V", 4}, {"NA", 5}}),
        Enum<Miniseries>("YevLeaguesMiniseries", {{"W", 0}, {"L", 1}, {"N", 2}}),
        Enum<LeagueEmblem>("YevLeaguesLeagueEmblem", {{"VETERAN", 0}, {"HOTSTREAK", 1}, {"FRESHBLOOD", 2}}),
        Enum<LoginSessionStates>("YevLeaguesLoginSessionStates",
                                 {{"IN_PROGRESS", 0}, {"SUCCEEDED", 1}, {"LOGGING_OUT", 2}, {"ERROR", 3}}),
        Enum<GameflowPhase>("YevLeaguesGameflowPhase", {{"None", 0},
                                                        {"Lobby", 1},
                                                        {"Matchmaking", 2},
                                                        {"CheckedIntoTournament", 3},
                                                        {"ReadyCheck", 4},
                                                        {"ChampSelect", 5},
                                                        {"GameStart", 6},
                                                        {"FailedToLaunch", 7},
                                                        {"InProgress", 8},
                                                        {"Reconnect", 9},
                                                        {"WaitingForStats", 10},
                                                        {"PreEndOfGame", 11},
                                                        {"EndOfGame", 12},
                                                        {"TerminatedInError", 13}}),
    };
}

// Registration.

TEST_F(RegisterApiTypesTest, RegistersEveryRecordUnderItsNameWithItsMembersInOrder)
{
    for (const StructCase& expected : StructCases()) {
        SCOPED_TRACE(expected.name);
        const BindingTypeRecord& record = Type(expected.name);
        EXPECT_FALSE(record.isEnum);
        EXPECT_EQ(record.nativeSize, expected.nativeSize);
        // Looking a type up by id must give the very same record as looking it up by name, hence
        // the comparison of addresses.
        EXPECT_EQ(Registry().FindType(expected.typeId), &record);
        EXPECT_THAT(FieldNames(record), ElementsAreArray(expected.fields));
        // These records carry names and types only. A description, a flag or an override type
        // added to a member would show up here.
        for (const BindingFieldRecord& field : record.fields) {
            EXPECT_EQ(field.description, "") << field.name;
            EXPECT_EQ(field.flags, 0u) << field.name;
            EXPECT_FALSE(field.overrideType.IsSet()) << field.name;
        }
    }
}

TEST_F(RegisterApiTypesTest, RegistersEveryEnumWithItsValues)
{
    for (const EnumCase& expected : EnumCases()) {
        SCOPED_TRACE(expected.name);
        const BindingTypeRecord& record = Type(expected.name);
        EXPECT_TRUE(record.isEnum);
        // The enums are registered as 32-bit values, whatever number of enumerators they have.
        EXPECT_EQ(record.nativeSize, 4u);
        EXPECT_EQ(Registry().FindType(expected.typeId), &record);
        // The equal count, together with finding each expected name below, rules out an extra
        // enumerator as well as a missing one.
        EXPECT_EQ(record.enumerators.size(), expected.enumerators.size());
        for (const auto& [name, value] : expected.enumerators) {
            const BindingEnumerator* enumerator = record.FindEnumerator(name);
            ASSERT_NE(enumerator, nullptr) << name;
            EXPECT_EQ(enumerator->value, value) << name;
            EXPECT_EQ(enumerator->description, "") << name;
        }
    }
}

TEST_F(RegisterApiTypesTest, EveryTypeCarriesThePluginTags)
{
    std::vector<std::string> names;
    for (const StructCase& entry : StructCases()) {
        names.push_back(entry.name);
    }
    for (const EnumCase& entry : EnumCases()) {
        names.push_back(entry.name);
    }
    // 19 records and 8 enums. The count guards the tables themselves: a row lost from one of them
    // would otherwise just go untested.
    ASSERT_EQ(names.size(), 27u);
    for (const std::string& name : names) {
        // The second tag contains the name the fixture gave to Initialize.
        EXPECT_THAT(Type(name).tags, ElementsAre("Plugins", "Plugin yev-leagues")) << name;
    }
}

// A member whose type came later than its record would keep a null record and fail to convert.
TEST_F(RegisterApiTypesTest, EveryEnumAndStructMemberFindsItsTypeRecord)
{
    for (const StructCase& entry : StructCases()) {
        for (const BindingFieldRecord& field : Type(entry.name).fields) {
            const BindingTypeRef& type = field.type;
            // The element code covers lists: a list of divisions is not itself a struct, but its
            // elements are, and their record is needed just the same.
            const bool named = type.code == BindingTypeCode::Enum || type.code == BindingTypeCode::Struct ||
                               type.elementCode == BindingTypeCode::Enum || type.elementCode == BindingTypeCode::Struct;
            if (named) {
                EXPECT_NE(type.record, nullptr) << entry.name << "." << field.name;
            }
        }
    }
    // Index 5 is "leagues", counted from zero in the table above. The checks from here on make
    // sure that the record found is the right one and not merely present; the next line does the
    // same for "emblems".
    EXPECT_EQ(Type("YevLeaguesLeague").fields[5].type.record, &Type("YevLeaguesLeagueDivision"));
    EXPECT_EQ(Type("YevLeaguesLeagueStanding").fields[5].type.record, &Type("YevLeaguesLeagueEmblem"));
    EXPECT_EQ(Type("YevLeaguesLeaguesNotification").fields[4].type.record, &Type("YevLeaguesLeagueNotificationItem"));
    EXPECT_EQ(Type("YevLeaguesGameflowSession").fields[0].type.record, &Type("YevLeaguesGameflowPhase"));
    EXPECT_EQ(Type("YevLeaguesGameflowGameData").fields[0].type.record, &Type("YevLeaguesQueue"));
    // This member holds a dynamic value, so there is no named type for it to refer to.
    EXPECT_EQ(Type("YevLeaguesQueue").fields[0].type.code, BindingTypeCode::Object);
}

TEST_F(RegisterApiTypesTest, RegisteringAgainChangesNothing)
{
    // The address and the sizes of one record before the second registration. The strings are not
    // copied, as the address already shows that it is the same record.
    struct Seen {
        const BindingTypeRecord* record;
        size_t fields;
        size_t enumerators;
        size_t tags;
    };
    std::vector<Seen> before;
    for (const BindingTypeRecord* record : Registry().SnapshotTypes()) {
        before.push_back({record, record->fields.size(), record->enumerators.size(), record->tags.size()});
    }

    // The fixture has registered everything once already, so this is the second run over the same
    // dispatcher.
    RegisterApiTypes(module_);

    EXPECT_EQ(Registry().SnapshotTypes().size(), before.size());
    for (const Seen& seen : before) {
        SCOPED_TRACE(seen.record->name);
        // The record must stay at its address, since members of other records point to it; the
        // sizes below show that fields, enumerators and tags were not appended a second time.
        EXPECT_EQ(Registry().FindTypeByName(seen.record->name), seen.record);
        EXPECT_EQ(seen.record->fields.size(), seen.fields);
        EXPECT_EQ(seen.record->enumerators.size(), seen.enumerators);
        EXPECT_EQ(seen.record->tags.size(), seen.tags);
    }
}

// Writing.

TEST_F(RegisterApiTypesTest, NewLeagueWritesItsDefaults)
{
    std::string text;
    Written(League{}, &text);
    // The keys are written in alphabetical order, which makes comparing the whole text possible.
    // The rank starts as "NA", a value other than zero, so it has to come from the default in
    // League and not from zeroed memory.
    EXPECT_EQ(text, R"({"challengerNextPromotionUpdateInMs":0,"leagueName":"","leagueTier":"NONE","leagues":[],)"
                    R"("name":"","queueType":"NONE","requesterLeagueRank":"NA"})");
}

TEST_F(RegisterApiTypesTest, LeagueShowsSevenKeysAndNeverItsSizeLimit)
{
    League league;
    league.queueType = LeagueQueueType::SOLO5V5;
    league.leagueTier = LeagueTier::CHALLENGER;
    league.requesterLeagueRank = LeagueRank::NA;
    league.leagueName = "AhrisDuelists";
    league.name = "Ana";
    league.leagues.push_back({LeagueRank::I, {LeagueStanding{}}});
    league.challengerNextPromotionUpdateInMs = 86400000;
    // Given a value other than zero, so that its absence from the output cannot be explained by an
    // empty value being skipped.
    league.sizeLimit = 300;

    const BindingProperty written = Written(league);
    EXPECT_THAT(Keys(written),
                testing::UnorderedElementsAre("queueType", "leagueTier", "requesterLeagueRank", "leagueName", "name",
                                              "leagues", "challengerNextPromotionUpdateInMs"));
    EXPECT_EQ(*written.Find("queueType").GetString(), "SOLO5V5");
    EXPECT_EQ(*written.Find("leagueTier").GetString(), "CHALLENGER");
    EXPECT_EQ(*written.Find("requesterLeagueRank").GetString(), "NA");
    EXPECT_EQ(written.Find("challengerNextPromotionUpdateInMs").GetUInt64(), 86400000u);
    EXPECT_EQ(*written.Find("leagues").At(0).Find("leagueRank").GetString(), "I");

    // Nor does input fill it.
    const League read = Read<League>(R"({"leagueName":"X","sizeLimit":300})");
    // The name shows that the input really was read, so the zero below means that the unknown key
    // was passed over. Read has also checked that such a key is no error.
    EXPECT_EQ(read.leagueName, "X");
    EXPECT_EQ(read.sizeLimit, 0u);
}

TEST_F(RegisterApiTypesTest, StandingShowsFifteenKeysAndNeverItsSeriesCounts)
{
    LeagueStanding standing;
    standing.id = "21";
    standing.name = "Ana";
    standing.position = 3;
    standing.positionDelta = -2;
    standing.emblems = {LeagueEmblem::HOTSTREAK, LeagueEmblem::VETERAN};
    standing.miniseriesResults = {Miniseries::W, Miniseries::L, Miniseries::N};
    // Both counts differ from their defaults, so that a registration added by mistake would show
    // in the output.
    standing.seriesWins = 4;
    standing.seriesLosses = 5;
    standing.points = 75;

    std::string text;
    const BindingProperty written = Written(standing, &text);
    const std::vector<std::string> keys = Keys(written);
    EXPECT_EQ(keys.size(), 15u);
    EXPECT_THAT(keys, testing::Not(testing::Contains("seriesWins")));
    EXPECT_THAT(keys, testing::Not(testing::Contains("seriesLosses")));
    // Lists keep the order of the vector: HOTSTREAK has the number 1 and VETERAN 0, yet HOTSTREAK
    // stays first.
    EXPECT_THAT(text, testing::HasSubstr(R"("emblems":["HOTSTREAK","VETERAN"])"));
    EXPECT_THAT(text, testing::HasSubstr(R"("miniseriesResults":["W","L","N"])"));
    // Positions can fall, so the delta has to be written as a signed number.
    EXPECT_EQ(written.Find("positionDelta").GetInt64(), -2);
    EXPECT_EQ(written.Find("points").GetInt64(), 75);

    const LeagueStanding read = Read<LeagueStanding>(R"({"wins":9,"seriesWins":4,"seriesLosses":5})");
    // A registered member in the same input proves that reading worked; the two counts beside it
    // stay at zero.
    EXPECT_EQ(read.wins, 9u);
    EXPECT_EQ(read.seriesWins, 0u);
    EXPECT_EQ(read.seriesLosses, 0u);
}

TEST_F(RegisterApiTypesTest, NotificationNeverShowsOrTakesItsMessageId)
{
    LeagueNotificationResource notification;
    notification.id = 4;
    notification.msgId = "server-17";
    notification.type = "LEAGUE_PROMOTED";
    notification.severity = Severity::ALERT;
    notification.data.timeLastDecayMessageShown = 1234;

    std::string text;
    const BindingProperty written = Written(notification, &text);
    EXPECT_THAT(Keys(written), testing::UnorderedElementsAre("id", "type", "titleType", "severity", "data", "priority",
                                                             "acknowledgedByPlayer"));
    // Searches the whole text and not just the top-level keys, so the message id cannot slip out
    // nested in "data" or under another name.
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("server-17")));
    EXPECT_EQ(*written.Find("severity").GetString(), "ALERT");
    // The twice-registered member is one key of the thirty.
    const BindingProperty& data = written.Find("data");
    EXPECT_EQ(data.Size(), 30u);
    EXPECT_EQ(data.Find("timeLastDecayMessageShown").GetUInt64(), 1234u);

    const LeagueNotificationResource read =
        Read<LeagueNotificationResource>(R"({"id":5,"msgId":"server-18","data":{"timeLastDecayMessageShown":77}})");
    // The id is taken while the message id in the same input is ignored, so JSON input cannot turn
    // a notification into one that belongs to a server message. The nested member registered twice
    // still reads correctly.
    EXPECT_EQ(read.id, 5u);
    EXPECT_EQ(read.msgId, "");
    EXPECT_EQ(read.data.timeLastDecayMessageShown, 77u);
}

TEST_F(RegisterApiTypesTest, EnumValueWithoutEnumeratorIsWrittenAsItsNumber)
{
    League league;
    // The registered tiers run from 0 to 7, so 9 has no name. The writer falls back to the number
    // instead of failing or dropping the key.
    league.leagueTier = static_cast<LeagueTier>(9);
    league.queueType = LeagueQueueType::FLEXSR;

    std::string text;
    Written(league, &text);
    // The number stands without quotes, while the valid enum value beside it is still written by
    // name.
    EXPECT_THAT(text, testing::HasSubstr(R"("leagueTier":9)"));
    EXPECT_THAT(text, testing::HasSubstr(R"("queueType":"FLEXSR")"));
}

// Reading the observed payloads.

TEST_F(RegisterApiTypesTest, QualificationWarningKeyIsMatchedExactly)
{
    EXPECT_TRUE(Read<SeasonRewardConfig>(R"({"QualificationWarningEnabled":true})").QualificationWarningEnabled);
    // Keys that differ only in case count as unknown: reading succeeds and the member keeps its
    // default of false.
    for (const char* json : {R"({"qualificationWarningEnabled":true})", R"({"QUALIFICATIONWARNINGENABLED":true})"}) {
        EXPECT_FALSE(Read<SeasonRewardConfig>(json).QualificationWarningEnabled) << json;
    }
}

TEST_F(RegisterApiTypesTest, ReadsTheLoginAndGameflowPayloads)
{
    const LoginSession session = Read<LoginSession>(R"({"state":"SUCCEEDED","summonerId":100,"accountId":200})");
    EXPECT_EQ(session.state, LoginSessionStates::SUCCEEDED);
    EXPECT_EQ(session.summonerId, 100u);
    EXPECT_EQ(session.accountId, 200u);

    const LoginDataPacket packet = Read<LoginDataPacket>(
        R"({"simpleMessages":[{"accountId":200,"msgId":"m1","type":"LEAGUE_DEMOTED","params":["a","b"]}]})");
    ASSERT_EQ(packet.simpleMessages.size(), 1u);
    EXPECT_EQ(packet.simpleMessages[0].accountId, 200u);
    EXPECT_EQ(packet.simpleMessages[0].msgId, "m1");
    EXPECT_EQ(packet.simpleMessages[0].type, "LEAGUE_DEMOTED");
    EXPECT_THAT(packet.simpleMessages[0].params, ElementsAre("a", "b"));

    const GameflowSession gameflow =
        Read<GameflowSession>(R"({"phase":"ChampSelect","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");
    EXPECT_EQ(gameflow.phase, GameflowPhase::ChampSelect);
    // GetString returns a pointer that is null when the value is not a string, so it is checked
    // before the next line dereferences it.
    ASSERT_NE(gameflow.gameData.queue.type.GetString(), nullptr);
    EXPECT_EQ(*gameflow.gameData.queue.type.GetString(), "RANKED_SOLO_5x5");
}

TEST_F(RegisterApiTypesTest, TiersAndTeamsRoundTrip)
{
    ParticipantTiers tiers;
    tiers.summonerId = 21;
    // The second tier has division 0, so the list holds both a set and a zero division. The order
    // of the two entries must survive the round trip.
    tiers.achievedTiers = {{LeagueQueueType::FLEXTT, LeagueTier::GOLD, 2},
                           {LeagueQueueType::SOLO5V5, LeagueTier::MASTER, 0}};
    std::string text;
    Written(tiers, &text);
    // Enums travel as names in the text, so this also shows that the names written are accepted
    // when read back.
    const ParticipantTiers tiersBack = Read<ParticipantTiers>(text);
    EXPECT_EQ(tiersBack.summonerId, 21u);
    ASSERT_EQ(tiersBack.achievedTiers.size(), 2u);
    EXPECT_EQ(tiersBack.achievedTiers[0].queueType, LeagueQueueType::FLEXTT);
    EXPECT_EQ(tiersBack.achievedTiers[0].tier, LeagueTier::GOLD);
    EXPECT_EQ(tiersBack.achievedTiers[0].division, 2u);
    EXPECT_EQ(tiersBack.achievedTiers[1].tier, LeagueTier::MASTER);

    LeagueTeam team{"TEAM-1f", "Owls", {{7, "Ana", 12, 62.5f}}};
    // Overwrites the text of the tiers, so the next read sees only the team.
    Written(team, &text);
    const LeagueTeam teamBack = Read<LeagueTeam>(text);
    EXPECT_EQ(teamBack.id, "TEAM-1f");
    ASSERT_EQ(teamBack.members.size(), 1u);
    EXPECT_EQ(teamBack.members[0].id, 7u);
    EXPECT_EQ(teamBack.members[0].totalGamePlayed, 12u);
    EXPECT_FLOAT_EQ(teamBack.members[0].winRate, 62.5f);

    // Negative numbers check that the id and the game count are signed here, unlike the
    // totalGamePlayed of a team member, which is compared as unsigned above.
    const LeagueChampAndStat stat =
        Read<LeagueChampAndStat>(R"({"championId":-1,"totalGamePlayed":-3,"winRate":40.25})");
    EXPECT_EQ(stat.championId, -1);
    EXPECT_EQ(stat.totalGamePlayed, -3);
    EXPECT_FLOAT_EQ(stat.winRate, 40.25f);
}

}  // namespace
}  // namespace Vorn::Client::Leagues

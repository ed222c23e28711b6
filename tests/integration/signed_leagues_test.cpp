// The signed league positions of the real plugin in the simulated host: the cache and its
// resource, the revalidation job on the host's virtual clock, the draft hand-over at champion
// select, and what a sign-out leaves behind. Tokens are minted here, expiring relative to now.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/game_server.h"
#include "host/host_value_json.h"
#include "host/login_gateway.h"
#include "plugin_fixture.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr uint32_t kGet = 2;
// The numbers the host records as the level of a log line.
constexpr int32_t kOkay = 0;
constexpr int32_t kWarn = 1;
constexpr int32_t kError = 2;

constexpr char kSession[] = "/yev-login/v1/session";
constexpr char kDataPacket[] = "/yev-login/v1/login-data-packet";
constexpr char kSeasonReward[] = "/yev-platform-config/v1/namespaces/SeasonReward";
constexpr char kServiceEnabled[] = "/yev-platform-config/v1/namespaces/ClientSystemStates/leagueServiceEnabled";
// Signed leagues need this switch as well as kServiceEnabled; with either one off, a load ends
// with kUnavailable.
constexpr char kJwtEnabled[] = "/yev-platform-config/v1/namespaces/LeagueConfig/JWTEnabled";
constexpr char kGameflow[] = "/yev-gameflow/v1/session";
constexpr char kSignedLeagues[] = "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues";
// The event is named after the shorter path /yev-leagues/v2/summoner-leagues, so the "uri" member
// has to tell which resource below it changed.
constexpr char kSignedLeaguesEvent[] = "OnJsonApiEvent_yev-leagues_v2_summoner-leagues";
// Service and method joined by a dot, the form that both ScriptServiceProxy and CallsOf take.
constexpr char kLoadMethod[] = "leagues.getMySignedLeaguePositions";
constexpr char kDraftMethod[] = "rosterforge-draft.setJwtAsGameCustomizationV1";
// The name under which the plugin schedules the reload; RevalidationJobs and the checks of JobRuns
// find the job by it.
constexpr char kJobName[] = "tav-be-yev-leagues:revalidate-jwt";
// Expected word for word both as a warning in the log and as the error of the request.
constexpr char kUnavailable[] = "LoadSignedSummonerLeaguesData called while League service is not available.";
constexpr char kNoExpiration[] = "UpdateSignedSummonerLeaguesData: JWT did not contain an expiration date.";

// The delays are computed by the plugin from the real clock a moment after the token was minted.
constexpr double kToleranceSeconds = 5.0;

// Encodes with the URL alphabet, where '-' and '_' replace '+' and '/', and without '=' padding,
// as the parts of a JWT are. Three bytes give four characters, a rest of one byte gives two and a
// rest of two gives three: "{}" becomes "e30".
std::string Base64Url(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t index = 0;
    // Written as index + 2 < size because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; index + 2 < bytes.size(); index += 3) {
        // The cast to uint8_t comes first: where char is signed, a byte above 0x7F would otherwise
        // spread its sign over the whole group.
        const uint32_t group = (uint32_t(uint8_t(bytes[index])) << 16) | (uint32_t(uint8_t(bytes[index + 1])) << 8) |
                               uint32_t(uint8_t(bytes[index + 2]));
        // Shifts of 18, 12, 6 and 0 take the four groups of six bits from the top down.
        for (int shift = 18; shift >= 0; shift -= 6) {
            out.push_back(kAlphabet[(group >> shift) & 0x3F]);
        }
    }
    const size_t left = bytes.size() - index;
    if (left > 0) {
        // The missing bytes stay zero, so the last character is filled up with zero bits.
        uint32_t group = uint32_t(uint8_t(bytes[index])) << 16;
        if (left == 2) {
            group |= uint32_t(uint8_t(bytes[index + 1])) << 8;
        }
        out.push_back(kAlphabet[(group >> 18) & 0x3F]);
        out.push_back(kAlphabet[(group >> 12) & 0x3F]);
        // One byte has 8 bits and fits into two characters; two bytes have 16 and need this third
        // one.
        if (left == 2) {
            out.push_back(kAlphabet[(group >> 6) & 0x3F]);
        }
    }
    return out;
}

// The header is encoded as it is given, so a test can pass one without an expiry or with a strange
// one. The third part is a fixed word and no real signature: these tests are about reading the
// expiry, which the plugin takes from the header.
std::string MintJwt(std::string_view header, std::string_view payload = R"({"sub":"21"})")
{
    return Base64Url(header) + "." + Base64Url(payload) + "." + Base64Url("signature");
}

// The real clock, not the host's virtual one, since the plugin compares expiries with real time.
// Advancing the host does not change it.
int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Puts the expiry into the header. A negative number gives a token that has already expired, and
// tokens minted together with different lifetimes have different texts, by which a test can tell
// them apart.
std::string TokenExpiringIn(int64_t seconds)
{
    return MintJwt(R"({"alg":"RS256","exp":)" + std::to_string(NowSeconds() + seconds) + "}");
}

// The parts are joined without escaping, so neither the queue nor the token may contain quotes or
// backslashes. Minted tokens are made of letters, digits, '-', '_' and dots.
std::string Position(std::string_view queue, const std::string& jwt)
{
    return R"({"playerOrTeamId":"21","playerOrTeamName":"Ahri Main","queueType":")" + std::string(queue) +
           R"(","tier":"GOLD","rank":"II","leaguePoints":40,"wins":10,"losses":8,"jwt":")" + jwt + R"("})";
}

// Wraps the positions in the object the server answers with. No positions give
// {"summonerLeagues":[]}, which is also what the published resource then holds.
std::string Positions(const std::vector<std::string>& positions)
{
    std::string text = R"({"summonerLeagues":[)";
    for (size_t index = 0; index < positions.size(); ++index) {
        text += (index > 0 ? "," : "") + positions[index];
    }
    return text + "]}";
}

// A successful answer with this payload. A test may still set its delivery or its delay before
// scripting it.
TavHost::ServiceProxyScript Answer(std::string payload)
{
    TavHost::ServiceProxyScript script;
    script.payloadText = std::move(payload);
    return script;
}

// An answer that carries an error text instead of positions; the plugin must not fill the cache
// from it.
TavHost::ServiceProxyScript Failing(std::string error)
{
    TavHost::ServiceProxyScript script;
    script.error = std::move(error);
    return script;
}

// One publication of the signed-leagues resource.
struct Publication {
    // Kept as JSON text with its quotation marks, so the tests compare with "\"Create\"" and the
    // like.
    std::string eventType;
    // The resource as JSON text, or empty if the event has no data member.
    std::string data;
};

// Holds the simulated server and ways to read back what the plugin did: calls to the server,
// scheduled jobs, publications and log lines. A test scripts the server first, then starts the
// plugin and drives it through resources and requests.
class SignedLeaguesTest : public PluginFixture {
protected:
    // Signed in, with the league service and signed leagues switched on.
    void SwitchOnAndStart()
    {
        // All three are seeded before the plugin starts. A test that needs further resources from
        // the beginning seeds them before calling this.
        host_.SeedResource(kSession, Json(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
        host_.SeedResource(kServiceEnabled, Json("true"));
        host_.SeedResource(kJwtEnabled, Json("true"));
        LoadAndStart();
    }

    // Changes a resource and lets the plugin finish reacting, so a test can check the outcome
    // right after the call. A test that needs the change still pending has to use SetResource
    // directly.
    void Set(const char* path, std::string_view json)
    {
        host_.SetResource(path, Json(json));
        ASSERT_TRUE(host_.RunUntilIdle());
    }

    // Requests the resource and then runs the host until it is idle, which also runs jobs
    // scheduled without a delay. The check is not fatal because fatal assertions need a function
    // returning void.
    TavHost::HostResponse GetSignedLeagues()
    {
        TavHost::HostResponse response = session_->CallEndpoint(kGet, kSignedLeagues);
        EXPECT_TRUE(host_.RunUntilIdle());
        return response;
    }

    // Counts the requests that reached the gateway, whether the answer was a success or a failure.
    // The key has the form "service.method".
    size_t CallsOf(std::string_view key) const
    {
        size_t count = 0;
        for (const TavHost::ServiceProxyCall& call : gateway_.ServiceProxyCalls()) {
            count += call.service + "." + call.method == key ? 1 : 0;
        }
        return count;
    }

    // The records stay in the list after their job has run, so the size tells how often the plugin
    // scheduled, and PendingJobCount tells what is still waiting. Fetch the pointers again after
    // the host has run.
    std::vector<const TavHost::ScheduleRecord*> RevalidationJobs() const
    {
        std::vector<const TavHost::ScheduleRecord*> jobs;
        for (const TavHost::ScheduleRecord& record : host_.ScheduledJobs()) {
            if (record.name == kJobName) {
                jobs.push_back(&record);
            }
        }
        return jobs;
    }

    // Collects the events of the signed-leagues resource in the order they were sent. Comparing
    // the size with what is expected also shows that nothing was published in between.
    std::vector<Publication> Publications() const
    {
        std::vector<Publication> publications;
        for (const TavHost::SentEvent& event : host_.SentEvents()) {
            if (event.name != kSignedLeaguesEvent) {
                continue;
            }
            const Vorn::NativeValue* uri = TavHost::NativeMember(event.value.Native(), "uri");
            const Vorn::NativeValue* type = TavHost::NativeMember(event.value.Native(), "eventType");
            const Vorn::NativeValue* data = TavHost::NativeMember(event.value.Native(), "data");
            // An event for another resource under the same name is reported as a failure instead
            // of being skipped.
            EXPECT_TRUE(uri != nullptr && TavHost::NativeToJson(*uri) == std::string("\"") + kSignedLeagues + "\"");
            // A missing member becomes an empty text, which matches none of the expected values.
            publications.push_back({type != nullptr ? TavHost::NativeToJson(*type) : "",
                                    data != nullptr ? TavHost::NativeToJson(*data) : ""});
        }
        return publications;
    }

    std::vector<std::string> LogTexts(int32_t level) const
    {
        std::vector<std::string> texts;
        for (const TavHost::LogLine& line : host_.LogLines()) {
            if (line.level == level) {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

    // Compares whole lines, so a line with anything added to the expected text does not count.
    size_t LogCount(int32_t level, std::string_view text) const
    {
        size_t count = 0;
        for (const std::string& line : LogTexts(level)) {
            count += line == text ? 1 : 0;
        }
        return count;
    }

    // Joins the lines of every level, for checks that a token appears nowhere in the log.
    std::string AllLogText() const
    {
        std::string all;
        for (const TavHost::LogLine& line : host_.LogLines()) {
            all += line.text + "\n";
        }
        return all;
    }

    // Stands before gateway_, which keeps working with it and is destroyed first.
    TavHost::GameServer server_;
    TavHost::LoginGateway gateway_{host_, server_};
};

// --- The cache and its resource

TEST_F(SignedLeaguesTest, FirstRequestLoadsFromTheServerAndLaterOnesAnswerTheCache)
{
    // An hour of life keeps the revalidation job far off, so the loads counted below come from the
    // requests alone.
    const std::string solo = TokenExpiringIn(3600);
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions({Position("RANKED_SOLO_5x5", solo)}))});
    SwitchOnAndStart();

    const TavHost::HostResponse first = GetSignedLeagues();
    // The error is streamed, and so dereferenced, just when the assertion fails.
    ASSERT_TRUE(first.Succeeded()) << *first.error;
    ASSERT_EQ(gateway_.ServiceProxyCalls().size(), 1u);
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].method, "getMySignedLeaguePositions");
    EXPECT_EQ(gateway_.ServiceProxyCalls()[0].payload, "");
    const std::string served = TavHost::NativeToJson(first.value.Native());
    EXPECT_THAT(served, HasSubstr("\"jwt\":\"" + solo + "\""));
    EXPECT_THAT(served, HasSubstr("\"queueType\":\"RANKED_SOLO_5x5\""));
    EXPECT_THAT(served, HasSubstr("\"leaguePoints\":40"));

    const TavHost::HostResponse second = GetSignedLeagues();
    ASSERT_TRUE(second.Succeeded()) << *second.error;
    // Still one call: the second request was answered from the cache, with the same text as the
    // first.
    EXPECT_EQ(CallsOf(kLoadMethod), 1u);
    EXPECT_EQ(TavHost::NativeToJson(second.value.Native()), served);

    // The load published the cache once, as a Create, carrying what the endpoint serves.
    const std::vector<Publication> published = Publications();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].eventType, "\"Create\"");
    EXPECT_EQ(published[0].data, served);
}

// Loads twice, first with a position and then with none. The second load must still publish, and
// it leaves the cache empty.
TEST_F(SignedLeaguesTest, LaterLoadsPublishUpdatesAlsoWhenTheServerAnswersNoPositions)
{
    // The header has no expiry, so no revalidation job is scheduled that could add a load of its
    // own.
    server_.ScriptServiceProxy(
        kLoadMethod, {Answer(Positions({Position("RANKED_SOLO_5x5", MintJwt(R"({"alg":"none"})"))})),
                      Answer(Positions({}))});
    // Each test here that refreshes through the data packet seeds this resource before the start.
    host_.SeedResource(kSeasonReward, Json("{}"));
    SwitchOnAndStart();

    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    // A login data packet refreshes the notifications, which loads the signed positions again.
    Set(kDataPacket, R"({"simpleMessages":[]})");
    ASSERT_EQ(CallsOf(kLoadMethod), 2u);

    const std::vector<Publication> published = Publications();
    ASSERT_EQ(published.size(), 2u);
    // The first filling is a Create; a later load of the filled cache is an Update, even if it
    // brings no positions.
    EXPECT_EQ(published[0].eventType, "\"Create\"");
    EXPECT_EQ(published[1].eventType, "\"Update\"");
    EXPECT_EQ(published[1].data, R"({"summonerLeagues":[]})");

    // The cache is empty again, so the next request asks the server.
    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    // The last scripted answer serves further calls too, so the third load again gets an empty
    // list.
    EXPECT_EQ(CallsOf(kLoadMethod), 3u);
}

// Signed leagues are off here because kJwtEnabled is absent, which is why the test seeds by hand
// instead of using SwitchOnAndStart.
TEST_F(SignedLeaguesTest, WithSignedLeaguesOffTheRequestFailsWithoutAskingTheServer)
{
    host_.SeedResource(kSession, Json(R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})"));
    host_.SeedResource(kServiceEnabled, Json("true"));
    LoadAndStart();

    const TavHost::HostResponse response = GetSignedLeagues();
    EXPECT_EQ(response.status, 500u);
    // The optional is compared as a whole: a missing error is unequal to the text and fails here
    // without being dereferenced.
    EXPECT_EQ(response.error, kUnavailable);
    EXPECT_TRUE(gateway_.ServiceProxyCalls().empty());
    EXPECT_EQ(LogCount(kWarn, kUnavailable), 1u);
    EXPECT_TRUE(Publications().empty());
}

// One load fills the cache, then the service is switched off and two refreshes follow. The first
// empties the cache with a Delete; the second finds it empty and publishes nothing.
TEST_F(SignedLeaguesTest, SwitchingOffEmptiesTheCacheAtTheNextLoadWithOneDelete)
{
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))}))});
    host_.SeedResource(kSeasonReward, Json("{}"));
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());

    // The switch alone leaves the cache; the load that follows (a refresh here) empties it.
    Set(kServiceEnabled, "false");
    // A request with a filled cache does not load and so does not notice the switch.
    EXPECT_TRUE(GetSignedLeagues().Succeeded());
    Set(kDataPacket, R"({"simpleMessages":[]})");
    Set(kDataPacket, R"({"simpleMessages":[]})");

    const std::vector<Publication> published = Publications();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].eventType, "\"Delete\"");
    // Each of the two refreshes warns, though just the first had something to delete.
    EXPECT_EQ(LogCount(kWarn, kUnavailable), 2u);
    EXPECT_EQ(CallsOf(kLoadMethod), 1u);
    // With the cache now empty this request has to load, and is refused.
    EXPECT_EQ(GetSignedLeagues().error, kUnavailable);
}

TEST_F(SignedLeaguesTest, AServerFailureIsLoggedAndAnsweredWithItsTextUnformatted)
{
    // A '%' in the server's text stays as it is.
    server_.ScriptServiceProxy(kLoadMethod, {Failing("LEAGUES_DOWN at 100% %1")});
    SwitchOnAndStart();

    const TavHost::HostResponse response = GetSignedLeagues();
    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(response.error, "LEAGUES_DOWN at 100% %1");
    EXPECT_EQ(LogCount(kError, "Failed to get my leagues: LEAGUES_DOWN at 100% %1"), 1u);
    EXPECT_TRUE(Publications().empty());
    // A failed load brings no expiry, so there is nothing to schedule a reload for.
    EXPECT_TRUE(RevalidationJobs().empty());
}

// A load that fails after one that succeeded keeps the cached positions: they are still answered
// without asking the server, and champion select still hands their token over.
TEST_F(SignedLeaguesTest, AFailedLoadLeavesTheCacheAsItWas)
{
    const std::string solo = TokenExpiringIn(3600);
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", solo)})), Failing("LEAGUES_DOWN")});
    server_.ScriptServiceProxy(kDraftMethod, {Answer("{}")});
    SwitchOnAndStart();
    const TavHost::HostResponse first = GetSignedLeagues();
    ASSERT_TRUE(first.Succeeded());
    const std::string cached = TavHost::NativeToJson(first.value.Native());
    ASSERT_THAT(cached, HasSubstr(solo));

    // The first SeasonReward event refreshes, and with signed leagues on that loads them again.
    Set(kSeasonReward, "{}");
    ASSERT_EQ(CallsOf(kLoadMethod), 2u);
    EXPECT_EQ(LogCount(kError, "Failed to get my leagues: LEAGUES_DOWN"), 1u);

    const TavHost::HostResponse after = GetSignedLeagues();
    ASSERT_TRUE(after.Succeeded()) << after.error.value_or("");
    EXPECT_EQ(TavHost::NativeToJson(after.value.Native()), cached);
    EXPECT_EQ(CallsOf(kLoadMethod), 2u);
    ASSERT_EQ(Publications().size(), 1u);
    EXPECT_EQ(Publications()[0].eventType, "\"Create\"");

    Set(kGameflow, R"({"phase":"ChampSelect","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");
    ASSERT_EQ(CallsOf(kDraftMethod), 1u);
    EXPECT_EQ(gateway_.ServiceProxyCalls().back().payload, R"({"prefix":"leagues","signedJWT":")" + solo + R"("})");
}

// Two failures in a row, each with the same token in the server's text. Both the answers and the
// log must be free of it.
TEST_F(SignedLeaguesTest, NoTokenReachesALogLineOrAnErrorAnswerInClear)
{
    const std::string token = TokenExpiringIn(3600);
    // An answer that does not read as positions, quoting a token, and a failure text quoting one.
    server_.ScriptServiceProxy(kLoadMethod, {Answer(R"({"summonerLeagues":"oops","jwt":")" + token + R"("})"),
                                             Failing("token " + token + " was refused")});
    SwitchOnAndStart();

    // The positions are a string instead of a list, so the conversion fails, and its report must
    // not quote the token from the payload.
    const TavHost::HostResponse unreadable = GetSignedLeagues();
    EXPECT_EQ(unreadable.status, 500u);
    ASSERT_TRUE(unreadable.error.has_value());
    EXPECT_THAT(*unreadable.error, Not(HasSubstr(token)));
    // The failed load left the cache empty, so this request asks the server again and gets the
    // second script.
    const TavHost::HostResponse refused = GetSignedLeagues();
    // The token alone is replaced; the words around it stay readable.
    EXPECT_EQ(refused.error, "token <redacted> was refused");

    EXPECT_EQ(LogCount(kError, "Failed to get my leagues: token <redacted> was refused"), 1u);
    EXPECT_THAT(AllLogText(), Not(HasSubstr(token)));
}

// --- Revalidation

TEST_F(SignedLeaguesTest, TheEarliestHeaderExpiryLessAMinuteSchedulesOneJob)
{
    // "exp" in the payload counts for nothing; the earliest of the header expiries wins.
    const std::vector<std::string> positions = {
        Position("RANKED_SOLO_5x5", TokenExpiringIn(7200)),
        Position("RANKED_FLEX_SR", TokenExpiringIn(3600)),
        Position("RANKED_FLEX_TT",
                 MintJwt(R"({"alg":"RS256"})", R"({"exp":)" + std::to_string(NowSeconds() + 120) + "}")),
    };
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions(positions))});
    SwitchOnAndStart();

    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    const std::vector<const TavHost::ScheduleRecord*> jobs = RevalidationJobs();
    ASSERT_EQ(jobs.size(), 1u);
    // Had the payload counted, the third token would have given 120 - 60 = 60 seconds.
    EXPECT_NEAR(jobs[0]->delaySeconds, 3600 - 60, kToleranceSeconds);
    // The third position counts as having no expiry: it is logged and does not keep the others
    // from being scheduled.
    EXPECT_EQ(LogCount(kError, kNoExpiration), 1u);
}

TEST_F(SignedLeaguesTest, TheJobReloadsWhenItComesDueAndSchedulesTheNext)
{
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))})),
                                Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(7200))}))});
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    ASSERT_EQ(RevalidationJobs().size(), 1u);
    // The delay is copied, since the list grows once the job has run.
    const double delay = RevalidationJobs()[0]->delaySeconds;

    // Not yet due.
    ASSERT_TRUE(host_.Advance(delay - 10));
    EXPECT_EQ(CallsOf(kLoadMethod), 1u);

    // The clock now stands ten seconds past the due time, ten seconds before it in the step above.
    ASSERT_TRUE(host_.Advance(20));
    EXPECT_THAT(host_.JobRuns(), Contains(kJobName));
    EXPECT_EQ(CallsOf(kLoadMethod), 2u);
    const std::vector<Publication> published = Publications();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].eventType, "\"Update\"");

    // The new token's expiry (the virtual clock does not move the real one).
    const std::vector<const TavHost::ScheduleRecord*> jobs = RevalidationJobs();
    ASSERT_EQ(jobs.size(), 2u);
    // The new job follows the second token: 7200 - 60 = 7140 seconds.
    EXPECT_NEAR(jobs[1]->delaySeconds, 7200 - 60, kToleranceSeconds);
}

// The second load brings a token for which a job after 600 - 60 = 540 seconds would be due. As one
// is already waiting, the plugin keeps that one and its 3540 seconds.
TEST_F(SignedLeaguesTest, ALoadWhileAJobIsOutstandingSchedulesNothingMore)
{
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))})),
                                Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(600))}))});
    host_.SeedResource(kSeasonReward, Json("{}"));
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());

    Set(kDataPacket, R"({"simpleMessages":[]})");
    EXPECT_EQ(CallsOf(kLoadMethod), 2u);
    // Two loads, one record: the waiting job was neither replaced nor joined by another.
    ASSERT_EQ(RevalidationJobs().size(), 1u);
    EXPECT_NEAR(RevalidationJobs()[0]->delaySeconds, 3600 - 60, kToleranceSeconds);
}

// Unreadable tokens are no reason to refuse the positions. The request succeeds, and each token is
// logged as having no expiry.
TEST_F(SignedLeaguesTest, TokensWithoutAReadableExpiryScheduleNoJob)
{
    // In turn: text that is no token, no text, a header whose JSON breaks off, and a readable
    // header without an expiry beside a payload that has one.
    const std::vector<std::string> positions = {
        Position("RANKED_SOLO_5x5", "not-a-token"),
        Position("RANKED_FLEX_SR", ""),
        Position("RANKED_FLEX_TT", Base64Url("{\"exp\":") + "." + Base64Url("{}") + ".c2ln"),
        Position("RANKED_SOLO_5x5", MintJwt(R"({"alg":"RS256"})", R"({"exp":1800000000})")),
    };
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions(positions))});
    SwitchOnAndStart();

    const TavHost::HostResponse response = GetSignedLeagues();
    ASSERT_TRUE(response.Succeeded()) << *response.error;
    EXPECT_EQ(LogCount(kError, kNoExpiration), positions.size());
    EXPECT_TRUE(RevalidationJobs().empty());
    // Nothing waits under another name either.
    EXPECT_EQ(host_.PendingJobCount(), 0u);
}

// A token's header, minted when the test runs: `expiresIn` seconds from now, or else `header`.
struct ImmediateCase {
    // Also becomes the last part of the test's name, so it must consist of letters, digits and
    // underscores.
    const char* name;
    // Kept as a distance and turned into a token in the test body, because the parameters are
    // created before the tests run. Ignored when header is set.
    int64_t expiresIn;
    // Null means that the token is minted from expiresIn.
    const char* header;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImmediateCase. It shows the name instead of the raw bytes.
void PrintTo(const ImmediateCase& test, std::ostream* out)
{
    *out << test.name;
}

// Adds the parameter to the fixture, so these tests use the same server, gateway and helpers.
class ImmediateRevalidationTest : public SignedLeaguesTest, public testing::WithParamInterface<ImmediateCase> {
};

// An expiry less than a minute away gives a delay below zero, 30 - 60 = -30 for example, which
// must be raised to zero. The job then runs as soon as the host does.
TEST_P(ImmediateRevalidationTest, AnExpiryThatIsNearPastOrNotANumberRevalidatesAtOnce)
{
    const ImmediateCase& test = GetParam();
    const std::string token = test.header != nullptr ? MintJwt(test.header) : TokenExpiringIn(test.expiresIn);
    // Only the first load is looked at: the job's own reload fails.
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", token)})), Failing("stop")});
    SwitchOnAndStart();

    // Calls the endpoint directly, since GetSignedLeagues would also run the job before its
    // schedule is looked at.
    ASSERT_TRUE(session_->CallEndpoint(kGet, kSignedLeagues).Succeeded());
    ASSERT_EQ(RevalidationJobs().size(), 1u);
    // Compared exactly: the delay is the lower limit and not a result of the clock.
    EXPECT_EQ(RevalidationJobs()[0]->delaySeconds, 0.0);
    ASSERT_TRUE(host_.RunUntilIdle());
    // Exactly one run. The failed reload schedules no further job.
    EXPECT_THAT(host_.JobRuns(), testing::ElementsAre(kJobName));
    EXPECT_EQ(CallsOf(kLoadMethod), 2u);
}

// The first two rows are minted relative to now. Text and true count as an expiry of zero, which
// lies in 1970 and so long past, unlike a missing one, which schedules nothing. The last row is a
// number far below the range of a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(Tokens, ImmediateRevalidationTest,
                         testing::Values(ImmediateCase{"ExpiresWithinTheMinute", 30, nullptr},
                                         ImmediateCase{"ExpiredAnHourAgo", -3600, nullptr},
                                         ImmediateCase{"TextReadsAsZero", 0, R"({"exp":"tomorrow"})"},
                                         ImmediateCase{"BoolReadsAsZero", 0, R"({"exp":true})"},
                                         ImmediateCase{"HugeNegative", 0, R"({"exp":-1e300})"}),
                         [](const testing::TestParamInfo<ImmediateCase>& info) { return info.param.name; });

// 1e300 seconds do not fit into a 64-bit integer. A careless conversion could turn the far expiry
// into a past one and reload at once, so the delay must come out as more than 100 years, about
// 3.15e9 seconds.
TEST_F(SignedLeaguesTest, AFarExpiryGivesAFarJobNotAnOverflow)
{
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", MintJwt(R"({"exp":1e300})"))}))});
    SwitchOnAndStart();

    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    ASSERT_EQ(RevalidationJobs().size(), 1u);
    // Held at the end of the clock's range: some centuries away.
    EXPECT_GT(RevalidationJobs()[0]->delaySeconds, 100.0 * 365 * 24 * 3600);
}

// The request's load schedules a job with no delay, whose reload again gets a token that is about
// to expire. From then on the wait is a minute, so the host can become idle.
TEST_F(SignedLeaguesTest, ShortLivedTokensFromTheJobsReloadWaitAMinuteInsteadOfLooping)
{
    // The server keeps handing out tokens that expire in half a minute.
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(30))}))});
    SwitchOnAndStart();

    // Any other caller's load revalidates at once...
    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    // One run and two loads: the request's own and the job's. The next job is waiting and does not
    // keep the host busy.
    EXPECT_EQ(host_.JobRuns().size(), 1u);
    EXPECT_EQ(CallsOf(kLoadMethod), 2u);
    // ...but the job's own reload waits a minute.
    std::vector<const TavHost::ScheduleRecord*> jobs = RevalidationJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]->delaySeconds, 0.0);
    // A narrow tolerance suffices because this delay is a fixed minute, not one computed from the
    // token.
    EXPECT_NEAR(jobs[1]->delaySeconds, 60.0, 0.5);

    // 59 seconds are not enough; with the 2 that follow, 61 have passed and the waiting job runs
    // once.
    ASSERT_TRUE(host_.Advance(59));
    EXPECT_EQ(CallsOf(kLoadMethod), 2u);
    ASSERT_TRUE(host_.Advance(2));
    EXPECT_EQ(CallsOf(kLoadMethod), 3u);
    // Fetched again, as the job's run has added a record.
    jobs = RevalidationJobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_NEAR(jobs[2]->delaySeconds, 60.0, 0.5);
}

TEST_F(SignedLeaguesTest, AHostThatRunsJobsAtOnceGetsOneReloadFromTheJobNotARecursion)
{
    // Tokens that are always about to expire: every load schedules the job with no delay, and
    // this host runs it inside the ScheduleJob, before the load that scheduled it returns.
    host_.MutableOptions().runJobsAtOnce = true;
    // Both kinds of delivery are tried because the job starts inside the load in one and after a
    // round of waiting in the other. The plugin and its counts carry over from the first pass to
    // the second.
    for (const TavHost::Delivery delivery : {TavHost::Delivery::Inline, TavHost::Delivery::AfterYields}) {
        SCOPED_TRACE(delivery == TavHost::Delivery::Inline ? "inline answers" : "answers after a round");
        // Minted within the loop so that its half minute starts with the pass.
        TavHost::ServiceProxyScript answer = Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(30))}));
        answer.delivery = delivery;
        server_.ScriptServiceProxy(kLoadMethod, {answer});
        // Just the first pass finds the session not yet started; starting it a second time is not
        // wanted.
        if (session_->GetStage() == TavHost::PluginSession::Stage::Created) {
            SwitchOnAndStart();
        }
        // Counts are compared as differences, since calls and runs add up over both passes.
        const size_t calls = CallsOf(kLoadMethod);
        const size_t runs = host_.JobRuns().size();
        // Signing out and in again empties the cache, so the request loads once more.
        Set(kSession, R"({"state":"LOGGING_OUT","summonerId":21,"accountId":2100})");
        // The sign-in has to follow the sign-out, or the request would find no signed-in player.
        Set(kSession, R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})");

        const TavHost::HostResponse response = GetSignedLeagues();
        EXPECT_TRUE(response.Succeeded()) << response.error.value_or("");
        // The request's load and the job's reload; the job that reload schedules is dropped.
        EXPECT_EQ(CallsOf(kLoadMethod) - calls, 2u);
        // Two runs but two loads in total: the first job reloads, and the one its reload schedules
        // returns without loading.
        EXPECT_EQ(host_.JobRuns().size() - runs, 2u);
        EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
    }
}

// The three scripts are a success, a failure met by the job, and a success for a later refresh.
// Scheduling stops with the failure and resumes with the next good load.
TEST_F(SignedLeaguesTest, AFailedReloadByTheJobSchedulesNothingUntilAnotherLoadSucceeds)
{
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))})),
                                Failing("LEAGUES_DOWN"),
                                Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))}))});
    host_.SeedResource(kSeasonReward, Json("{}"));
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());

    // Passes the due time at 3540 seconds, so the job runs and gets the failure.
    ASSERT_TRUE(host_.Advance(3600));
    EXPECT_EQ(CallsOf(kLoadMethod), 2u);
    EXPECT_EQ(RevalidationJobs().size(), 1u);
    // The failed reload leaves nothing waiting, so the plugin does not retry by itself.
    EXPECT_EQ(host_.PendingJobCount(), 0u);

    Set(kDataPacket, R"({"simpleMessages":[]})");
    // The job that ran must no longer count as outstanding, or this load would schedule nothing.
    ASSERT_EQ(RevalidationJobs().size(), 2u);
    EXPECT_NEAR(RevalidationJobs()[1]->delaySeconds, 3600 - 60, kToleranceSeconds);
}

// --- Champion select

TEST_F(SignedLeaguesTest, ChampionSelectHandsTheQueuesFirstTokenToTheDraftService)
{
    const std::string solo = TokenExpiringIn(3600);
    const std::string flex = TokenExpiringIn(3600);
    const std::string secondFlex = TokenExpiringIn(7200);
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions({Position("RANKED_SOLO_5x5", solo),
                                                               Position("RANKED_FLEX_SR", flex),
                                                               Position("RANKED_FLEX_SR", secondFlex)}))});
    // The draft service needs a script of its own; its answer is an empty object.
    server_.ScriptServiceProxy(kDraftMethod, {Answer("{}")});
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());

    Set(kGameflow, R"({"phase":"Lobby","gameData":{"queue":{"type":"RANKED_FLEX_SR"}}})");
    // Knowing the queue is not enough; the call waits for the phase to change.
    EXPECT_EQ(CallsOf(kDraftMethod), 0u);
    Set(kGameflow, R"({"phase":"ChampSelect","gameData":{"queue":{"type":"RANKED_FLEX_SR"}}})");

    ASSERT_EQ(CallsOf(kDraftMethod), 1u);
    const TavHost::ServiceProxyCall& call = gateway_.ServiceProxyCalls().back();
    // The whole payload is compared. It holds the first flex token and not secondFlex, whose
    // longer life makes it a different text.
    EXPECT_EQ(call.payload, R"({"prefix":"leagues","signedJWT":")" + flex + R"("})");
    EXPECT_EQ(LogCount(kOkay, "Successfully passed signed leagues game customization to RF"), 1u);
}

TEST_F(SignedLeaguesTest, TheTokenGoesToTheDraftServiceOncePerEntryIntoChampionSelect)
{
    const std::string solo = TokenExpiringIn(3600);
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions({Position("RANKED_SOLO_5x5", solo)}))});
    server_.ScriptServiceProxy(kDraftMethod, {Answer("{}"), Answer("{}"), Answer("{}")});
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());

    const struct {
        const char* phase;
        size_t draftCalls;  // after the phase
    } steps[] = {
        {"Lobby", 0},       {"ChampSelect", 1}, {"ChampSelect", 1}, {"ChampSelect", 1},
        {"InProgress", 1},  {"ChampSelect", 2}, {"Lobby", 2},       {"ChampSelect", 3},
    };
    for (const auto& step : steps) {
        Set(kGameflow, std::string(R"({"phase":")") + step.phase + R"(","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");
        EXPECT_EQ(CallsOf(kDraftMethod), step.draftCalls) << "after " << step.phase;
    }
}

// The cache is filled, but with a solo position, while the game is in the flex queue.
TEST_F(SignedLeaguesTest, ChampionSelectInAQueueWithoutAPositionCallsNothing)
{
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))}))});
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    // Counted before the phase changes, to show that the missing position is passed over without a
    // log line at any level.
    const size_t logLines = host_.LogLines().size();

    Set(kGameflow, R"({"phase":"Lobby","gameData":{"queue":{"type":"RANKED_FLEX_SR"}}})");
    Set(kGameflow, R"({"phase":"ChampSelect","gameData":{"queue":{"type":"RANKED_FLEX_SR"}}})");

    EXPECT_EQ(CallsOf(kDraftMethod), 0u);
    EXPECT_EQ(host_.LogLines().size(), logLines);
}

// The draft service refuses with an error that quotes the token. The plugin logs one fixed line
// and leaves the cached resource as it is.
TEST_F(SignedLeaguesTest, AFailedDraftCallIsLoggedAndNothingElse)
{
    const std::string solo = TokenExpiringIn(3600);
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions({Position("RANKED_SOLO_5x5", solo)}))});
    server_.ScriptServiceProxy(kDraftMethod, {Failing("DRAFT_CLOSED " + solo)});
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    // Counts events of every name, so a publication of any other resource would show as well.
    const size_t published = host_.SentEvents().size();

    Set(kGameflow, R"({"phase":"Lobby","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");
    Set(kGameflow, R"({"phase":"ChampSelect","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");

    EXPECT_EQ(CallsOf(kDraftMethod), 1u);
    // The line does not include the server's text, and LogCount would not accept it with the text
    // added.
    EXPECT_EQ(LogCount(kError, "Failed to pass signed leagues game customization to RF"), 1u);
    EXPECT_EQ(LogCount(kOkay, "Successfully passed signed leagues game customization to RF"), 0u);
    EXPECT_EQ(host_.SentEvents().size(), published);
    EXPECT_THAT(AllLogText(), Not(HasSubstr(solo)));
}

// --- Signing out

TEST_F(SignedLeaguesTest, SigningOutDropsTheTokensAndTheOutstandingJobDoesNothing)
{
    // The lifetimes differ so that the two tokens do, and so that the second job can be recognised
    // by its delay.
    const std::string first = TokenExpiringIn(3600);
    const std::string second = TokenExpiringIn(1800);
    server_.ScriptServiceProxy(kLoadMethod, {Answer(Positions({Position("RANKED_SOLO_5x5", first)})),
                                             Answer(Positions({Position("RANKED_SOLO_5x5", second)}))});
    server_.ScriptServiceProxy(kDraftMethod, {Answer("{}")});
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());
    ASSERT_EQ(RevalidationJobs().size(), 1u);

    Set(kSession, R"({"state":"LOGGING_OUT","summonerId":21,"accountId":2100})");
    std::vector<Publication> published = Publications();
    ASSERT_EQ(published.size(), 2u);
    // Signing out publishes the emptied cache at once, without waiting for a load as switching off
    // does.
    EXPECT_EQ(published[1].eventType, "\"Delete\"");

    // Nothing of the first player's is handed out any more.
    Set(kGameflow, R"({"phase":"Lobby","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");
    Set(kGameflow, R"({"phase":"ChampSelect","gameData":{"queue":{"type":"RANKED_SOLO_5x5"}}})");
    EXPECT_EQ(CallsOf(kDraftMethod), 0u);

    // The job scheduled before the sign-out runs and returns.
    ASSERT_TRUE(host_.Advance(3600));
    EXPECT_THAT(host_.JobRuns(), Contains(kJobName));
    // The second script is still unused, so it is there for the next player.
    EXPECT_EQ(CallsOf(kLoadMethod), 1u);
    EXPECT_EQ(Publications().size(), 2u);

    // The next player's load schedules a job of its own.
    Set(kSession, R"({"state":"SUCCEEDED","summonerId":22,"accountId":2200})");
    const TavHost::HostResponse again = GetSignedLeagues();
    ASSERT_TRUE(again.Succeeded()) << *again.error;
    EXPECT_THAT(TavHost::NativeToJson(again.value.Native()), HasSubstr(second));
    EXPECT_THAT(TavHost::NativeToJson(again.value.Native()), Not(HasSubstr(first)));
    // The old job has run and no longer counts as outstanding; a second record proves that the new
    // load was free to schedule, after 1800 - 60 = 1740 seconds.
    ASSERT_EQ(RevalidationJobs().size(), 2u);
    EXPECT_NEAR(RevalidationJobs()[1]->delaySeconds, 1800 - 60, kToleranceSeconds);
}

// Here the session vanishes without passing through LOGGING_OUT, and the tokens must be dropped
// all the same.
TEST_F(SignedLeaguesTest, DeletingTheSessionWhileSignedInDropsTheTokens)
{
    server_.ScriptServiceProxy(kLoadMethod,
                               {Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))}))});
    SwitchOnAndStart();
    ASSERT_TRUE(GetSignedLeagues().Succeeded());

    // Removing the resource has no helper like Set, so the host is run by hand on the next line.
    ASSERT_TRUE(host_.DeleteResource(kSession));
    ASSERT_TRUE(host_.RunUntilIdle());

    const std::vector<Publication> published = Publications();
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].eventType, "\"Delete\"");
    // A drop of an empty cache publishes nothing.
    Set(kSession, R"({"state":"SUCCEEDED","summonerId":21,"accountId":2100})");
    // Nothing was loaded since the last sign-in, so this sign-out finds the cache empty.
    Set(kSession, R"({"state":"LOGGING_OUT","summonerId":21,"accountId":2100})");
    EXPECT_EQ(Publications().size(), 2u);
}

// The load begins while the player is signed in and ends after the sign-out. Its positions belong
// to a player who is gone, so the plugin has to discard them and fail the request.
TEST_F(SignedLeaguesTest, AnAnswerArrivingAfterTheSignOutIsNotKept)
{
    TavHost::ServiceProxyScript slow = Answer(Positions({Position("RANKED_SOLO_5x5", TokenExpiringIn(3600))}));
    // Holds the answer back for a few rounds, in which the pending session change is delivered.
    slow.yields = 3;
    server_.ScriptServiceProxy(kLoadMethod, {slow});
    SwitchOnAndStart();

    // The sign-out reaches the plugin while the load waits for the server.
    host_.SetResource(kSession, Json(R"({"state":"LOGGING_OUT","summonerId":21,"accountId":2100})"));
    // The session change above was made without running the host, so it is still pending when this
    // request starts. With Set the plugin would have known of the sign-out before loading.
    const TavHost::HostResponse response = session_->CallEndpoint(kGet, kSignedLeagues);
    ASSERT_TRUE(host_.RunUntilIdle());

    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(response.error, "LoadSignedSummonerLeaguesData: the player signed out while the signed positions loaded.");
    // The server was asked, which shows that the request failed after its load and not before it.
    EXPECT_EQ(CallsOf(kLoadMethod), 1u);
    EXPECT_TRUE(Publications().empty());
    // The discarded token's expiry must not schedule a job either.
    EXPECT_TRUE(RevalidationJobs().empty());
}

}  // namespace

// The host calling a plugin's endpoints: the lookup in the registration record by method and
// template, the HostRequest it builds (url without the query, the query as named, typed
// arguments, the endpoint's context word), raw mode, reading the reply and releasing it once.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_plugin.h"
#include "host/host_value.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"

namespace TavHost {
namespace {

// These numbers go unchanged into the endpoint records and into HostRequest. kOther is told apart
// further by its method text: with PURGE it finds /cache, with BREW the host answers 405.
constexpr uint32_t kDelete = 1;
constexpr uint32_t kGet = 2;
constexpr uint32_t kPost = 6;
constexpr uint32_t kPut = 7;
constexpr uint32_t kOther = 8;

// What the request callback saw, copied during the call.
struct SeenRequest {
    int endpoint = -1;  // index of the context word among the fake's contexts
    // Taken on entry, before the callback writes anything to the reply.
    bool replyWasZero = false;
    uint32_t method = 0;
    std::string url;
    // The has flags keep a null pointer apart from an empty string, since Text turns both into the
    // same value.
    bool hasMethodText = false;
    std::string methodText;
    std::vector<std::string> arguments;  // "name=json", "#=json" for a positional one
    std::vector<uint32_t> argumentKinds;
    std::vector<std::string> headers;
    bool hasContentType = false;
    std::string contentType;
    bool hasBody = false;
    std::string body;
    uint32_t userWord = 0;
};

// How the fake fills the reply.
struct FakeAnswer {
    HostValue value;
    // Null means no error. An empty string still sets an error on the reply, and the host has to
    // treat it as one.
    const char* error = nullptr;
    uint32_t status = 0;
    // When false, the reply carries no release function and its value stays in the fake's map.
    bool release = true;
    // Chooses whether the release wipes the whole reply or clears only its error fields; the host
    // has to cope with both.
    bool releaseZeroes = true;
    uint32_t kindOverride = 0;  // writes this kind over the value's, to make it unreadable
    bool stream = false;
};

// The host reads these records through raw pointers, so the object must stay in place and outlive
// the session. The test fixture declares it ahead of the session, which means it is destroyed
// after it.
struct FakeEndpointPlugin {
    static constexpr int kEndpoints = 8;
    // Only the addresses matter; the values are not read. Each endpoint's context word is the
    // address of its own element, which FakeRequest turns back into an index.
    int contexts[kEndpoints] = {};
    Vorn::HttpFunctionInfo functions[kEndpoints];
    Vorn::ArgumentLocationEntry locations[2];
    Vorn::HostRegistrationRecord registration;
    Vorn::PluginCallbacks callbacks{};
    int object = 0;
    Vorn::HostApi* api = nullptr;

    std::vector<SeenRequest> seen;
    FakeAnswer answer;
    // Runs after the request has been recorded and before the reply is filled, so a test can call
    // back into the host in the middle of a request.
    std::function<void()> duringRequest;
    // Reply buffers the fake owns until its release function runs.
    std::map<Vorn::HostReply*, HostValue> values;
    int releases = 0;
    std::string streamData = "hello, streamed world";
    // Nothing rewinds this, so a test gets one full streamed body.
    size_t streamOffset = 0;
    bool streamFails = false;
    int streamDeletes = 0;
};
// The callbacks are plain functions that cannot see the test fixture, so they reach the current
// fake through this pointer. The fixture's constructor sets it and its destructor clears it.
FakeEndpointPlugin* g_plugin = nullptr;

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

void FakeRelease(Vorn::HostReply* reply)
{
    ++g_plugin->releases;
    // Destroys the storage behind the reply's value. Whatever the host wants from the reply it
    // must have copied before calling this.
    g_plugin->values.erase(reply);
    // Matches the new[] in FakeRequest, and has to come before the reply is cleared, because
    // clearing loses the pointer.
    if (reply->result.errorOwned != 0) delete[] reply->result.error.Get();
    if (g_plugin->answer.releaseZeroes) {
        std::memset(reply, 0, sizeof *reply);
    } else {
        // The release pointer is left in place here, so a host that released twice would show up
        // in the releases count. Clearing the error and its owned flag keeps such a second call
        // from freeing the text again.
        reply->result.error.Set(nullptr);
        reply->result.errorOwned = 0;
    }
}

// On entry size is the room in the buffer, on return the bytes written; more tells the host
// whether to call again. The 21 characters of streamData take six calls when the buffer holds at
// least 4: five of 4 bytes, then one of 1 byte with more set to false.
bool FakeStreamRead(void* context, char* buffer, uint32_t* size, bool* more)
{
    EXPECT_EQ(context, &g_plugin->streamData);
    // Fails before size and more are written, so the host cannot rely on them after a false
    // return.
    if (g_plugin->streamFails) return false;
    // Small chunks, so the host has to come back for more.
    const size_t left = g_plugin->streamData.size() - g_plugin->streamOffset;
    // The explicit size_t is needed because the list mixes a size_t, an int and a uint32_t, from
    // which no common type would be deduced.
    const size_t chunk = std::min<size_t>({left, 4, *size});
    std::memcpy(buffer, g_plugin->streamData.data() + g_plugin->streamOffset, chunk);
    g_plugin->streamOffset += chunk;
    *size = static_cast<uint32_t>(chunk);
    *more = g_plugin->streamOffset < g_plugin->streamData.size();
    return true;
}

// Frees nothing, since the context is a member of the fake; it only counts, so that tests can
// demand exactly one call.
void FakeStreamDelete(void* context)
{
    EXPECT_EQ(context, &g_plugin->streamData);
    ++g_plugin->streamDeletes;
}

// Works in three steps: it copies the request into a SeenRequest, runs the duringRequest hook,
// then fills the reply from the fake's answer. The reply is therefore still empty while the hook
// runs.
void FakeRequest(Vorn::HostReply* reply, const Vorn::HostRequest* request)
{
    FakeEndpointPlugin& fake = *g_plugin;
    SeenRequest seen;
    // If the host passes a word that belongs to no endpoint, the index stays at -1 and the tests'
    // comparison fails.
    for (int i = 0; i < FakeEndpointPlugin::kEndpoints; ++i) {
        if (request->context.Get() == &fake.contexts[i]) seen.endpoint = i;
    }
    const Vorn::HostReply zero{};
    seen.replyWasZero = std::memcmp(reply, &zero, sizeof zero) == 0;
    seen.method = request->method.Get();
    seen.url = Text(request->url.Get());
    seen.hasMethodText = request->methodText.Get() != nullptr;
    seen.methodText = Text(request->methodText.Get());
    const Vorn::HostArgument* arguments = request->arguments.Get();
    for (uint32_t i = 0; i < request->argumentCount.Get(); ++i) {
        const char* name = arguments[i].name.Get();
        // A null name marks a positional argument and is written as #. An unnamed 21 becomes
        // "#=21", while a 100 named id becomes "id=100".
        seen.arguments.push_back((name != nullptr ? std::string(name) : "#") + "=" + NativeToJson(arguments[i].value));
        seen.argumentKinds.push_back(arguments[i].value.kind.Get());
    }
    const Vorn::HostHeader* headers = request->headers.Get();
    for (uint32_t i = 0; i < request->headerCount.Get(); ++i) {
        seen.headers.push_back(Text(headers[i].name.Get()) + ": " + Text(headers[i].value.Get()));
    }
    seen.hasContentType = request->contentType.Get() != nullptr;
    seen.contentType = Text(request->contentType.Get());
    seen.hasBody = request->body.Get() != nullptr;
    // The length comes from bodySize and not from a terminator, so zero bytes inside the body are
    // kept.
    if (seen.hasBody) seen.body.assign(static_cast<const char*>(request->body.Get()), request->bodySize.Get());
    seen.userWord = request->userWord.Get();
    // Recorded before the hook runs, so with nested requests the outer one comes first in the
    // list. The local is moved from here and must not be used further down.
    fake.seen.push_back(std::move(seen));

    if (fake.duringRequest) fake.duringRequest();

    const FakeAnswer& answer = fake.answer;
    // Keyed by the reply's address, the one thing FakeRelease is given. The value is cloned so
    // that each reply has its own and the answer can serve later requests.
    HostValue& kept = fake.values[reply];
    kept = answer.value.Clone();
    reply->result.value = kept.Native();
    // Changes the kind in the reply only; the kept value retains its real kind and is destroyed
    // normally.
    if (answer.kindOverride != 0) reply->result.value.kind.Set(answer.kindOverride);
    // Tests for null and not for empty text, so "" becomes an owned buffer of one byte.
    if (answer.error != nullptr) {
        const size_t size = std::strlen(answer.error);
        char* error = new char[size + 1];
        std::memcpy(error, answer.error, size + 1);
        reply->result.error.Set(error);
        reply->result.errorOwned = 1;
    }
    reply->status.Set(answer.status);
    reply->headText.Set("");
    if (answer.stream) {
        reply->streamRead.Set(&FakeStreamRead);
        reply->streamDelete.Set(&FakeStreamDelete);
        reply->streamContext.Set(&fake.streamData);
        reply->streamSize.Set(fake.streamData.size());
    }
    // Without this pointer the host has nothing to call, and the entry in values stays until the
    // test removes it.
    if (answer.release) reply->release.Set(&FakeRelease);
}

// Keeps the host's function table for tests that call the host from inside a request, so it is
// available only after Start.
bool FakeStart(void*, Vorn::HostApi* api)
{
    g_plugin->api = api;
    return true;
}
void FakeShutdown(void*) {}
void FakeCounters(void*, Vorn::MemoryStatisticsRecord*) {}

// Hands out pointers into the current fake, so g_plugin must be set before the session loads.
void* FakeLoad(Vorn::PluginInitRecord* record)
{
    record->callbacks = &g_plugin->callbacks;
    record->plugin = &g_plugin->object;
    record->shortName = "yev-leagues";
    record->registration = &g_plugin->registration;
    return &g_plugin->object;
}

// The fake's endpoints: index, method, method text, template, name.
struct ListedEndpoint {
    uint32_t method;
    const char* methodText;
    const char* path;
    const char* name;
};
// The index ties everything together: row i describes functions[i], its context word is the
// address of contexts[i], and the tests name endpoints by i. The notification rows make an exact
// path, a capture and a literal compete. The row with method 0 is found by both DELETE and PUT.
const ListedEndpoint kListed[FakeEndpointPlugin::kEndpoints] = {
    {kGet, "", "/yev-leagues/v1/summoner-leagues/{summonerId}", "GetYevLeaguesV1SummonerLeaguesBySummonerId"},
    {kGet, "", "/yev-leagues/v2/tiers", "GetYevLeaguesV2Tiers"},
    {kPost, "", "/yev-leagues/v2/notifications/{id}/acknowledge", "PostYevLeaguesV2NotificationsByIdAcknowledge"},
    {kGet, "", "/yev-leagues/v2/notifications", "GetYevLeaguesV2Notifications"},
    {kGet, "", "/yev-leagues/v2/notifications/{id}", "GetYevLeaguesV2NotificationsById"},
    {kGet, "", "/yev-leagues/v2/notifications/summary", "GetYevLeaguesV2NotificationsSummary"},
    {0, "", "/any/{+rest}", "AnyByRest"},
    {kOther, "PURGE", "/cache", "Cache"},
};

class PluginHostEndpointsTest : public ::testing::Test {
protected:
    PluginHostEndpointsTest()
    {
        g_plugin = &fake;
        // The records are wiped first so that every field not set below reads as zero or null.
        std::memset(fake.functions, 0, sizeof fake.functions);
        std::memset(fake.locations, 0, sizeof fake.locations);
        std::memset(&fake.registration, 0, sizeof fake.registration);
        for (int i = 0; i < FakeEndpointPlugin::kEndpoints; ++i) {
            Vorn::HttpFunctionInfo& info = fake.functions[i];
            // The last record keeps its null link, which ends the chain at eight, the same number
            // that functionCount announces.
            if (i + 1 < FakeEndpointPlugin::kEndpoints) info.function.next.Set(&fake.functions[i + 1].function);
            info.function.name.Set(kListed[i].name);
            info.function.hostContext.Set(&fake.contexts[i]);
            info.requestCallback.Set(&FakeRequest);
            info.path.Set(kListed[i].path);
            info.method.Set(kListed[i].method);
            info.methodText.Set(kListed[i].methodText);
        }
        // The tiers endpoint's two query parameters.
        fake.functions[1].function.argumentCount.Set(2);
        // The two locations are chained and the second keeps its null link. The session lists them
        // as {1, 1}.
        fake.functions[1].argumentLocations.Set(&fake.locations[0]);
        fake.locations[0].next.Set(&fake.locations[1]);
        fake.locations[0].location.Set(1);
        fake.locations[1].location.Set(1);
        fake.registration.functions.Set(fake.functions);
        fake.registration.functionCount.Set(FakeEndpointPlugin::kEndpoints);
        fake.callbacks.Start = &FakeStart;
        fake.callbacks.Shutdown = &FakeShutdown;
        fake.callbacks.GetMemoryCounters = &FakeCounters;
        // The default answer, seen as {"ok":true} in JSON; tests that need another value replace
        // it before calling.
        fake.answer.value = HostValue::Structure({{"ok", HostValue::Bool(true)}});
    }
    // This body runs before the members are destroyed, so g_plugin is already null when the
    // session goes. A callback that could run at that point must not use it; FakeShutdown does
    // nothing.
    ~PluginHostEndpointsTest() override { g_plugin = nullptr; }

    // A failed ASSERT returns from this method only, not from the test that called it, so a test
    // may run on with a session that is not started.
    void LoadAndStart()
    {
        std::string error;
        ASSERT_TRUE(session.Load(CoreVersion{}, &error)) << error;
        ASSERT_TRUE(session.RegistrationError().empty()) << session.RegistrationError();
        // Starts as false, so the last check can pass only if Start has written true.
        bool answer = false;
        ASSERT_TRUE(session.Start(&answer));
        ASSERT_TRUE(answer);
    }

    // The order of these three matters. Members are destroyed in reverse, so the session goes
    // before the host it refers to, and both go before the fake whose records they were given.
    FakeEndpointPlugin fake;
    PluginHost host;
    PluginSession session{host, &FakeLoad, "tav-be-yev-leagues.so"};
};

TEST_F(PluginHostEndpointsTest, ReadsTheEndpointsOfTheRegistrationRecordAtLoad)
{
    LoadAndStart();
    ASSERT_EQ(session.Endpoints().size(), 8u);
    EXPECT_EQ(session.Endpoints()[1].name, "GetYevLeaguesV2Tiers");
    EXPECT_EQ(session.Endpoints()[1].argumentLocations, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(session.Endpoints()[7].methodText, "PURGE");
}

// One more endpoint is announced than the links reach. Loading and starting still succeed, but the
// whole list is dropped and not cut down to the eight that were read, so a path that would
// otherwise be served gets 404.
TEST_F(PluginHostEndpointsTest, RecordWhoseLinksDisagreeLeavesNoEndpoints)
{
    // Has to come before Load, which is when the record is read.
    fake.registration.functionCount.Set(9);
    std::string error;
    ASSERT_TRUE(session.Load(CoreVersion{}, &error)) << error;
    EXPECT_EQ(session.RegistrationError(), "endpoints: 9 announced, the links end after 8");
    EXPECT_TRUE(session.Endpoints().empty());
    bool answer = false;
    ASSERT_TRUE(session.Start(&answer));
    EXPECT_EQ(session.CallEndpoint(kGet, "/yev-leagues/v2/tiers").status, 404u);
    EXPECT_TRUE(fake.seen.empty());
}

// The host answers 404 when no template fits the path and 405 when one fits but takes another
// method: POST to summoner-leagues/100 is a 405, GET to summoner-leagues/1/2 a 404. The plugin's
// own answers show 200 because the fake leaves the status at 0 and sets no error.
TEST_F(PluginHostEndpointsTest, FindsTheEndpointByMethodAndTemplate)
{
    LoadAndStart();
    struct Case {
        uint32_t method;
        const char* methodText;
        const char* url;
        int endpoint;  // -1: the host answers itself
        uint32_t shownStatus;
    };
    const Case cases[] = {
        {kGet, "", "/yev-leagues/v1/summoner-leagues/100", 0, 200},
        {kGet, "", "/yev-leagues/v1/summoner-leagues/", 0, 200},  // the plugin judges the empty capture
        {kGet, "", "/yev-leagues/v1/summoner-leagues", -1, 404},
        {kGet, "", "/yev-leagues/v1/summoner-leagues/1/2", -1, 404},
        {kPost, "", "/yev-leagues/v1/summoner-leagues/100", -1, 405},
        {kGet, "", "/yev-leagues/v2/tiers?summonerIds=[1]", 1, 200},
        {kGet, "", "/yev-leagues/v2/tiers/", -1, 404},
        {kPost, "", "/yev-leagues/v2/notifications/7/acknowledge", 2, 200},
        {kGet, "", "/yev-leagues/v2/notifications", 3, 200},
        {kGet, "", "/yev-leagues/v2/notifications/12", 4, 200},
        {kGet, "", "/yev-leagues/v2/notifications/summary", 5, 200},  // the literal outranks {id}
        {kDelete, "", "/any/a/b/c", 6, 200},
        {kPut, "", "/any/x", 6, 200},
        {kPut, "", "/any", -1, 404},
        {kOther, "PURGE", "/cache", 7, 200},
        {kOther, "BREW", "/cache", -1, 405},
        {kGet, "", "/cache", -1, 405},
        {kGet, "", "/nowhere", -1, 404},
    };
    for (const Case& c : cases) {
        // Emptied each round, so the size checks below count the requests of this case alone.
        fake.seen.clear();
        EndpointCallOptions options;
        options.methodText = c.methodText;
        const HostResponse response = session.CallEndpoint(c.method, c.url, options);
        EXPECT_EQ(response.ShownStatus(), c.shownStatus) << c.url;
        if (c.endpoint < 0) {
            EXPECT_TRUE(fake.seen.empty()) << c.url;
            EXPECT_EQ(response.source, HostResponse::Source::Host) << c.url;
            EXPECT_FALSE(response.Succeeded()) << c.url;
            continue;
        }
        ASSERT_EQ(fake.seen.size(), 1u) << c.url;
        EXPECT_EQ(fake.seen[0].endpoint, c.endpoint) << c.url;
        EXPECT_TRUE(fake.seen[0].replyWasZero) << c.url;
        EXPECT_EQ(fake.seen[0].method, c.method) << c.url;
        EXPECT_EQ(response.source, HostResponse::Source::Plugin) << c.url;
        EXPECT_EQ(response.endpoint, kListed[c.endpoint].name) << c.url;
    }
    // A path or method without an endpoint is an ordinary answer and leaves nothing in the host's
    // error list.
    EXPECT_TRUE(host.Errors().empty()) << testing::PrintToString(host.Errors());
}

// Goes through the host and not the session. The query x=1 does not appear in the error text, and
// as no request reached the plugin there is no reply to release.
TEST_F(PluginHostEndpointsTest, HostAnswersAnUnknownEndpointItself)
{
    LoadAndStart();
    const HostResponse unknown = host.CallEndpoint(kGet, "/yev-leagues/v9/nothing?x=1");
    EXPECT_EQ(unknown.status, 404u);
    EXPECT_EQ(unknown.error, "No endpoint for GET /yev-leagues/v9/nothing");
    EXPECT_EQ(unknown.value.Kind(), Vorn::NativeKindEmpty);
    EXPECT_TRUE(unknown.endpoint.empty());

    const HostResponse wrongMethod = host.CallEndpoint(kPut, "/yev-leagues/v2/tiers");
    EXPECT_EQ(wrongMethod.status, 405u);
    EXPECT_EQ(wrongMethod.error, "No endpoint takes PUT /yev-leagues/v2/tiers");
    EXPECT_TRUE(fake.seen.empty());
    EXPECT_EQ(fake.releases, 0);
}

TEST_F(PluginHostEndpointsTest, BuildsTheRequestWithoutTheQueryAndWithTheContextWord)
{
    LoadAndStart();
    EndpointCallOptions options;
    options.headers = {{"accept", "application/json"}, {"x-trace", "1"}};
    options.contentType = "application/json";
    // The explicit length of 7 keeps the zero byte. Built from the bare literal, the string would
    // end after the 5 characters before it.
    options.body = std::string("{\"a\":\0}", 7);
    options.userWord = 77;
    const HostResponse response = session.CallEndpoint(
        kGet, "/yev-leagues/v2/tiers?summonerIds=%5B1%2C2%5D&queueTypes=[\"RANKED_FLEX_SR\"]", options);
    ASSERT_TRUE(response.Succeeded()) << *response.error;
    ASSERT_EQ(fake.seen.size(), 1u);
    const SeenRequest& seen = fake.seen[0];
    EXPECT_EQ(seen.endpoint, 1);
    EXPECT_EQ(seen.method, kGet);
    EXPECT_EQ(seen.url, "/yev-leagues/v2/tiers");
    // A method given only by number reaches the plugin with a null method text, not an empty one.
    EXPECT_FALSE(seen.hasMethodText);
    EXPECT_EQ(seen.arguments, (std::vector<std::string>{"summonerIds=[1,2]", "queueTypes=[\"RANKED_FLEX_SR\"]"}));
    EXPECT_EQ(seen.argumentKinds, (std::vector<uint32_t>{Vorn::NativeKindCollection, Vorn::NativeKindCollection}));
    EXPECT_EQ(seen.headers, (std::vector<std::string>{"accept: application/json", "x-trace: 1"}));
    EXPECT_EQ(seen.contentType, "application/json");
    EXPECT_EQ(seen.body, std::string("{\"a\":\0}", 7));
    EXPECT_EQ(seen.userWord, 77u);
}

// Options that are left out must arrive as null pointers and zero counts, so that a plugin can
// tell a missing body or content type from an empty one.
TEST_F(PluginHostEndpointsTest, RequestWithoutOptionsHasNoHeadersContentTypeOrBody)
{
    LoadAndStart();
    EndpointCallOptions options;
    options.methodText = "PURGE";
    session.CallEndpoint(kOther, "/cache", options);
    ASSERT_EQ(fake.seen.size(), 1u);
    EXPECT_TRUE(fake.seen[0].arguments.empty());
    EXPECT_TRUE(fake.seen[0].headers.empty());
    EXPECT_FALSE(fake.seen[0].hasContentType);
    EXPECT_FALSE(fake.seen[0].hasBody);
    EXPECT_EQ(fake.seen[0].userWord, 0u);
    EXPECT_TRUE(fake.seen[0].hasMethodText);
    EXPECT_EQ(fake.seen[0].methodText, "PURGE");
}

TEST_F(PluginHostEndpointsTest, QueryPairsBecomeDecodedNamedArgumentsTypedWhenJson)
{
    LoadAndStart();
    // Each value is percent-decoded, with + read as a space, and then tried as JSON; it stays a
    // string unless the whole text parses. So 01 and [1,2 remain strings, and so does 1%00junk,
    // which must not be cut to 1 at the zero byte. The empty pair in && gives no argument, and the
    // repeated id gives two, in order.
    const char* url =
        "/yev-leagues/v2/tiers?id=100&neg=-5&ratio=2.5&on=true&none=null&quoted=%22text%22"
        "&word=abc&spaced=a+b%20c&empty=&flag&zero=01&broken=[1,2&cut=1%00junk&obj=%7B%22a%22%3A1%7D"
        "&&id=7&a.b=%2F";
    session.CallEndpoint(kGet, url);
    ASSERT_EQ(fake.seen.size(), 1u);
    const std::vector<std::string> expected = {
        "id=100",
        "neg=-5",
        "ratio=2.5",
        "on=true",
        "none=null",
        "quoted=\"text\"",
        "word=\"abc\"",
        "spaced=\"a b c\"",
        "empty=\"\"",
        "flag=\"\"",
        "zero=\"01\"",
        "broken=\"[1,2\"",
        "cut=\"1\\u0000junk\"",
        "obj={\"a\":1}",
        "id=7",
        "a.b=\"/\"",
    };
    EXPECT_EQ(fake.seen[0].arguments, expected);
    // The kinds show what the JSON text cannot: 100 arrives as unsigned and -5 as signed, though
    // both print as plain numbers.
    const std::vector<uint32_t> kinds = {
        Vorn::NativeKindUnsigned,    Vorn::NativeKindSigned,      Vorn::NativeKindFloat,
        Vorn::NativeKindBool,        Vorn::NativeKindEmpty,       Vorn::NativeKindOwnedString,
        Vorn::NativeKindOwnedString, Vorn::NativeKindOwnedString, Vorn::NativeKindOwnedString,
        Vorn::NativeKindOwnedString, Vorn::NativeKindOwnedString, Vorn::NativeKindOwnedString,
        Vorn::NativeKindOwnedString, Vorn::NativeKindStructure,   Vorn::NativeKindUnsigned,
        Vorn::NativeKindOwnedString,
    };
    EXPECT_EQ(fake.seen[0].argumentKinds, kinds);
}

// Three sources are in play and only two give arguments: those in the options come first, then the
// query's extra=1. The 100 captured by the template is not passed as an argument; the plugin finds
// it in the url.
TEST_F(PluginHostEndpointsTest, GivenArgumentsComeBeforeTheQuerys)
{
    LoadAndStart();
    EndpointCallOptions options;
    // An argument without a name is positional, which FakeRequest shows as #.
    options.arguments.push_back(EndpointArgument{std::nullopt, HostValue::Unsigned(21)});
    options.arguments.push_back(EndpointArgument{"summonerId", HostValue::String("x")});
    session.CallEndpoint(kGet, "/yev-leagues/v1/summoner-leagues/100?extra=1", options);
    ASSERT_EQ(fake.seen.size(), 1u);
    EXPECT_EQ(fake.seen[0].url, "/yev-leagues/v1/summoner-leagues/100");
    EXPECT_EQ(fake.seen[0].arguments, (std::vector<std::string>{"#=21", "summonerId=\"x\"", "extra=1"}));
}

// The lookup still ignores the query and finds the tiers endpoint, but the url goes out with its
// escapes and query intact. The query makes no arguments of its own, so only the one from the
// options arrives.
TEST_F(PluginHostEndpointsTest, RawModePassesTheUrlUnchangedQueryIncluded)
{
    LoadAndStart();
    EndpointCallOptions options;
    options.raw = true;
    options.arguments.push_back(EndpointArgument{"queueTypes", HostValue::Collection({})});
    const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/tiers?summonerIds=%5B1%5D&x", options);
    EXPECT_TRUE(response.Succeeded());
    ASSERT_EQ(fake.seen.size(), 1u);
    EXPECT_EQ(fake.seen[0].endpoint, 1);
    EXPECT_EQ(fake.seen[0].url, "/yev-leagues/v2/tiers?summonerIds=%5B1%5D&x");
    EXPECT_EQ(fake.seen[0].arguments, (std::vector<std::string>{"queueTypes=[]"}));
}

TEST_F(PluginHostEndpointsTest, AnyErrorTextIsAFailureWhateverTheStatus)
{
    LoadAndStart();
    struct Case {
        const char* error;
        uint32_t status;
        bool succeeded;
        uint32_t shownStatus;
    };
    // The error text alone decides success. A status of 0 is shown as 200 without an error and
    // stays 0 with one; other statuses are shown as they are.
    const Case cases[] = {
        {"Unknown argument 'x' for 'GetYevLeaguesV2Tiers'.", 0, false, 0},
        {"Internal server error", 500, false, 500},
        {"", 0, false, 0},  // an empty text is still an error text
        {nullptr, 0, true, 200},
        {nullptr, 204, true, 204},
    };
    for (const Case& c : cases) {
        fake.answer.error = c.error;
        fake.answer.status = c.status;
        const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
        EXPECT_EQ(response.Succeeded(), c.succeeded) << c.status;
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.ShownStatus(), c.shownStatus) << c.status;
        // Keeps a null text out of the string comparison, which would be undefined for a null
        // pointer.
        if (c.error != nullptr) {
            EXPECT_EQ(response.error, c.error);
            EXPECT_TRUE(response.errorOwned);
        }
    }
    // One release for each of the five requests, whether it succeeded or failed.
    EXPECT_EQ(fake.releases, 5);
    EXPECT_TRUE(fake.values.empty());
}

TEST_F(PluginHostEndpointsTest, ReadsTheReplyBeforeReleasingItOnce)
{
    LoadAndStart();
    fake.answer.value = HostValue::Collection(
        {HostValue::Structure({{"tier", HostValue::String("GOLD")}, {"lp", HostValue::Unsigned(75)}})});
    // Runs once with a release that wipes the reply and once with one that leaves most of it, so
    // the result cannot depend on fields read after the release.
    for (const bool zeroes : {true, false}) {
        fake.releases = 0;
        fake.answer.releaseZeroes = zeroes;
        const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
        // The release emptied the plugin's buffers; the response holds the host's own copy.
        EXPECT_EQ(fake.releases, 1) << zeroes;
        EXPECT_TRUE(fake.values.empty());
        EXPECT_EQ(NativeToJson(response.value.Native()), R"([{"tier":"GOLD","lp":75}])");
        EXPECT_EQ(response.headText, "");
        EXPECT_TRUE(response.headers.empty());
        EXPECT_FALSE(response.streamedBody.has_value());
    }
}

TEST_F(PluginHostEndpointsTest, ReplyWithoutAReleaseFunctionIsStillRead)
{
    LoadAndStart();
    fake.answer.release = false;
    const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    EXPECT_EQ(fake.releases, 0);
    EXPECT_EQ(NativeToJson(response.value.Native()), R"({"ok":true})");
    EXPECT_TRUE(host.Errors().empty());
    // No release has emptied the map, so the test drops the kept value itself.
    fake.values.clear();
}

// A value of kind 99 cannot be copied, yet the reply must still be released once. The failure is
// reported twice: in the response for the caller, and in the host's error list with the endpoint's
// name.
TEST_F(PluginHostEndpointsTest, UnreadableReplyValueIsAFailureAndAHostError)
{
    LoadAndStart();
    fake.answer.kindOverride = 99;
    const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    EXPECT_FALSE(response.Succeeded());
    EXPECT_EQ(response.error,
              "The host could not read the reply: the reply's value cannot be read: value of unknown kind 99");
    EXPECT_EQ(response.value.Kind(), Vorn::NativeKindEmpty);
    EXPECT_EQ(fake.releases, 1);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("GetYevLeaguesV2Notifications"), std::string::npos);
}

// The expected text is longer than the 4 bytes the fake gives per read, so a host that stopped
// after one read would return only "hell". The stream is deleted once and the reply released once,
// as two separate duties.
TEST_F(PluginHostEndpointsTest, StreamedBodyIsReadToItsEndThenDeleted)
{
    LoadAndStart();
    fake.answer.stream = true;
    const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    EXPECT_TRUE(response.Succeeded());
    EXPECT_EQ(response.streamedBody, "hello, streamed world");
    EXPECT_EQ(fake.streamDeletes, 1);
    EXPECT_EQ(fake.releases, 1);
}

TEST_F(PluginHostEndpointsTest, StreamThatFailsIsStillDeletedAndMakesTheAnswerFail)
{
    LoadAndStart();
    fake.answer.stream = true;
    // The very first read fails, which is why the error speaks of 0 bytes. The stream must be
    // deleted all the same.
    fake.streamFails = true;
    const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    EXPECT_FALSE(response.Succeeded());
    EXPECT_EQ(response.error, "The host could not read the reply: the streamed body failed after 0 bytes");
    EXPECT_EQ(fake.streamDeletes, 1);
    EXPECT_EQ(host.Errors().size(), 1u);
}

// The two refusals differ. A plugin that is loaded but not started has its endpoints listed, so
// the answer is 503; after shutdown the list is empty and the host finds nothing, so it is 404.
// Neither counts as a host error.
TEST_F(PluginHostEndpointsTest, PluginNotStartedOrShutDownGetsNoRequest)
{
    std::string error;
    ASSERT_TRUE(session.Load(CoreVersion{}, &error)) << error;
    const HostResponse early = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    EXPECT_EQ(early.status, 503u);
    EXPECT_EQ(early.error,
              "Plugin 'tav-be-yev-leagues.so' is not started; no request for GET /yev-leagues/v2/notifications");

    bool answer = false;
    ASSERT_TRUE(session.Start(&answer));
    ASSERT_TRUE(session.Shutdown());
    EXPECT_TRUE(session.Endpoints().empty());
    const HostResponse late = host.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    EXPECT_EQ(late.status, 404u);
    EXPECT_TRUE(fake.seen.empty());
    EXPECT_TRUE(host.Errors().empty()) << testing::PrintToString(host.Errors());
}

TEST_F(PluginHostEndpointsTest, EndpointMayYieldToTheHostDuringTheRequest)
{
    LoadAndStart();
    Testing::EventLog log;
    Testing::FakePlugin other(host, "other");
    other.Subscribe("OnTick", &Testing::RecordEvent, &log);
    host.PostEvent("OnTick", HostValue::Unsigned(1));
    // Uses the function table kept by FakeStart, so LoadAndStart must have run. The test passes
    // only if the posted event has reached the other plugin by the time the call returns, with the
    // reply still released once.
    fake.duringRequest = [&] { fake.api->functions->Yield(fake.api->functions); };
    const HostResponse response = session.CallEndpoint(kGet, "/yev-leagues/v2/notifications");
    EXPECT_TRUE(response.Succeeded());
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(fake.releases, 1);
}

// A plugin's own Request for a path no simulated plugin serves.
class PluginRequestToEndpointTest : public PluginHostEndpointsTest {
protected:
    // Sends the request as a plugin does and returns the reply's JSON, status and error.
    std::string Send(const Testing::FakePlugin& caller, uint32_t method, const char* url,
                     const std::vector<Vorn::HostArgument>& arguments = {})
    {
        Vorn::HostRequest request;
        // Both records are wiped so that fields left unset read as null or zero; the fake checks
        // that the reply reaches it that way.
        std::memset(&request, 0, sizeof request);
        request.method.Set(method);
        request.url.Set(url);
        request.arguments.Set(arguments.empty() ? nullptr : arguments.data());
        request.argumentCount.Set(static_cast<uint32_t>(arguments.size()));
        Vorn::HostReply reply;
        std::memset(&reply, 0, sizeof reply);
        caller.Request(&reply, &request);
        const char* error = reply.result.error.Get();
        std::string seen = NativeToJson(reply.result.value) + " " + std::to_string(reply.status.Get()) + " " +
                           (error != nullptr ? error : "<none>");
        if (const Vorn::HostReplyRelease release = reply.release.Get()) release(&reply);
        return seen;
    }
};

// Unlike a plain CallEndpoint, a plugin's request keeps its query in the url and gains no
// arguments from it; just the caller's own positional 5 arrives. An error comes back beside the
// value, not in place of it.
TEST_F(PluginRequestToEndpointTest, IsPassedOnUnchangedAndAnsweredThroughTheHost)
{
    LoadAndStart();
    Testing::FakePlugin caller(host, "caller");
    const HostValue id = HostValue::Unsigned(5);
    std::vector<Vorn::HostArgument> arguments(1);
    // The zeroed name stays null, which makes the argument positional.
    std::memset(arguments.data(), 0, sizeof(Vorn::HostArgument));
    arguments[0].value = id.Native();

    EXPECT_EQ(Send(caller, kGet, "/yev-leagues/v2/tiers?summonerIds=1", arguments), "{\"ok\":true} 0 <none>");
    ASSERT_EQ(fake.seen.size(), 1u);
    EXPECT_EQ(fake.seen[0].endpoint, 1);
    EXPECT_EQ(fake.seen[0].url, "/yev-leagues/v2/tiers?summonerIds=1");
    EXPECT_EQ(fake.seen[0].arguments, (std::vector<std::string>{"#=5"}));
    EXPECT_EQ(fake.releases, 1);

    fake.answer.error = "Unknown argument '1' for 'GetYevLeaguesV2Tiers'.";
    EXPECT_EQ(Send(caller, kGet, "/yev-leagues/v2/tiers"),
              "{\"ok\":true} 0 Unknown argument '1' for 'GetYevLeaguesV2Tiers'.");
    // Both replies were released by Send, so the host holds none open, and each release reached
    // the fake once.
    EXPECT_EQ(host.OutstandingReplies(), 0u);
    EXPECT_EQ(fake.releases, 2);
    EXPECT_TRUE(host.Errors().empty()) << testing::PrintToString(host.Errors());
}

TEST_F(PluginRequestToEndpointTest, SimulatedPluginsComeFirst)
{
    LoadAndStart();
    // The route has the same method and path as one of the fake's endpoints, so the answer shows
    // which of the two the host asks first.
    host.AddRoute(kGet, "/yev-leagues/v2/notifications", RouteMatch::Exact,
                  [](const HostCall&) { return HostAnswer::Value(HostValue::String("simulated")); });
    Testing::FakePlugin caller(host, "caller");
    EXPECT_EQ(Send(caller, kGet, "/yev-leagues/v2/notifications"), "\"simulated\" 0 <none>");
    EXPECT_TRUE(fake.seen.empty());
}

TEST_F(PluginRequestToEndpointTest, EndlessNestingIsCutOff)
{
    LoadAndStart();
    Testing::FakePlugin caller(host, "caller");
    // The endpoint asks the host for itself again, every time.
    fake.duringRequest = [&] { Send(caller, kGet, "/yev-leagues/v2/notifications"); };
    // The outermost request still succeeds, because the hook ignores what the nested Send returns:
    // the refused call ends the recursion and each level above it then fills its reply as usual.
    const std::string seen = Send(caller, kGet, "/yev-leagues/v2/notifications");
    EXPECT_EQ(seen, "{\"ok\":true} 0 <none>");
    // Each request that gets through adds one entry before asking again, so the count equals the
    // nesting limit.
    EXPECT_EQ(fake.seen.size(), host.Options().maxForwardNesting);
    // Only the innermost request is refused, so there is one error and not one per level.
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("nested 16 deep"), std::string::npos);
    EXPECT_EQ(host.OutstandingReplies(), 0u);
}

}  // namespace
}  // namespace TavHost

/*
 * Checks requests from both ends: what the host is handed, and what the caller gets back. The
 * fixture starts a module on a FakeHost whose onRequest copies the request into seen_ and fills
 * the reply from reply_, a script that a test edits before it sends. The reply's callbacks write
 * to the same call list as the host's own entries, so one comparison fixes the order of request,
 * reads, waits, stream delete and release. Reply memory belongs to the host until release runs,
 * and the scripted release destroys the error text to expose late use.
 */
#include "plugin/host_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "binding/conversion_test_support.h"
#include "plugin/app_module.h"
#include "plugin/fake_host_table.h"
#include "plugin/host_types.h"
#include "serialization/json_reader.h"

namespace Vorn {
namespace {

using testing::ElementsAre;

// What the test host puts into a reply, and what its callbacks saw.
struct ReplyScript {
    // The answer to one read. The bytes are copied whole into the reader's buffer, so a chunk may
    // not be longer than the size the reader passes, 4096 in these tests.
    struct Chunk {
        std::string bytes;
        bool more = false;
        // False makes the read fail after it has been recorded, with size and more left as they
        // came.
        bool ok = true;
        uint32_t reportedSize = 0;  // non-zero: the size the read claims instead of the bytes'
    };

    // Null scripts a reply without an error; otherwise FillReply gives the host a fresh copy for
    // each request.
    const char* error = nullptr;
    uint32_t status = 0;
    NativeValue value{};
    // Adds the stream callbacks to the reply. The plain value is still filled in, so a reply can
    // carry both bodies at once.
    bool streamed = false;
    std::vector<Chunk> chunks;
    // Independent of what the chunks add up to, so a test can announce a size that never arrives.
    uint64_t announcedSize = 0;
    bool withRelease = true;

    // Index of the next chunk. It is not rewound between requests, so a test that replays the
    // chunks must set it back to 0.
    size_t reads = 0;
    // Points at the fake host's call list, which puts callbacks and host calls into one sequence.
    std::vector<std::string>* calls = nullptr;
    // The error text as the host owns it; the release scribbles over it and frees it.
    char* ownedError = nullptr;
};

// The release callback receives nothing but the reply and has no context pointer, so it finds the
// script here. SetUp points it at the fixture's script and TearDown clears it. The stream
// callbacks use their context instead.
ReplyScript* script = nullptr;

// On entry size holds the room in the buffer, on return the number of bytes delivered. False means
// the read failed, and more tells whether another read is worth making.
bool ReadChunk(void* context, char* buffer, uint32_t* size, bool* more)
{
    auto& s = *static_cast<ReplyScript*>(context);
    // Reading past the script fails and is not recorded, so a reader that ignores more = false
    // gets an error instead of repeated data.
    if (s.reads >= s.chunks.size()) {
        return false;
    }
    const ReplyScript::Chunk& chunk = s.chunks[s.reads++];
    // Recorded before size is overwritten, so the list shows the room that the reader offered.
    s.calls->push_back("Read " + std::to_string(*size));
    if (!chunk.ok) {
        return false;
    }
    std::memcpy(buffer, chunk.bytes.data(), chunk.bytes.size());
    *size = chunk.reportedSize != 0 ? chunk.reportedSize : static_cast<uint32_t>(chunk.bytes.size());
    *more = chunk.more;
    return true;
}

// Frees nothing and only leaves a trace, so that tests can count deletes and check their place.
void DeleteStream(void* context)
{
    static_cast<ReplyScript*>(context)->calls->push_back("Delete");
}

void ReleaseReply(HostReply* reply)
{
    script->calls->push_back("Release");
    if (char* text = script->ownedError) {
        // The plugin must hand back the host's own pointer, not null and not its copy.
        EXPECT_EQ(reply->result.error.Get(), text);
        // Overwritten before it is freed, so a message that still pointed at this text would show
        // a row of X instead of the expected words.
        std::memset(text, 'X', std::strlen(text));
        delete[] text;
        // Keeps a further release from freeing the text again, and tells TearDown that the release
        // took place.
        script->ownedError = nullptr;
    }
}

// Turns the script into a reply. The fields are independent of each other: an error does not keep
// the value, the stream or the release from being set, which is how the tests build replies that
// carry several of them.
void FillReply(ReplyScript& s, HostReply* reply)
{
    if (s.error != nullptr) {
        // The extra byte is for the terminator. The copy has to be on the heap because
        // ReleaseReply frees it with delete[].
        s.ownedError = new char[std::strlen(s.error) + 1];
        std::strcpy(s.ownedError, s.error);
        reply->result.error.Set(s.ownedError);
    }
    reply->status.Set(s.status);
    reply->result.value = s.value;
    if (s.streamed) {
        reply->streamRead.Set(&ReadChunk);
        reply->streamDelete.Set(&DeleteStream);
        reply->streamContext.Set(&s);
        reply->streamSize.Set(s.announcedSize);
    }
    if (s.withRelease) {
        reply->release.Set(&ReleaseReply);
    }
}

// The value only points at the text, so the text must stay alive until the reply has been read;
// the string literals used here do. The size leaves out the terminator.
NativeValue BorrowedText(const char* text)
{
    NativeValue value{};
    value.kind.Set(NativeKindBorrowedString);
    value.text.data.Set(const_cast<char*>(text));
    value.text.size.Set(static_cast<uint32_t>(std::strlen(text)));
    return value;
}

NativeValue Unsigned(uint64_t number)
{
    NativeValue value{};
    value.kind.Set(NativeKindUnsigned);
    value.unsignedValue.Set(number);
    return value;
}

std::string TextOf(const NativeValue& value)
{
    // Takes the length from the record and does not look for a terminator.
    return std::string(value.text.data.Get(), value.text.size.Get());
}

// A request as the host saw it, copied inside the call (the plugin frees the arguments after).
struct SeenRequest {
    uint32_t method = 0;
    std::string url;
    uint32_t userWord = 0;
    bool otherFieldsZero = false;
    // One entry for each argument, in order. The texts below do not line up with these: a
    // collection adds none and a structure adds one for each field.
    std::vector<uint32_t> kinds;
    std::vector<bool> named;
    std::vector<std::string> texts;  // strings as text, unsigned numbers in decimal
    std::vector<std::string> fieldNames;  // of a structure argument
};

// Gives each test a started module and an empty call list. The script is read when the request is
// made, so changes to reply_ count up to the moment of sending.
class HostRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        script = &reply_;
        reply_.calls = &host_.calls;
        PluginInitRecord record{};
        // Minor and patch stay zero, so the module meets core 18.0.0.
        record.major = 18;
        module_.Initialize(&record, "yev-leagues");
        module_.Start(&host_.api);
        // Start may call the host too; those calls are dropped so that tests can compare complete
        // lists.
        host_.calls.clear();
        host_.onRequest = [this](HostReply* reply, const HostRequest* request) {
            // The request is copied here because its arguments are gone once the call returns.
            Capture(*request);
            FillReply(reply_, reply);
        };
    }

    void TearDown() override
    {
        // A pointer left here means that an error reply was given out and its release never ran.
        EXPECT_EQ(reply_.ownedError, nullptr) << "the reply was never released";
        // Frees the text when the check above has failed; deleting null does nothing.
        delete[] reply_.ownedError;
        script = nullptr;
    }

    // Single fields are overwritten but the lists are appended to, so a second request with
    // arguments in the same test would add to the first one's entries.
    void Capture(const HostRequest& request)
    {
        seen_.method = request.method.Get();
        seen_.url = request.url.Get();
        seen_.userWord = request.userWord.Get();
        // Gathers the fields that this kind of request leaves unset into one flag, so a stray
        // value in any of them fails the test.
        seen_.otherFieldsZero = request.context.Get() == nullptr && request.headers.Get() == nullptr &&
                                request.headerCount.Get() == 0 && request.contentType.Get() == nullptr &&
                                request.body.Get() == nullptr && request.bodySize.Get() == 0 &&
                                request.methodText.Get() == nullptr;
        for (uint32_t i = 0; i < request.argumentCount.Get(); ++i) {
            const HostArgument& argument = request.arguments.Get()[i];
            const NativeValue& value = argument.value;
            seen_.kinds.push_back(value.kind.Get());
            seen_.named.push_back(argument.name.Get() != nullptr);
            if (value.kind.Get() == NativeKindOwnedString) {
                seen_.texts.push_back(TextOf(value));
            } else if (value.kind.Get() == NativeKindUnsigned) {
                seen_.texts.push_back(std::to_string(value.unsignedValue.Get()));
            } else if (value.kind.Get() == NativeKindStructure) {
                // Fields are read as text without a look at their kind, which suits the named
                // form, whose members are strings.
                for (uint32_t f = 0; f < value.structure.size.Get(); ++f) {
                    const NativeField& field = value.structure.data.Get()[f];
                    seen_.fieldNames.push_back(field.name.Get());
                    seen_.texts.push_back(TextOf(field.value));
                }
            }
        }
    }

    // The method is fixed to GET, so this fits only requests sent with code 2.
    std::string StreamError(const std::string& url, const std::string& error)
    {
        return "Error reading streamed response for GET " + url + ": " + error;
    }

    // Declared before the module and therefore destroyed after it, so the host table is still
    // there while the module goes away.
    FakeHost host_;
    AppModule module_;
    ReplyScript reply_;
    SeenRequest seen_;
};

// ---------------------------------------------------------------------------------------------
// What is sent

TEST_F(HostRequestTest, SendsMethodUrlHandleAndPositionalArguments)
{
    MaybeType<Failure, void> result;
    module_.SendHostRequestResult(result, 6, "/yev-login/v1/service-proxy-uuid-requests", std::string("leagues"),
                                  std::string("getAllMyLeagues"), uint32_t{77}, std::string("{\"a\":1}"));
    ASSERT_TRUE(result.HasValue()) << result.GetFailure().GetMessage();
    EXPECT_EQ(seen_.method, 6u);
    EXPECT_EQ(seen_.url, "/yev-login/v1/service-proxy-uuid-requests");
    // The same number is also passed as the third argument, but that one travels in the argument
    // list; this field is filled from the handle in the api record.
    EXPECT_EQ(seen_.userWord, 77u) << "the plugin handle from Start";
    EXPECT_TRUE(seen_.otherFieldsZero);
    EXPECT_THAT(seen_.kinds, ElementsAre(NativeKindOwnedString, NativeKindOwnedString, NativeKindUnsigned,
                                         NativeKindOwnedString));
    EXPECT_THAT(seen_.named, ElementsAre(false, false, false, false));
    EXPECT_THAT(seen_.texts, ElementsAre("leagues", "getAllMyLeagues", "77", "{\"a\":1}"));
    // The release runs even though the caller asked for no body.
    EXPECT_THAT(host_.calls, ElementsAre("Request /yev-login/v1/service-proxy-uuid-requests", "Release"));
}

TEST_F(HostRequestTest, SendsACollectionArgumentForTheLcdsForm)
{
    std::vector<BindingProperty> list(2);
    list[0].SetString("x");
    list[1].SetUnsigned(5);
    MaybeType<Failure, void> result;
    module_.SendHostRequestResult(result, 6, "/lcds", std::string("teamService"), std::string("find"), list);
    ASSERT_TRUE(result.HasValue());
    // The list travels as one collection argument and is not spread over several.
    EXPECT_THAT(seen_.kinds, ElementsAre(NativeKindOwnedString, NativeKindOwnedString, NativeKindCollection));
}

TEST_F(HostRequestTest, MethodCodeIsSentMappedAndNamedInMessages)
{
    // The code sent and the name in the message are decided separately. Code 8 is sent as it is
    // but has no name, which leaves two spaces before the URL; 9 and 0 both go out as 0, also
    // without a name.
    const struct {
        uint32_t code;
        uint32_t sent;
        const char* message;
    } cases[] = {
        {1, 1, "Error response for DELETE /p: boom"},
        {2, 2, "Error response for GET /p: boom"},
        {7, 7, "Error response for PUT /p: boom"},
        {8, 8, "Error response for  /p: boom"},
        {9, 0, "Error response for  /p: boom"},
        {0, 0, "Error response for  /p: boom"},
    };
    // An error reply is the simplest way to see the method's name, since the failure message
    // contains it.
    reply_.error = "boom";
    for (const auto& c : cases) {
        MaybeType<Failure, void> result;
        module_.SendHostRequestResult(result, c.code, "/p");
        EXPECT_EQ(seen_.method, c.sent) << c.code;
        EXPECT_TRUE(seen_.otherFieldsZero) << "no method text, even for code 8";
        ASSERT_TRUE(result.IsFailure());
        EXPECT_STREQ(result.GetFailure().GetMessage(), c.message);
    }
}

TEST_F(HostRequestTest, NamedFormSendsOneStructureWithMembersInKeyOrder)
{
    MaybeType<Failure, void> result;
    module_.SendHostRequestNamedResult(result, 6, "/telemetry/v1/events/x", {{"zeta", "1"}, {"alpha", "2"}, {"mid", "3"}});
    ASSERT_TRUE(result.HasValue());
    EXPECT_THAT(seen_.kinds, ElementsAre(NativeKindStructure));
    EXPECT_THAT(seen_.named, ElementsAre(false));
    // The values move with their names: zeta 1, alpha 2, mid 3 goes out as alpha 2, mid 3, zeta 1.
    EXPECT_THAT(seen_.fieldNames, ElementsAre("alpha", "mid", "zeta"));
    EXPECT_THAT(seen_.texts, ElementsAre("2", "3", "1"));
}

TEST_F(HostRequestTest, PackingFailureNeverReachesTheHost)
{
    // Series is not registered in the module's registry, so its argument does not convert.
    Testing::Series series;
    MaybeType<Failure, void> result;
    // The first argument packs and the second does not, so one bad argument holds back the whole
    // request.
    module_.SendHostRequestResult(result, 2, "/p", std::string("kept"), series);
    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 400);
    EXPECT_STREQ(result.GetFailure().GetMessage(),
                 "Request not sent: Error converting parameters for GET /p: Couldn't convert native value because "
                 "it's an unregistered structure.");
    // No Request and no Release: the failure arises before the host is involved.
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(HostRequestTest, RequestBeforeStartFailsWithoutCallingAnything)
{
    // Neither initialized nor started, so it has no host table to call. The fixture's own host
    // must stay silent as well.
    AppModule unstarted;
    MaybeType<Failure, std::string> result;
    unstarted.SendHostRequestAs(result, 2, "/yev-summoner/v1/summoners/1");
    ASSERT_TRUE(result.IsFailure());
    EXPECT_STREQ(result.GetFailure().GetMessage(),
                 "Request not sent: Error sending GET /yev-summoner/v1/summoners/1: The plugin has not started");
    EXPECT_TRUE(host_.calls.empty());
}

// ---------------------------------------------------------------------------------------------
// Error replies

TEST_F(HostRequestTest, ErrorReplyGivesTheStatusAsCodeAndCopiesTheTextBeforeRelease)
{
    // The status becomes the failure's code as it is, even 0. What makes the reply a failure is
    // the error text, not the status.
    for (uint32_t status : {404u, 0u}) {
        host_.calls.clear();
        reply_.error = "not found";
        reply_.status = status;
        // An error wins over a value that came with it.
        reply_.value = BorrowedText("ignored");
        MaybeType<Failure, std::string> result;
        module_.SendHostRequestAs(result, 2, "/r");
        ASSERT_TRUE(result.IsFailure());
        const Failure& failure = result.GetFailure();
        // The release scribbled over and freed the host's text: the message is the plugin's copy.
        EXPECT_STREQ(failure.GetMessage(), "Error response for GET /r: not found");
        EXPECT_EQ(failure.GetCode(), static_cast<int32_t>(status));
        // The parts of the message are also kept as separate fields, so a caller need not take the
        // text apart.
        ASSERT_NE(failure.FindField("error"), nullptr);
        EXPECT_EQ(failure.FindField("error")->text, "not found");
        EXPECT_EQ(failure.FindField("method")->text, "GET");
        EXPECT_EQ(failure.FindField("url")->text, "/r");
        EXPECT_THAT(host_.calls, ElementsAre("Request /r", "Release"));
    }
}

TEST_F(HostRequestTest, ErrorReplyToTheCallerOwnedFormLeavesTheReplyToTheCaller)
{
    reply_.error = "bad";
    reply_.status = 500;
    HostReply reply{};
    MaybeType<Failure, void> result;
    // This form writes into the caller's reply and does not release it, so the call list below
    // ends after the request.
    module_.SendHostRequest(result, reply, 5, "/q");
    ASSERT_TRUE(result.IsFailure());
    EXPECT_STREQ(result.GetFailure().GetMessage(), "Error response for PATCH /q: bad");
    EXPECT_EQ(result.GetFailure().GetCode(), 500);
    EXPECT_THAT(host_.calls, ElementsAre("Request /q"));
    // The caller's duty in this form; without it TearDown would report the reply as never
    // released.
    reply.release.Get()(&reply);
}

TEST_F(HostRequestTest, ReplyWithoutReleaseIsLeftAlone)
{
    // The release field stays null, and the plugin has to check for that before calling it.
    reply_.withRelease = false;
    reply_.value = BorrowedText("abc");
    MaybeType<Failure, std::string> result;
    module_.SendHostRequestAs(result, 2, "/r");
    ASSERT_TRUE(result.HasValue());
    EXPECT_EQ(result.GetValue(), "abc");
    EXPECT_THAT(host_.calls, ElementsAre("Request /r"));
}

// ---------------------------------------------------------------------------------------------
// Plain bodies to typed values

TEST_F(HostRequestTest, TextReplyConvertsOnlyFromAString)
{
    // A structure whose single field holds the same "u-1" shows that a lone string inside a
    // structure is not unwrapped.
    NativeField field{};
    field.name.Set(const_cast<char*>("uuid"));
    field.value = BorrowedText("u-1");
    NativeValue structure{};
    structure.kind.Set(NativeKindStructure);
    structure.structure.data.Set(&field);
    structure.structure.size.Set(1);

    const struct {
        NativeValue body;
        const char* expected;  // null: success with "u-1"
    } cases[] = {
        {BorrowedText("u-1"), nullptr},
        {Unsigned(12), "Error converting response for POST /u: Couldn't assign value to '<result>' because the input "
                       "is not a string."},
        {structure, "Error converting response for POST /u: Couldn't assign value to '<result>' because the input "
                    "is not a string."},
        {NativeValue{}, "Error converting response for POST /u: A value for '<result>' is required."},
    };
    for (const auto& c : cases) {
        host_.calls.clear();
        reply_.value = c.body;
        MaybeType<Failure, std::string> result;
        module_.SendHostRequestAs(result, 6, "/u");
        if (c.expected == nullptr) {
            ASSERT_TRUE(result.HasValue());
            EXPECT_EQ(result.GetValue(), "u-1");
        } else {
            ASSERT_TRUE(result.IsFailure());
            EXPECT_STREQ(result.GetFailure().GetMessage(), c.expected);
            EXPECT_EQ(result.GetFailure().GetCode(), 0);
        }
        // The release runs exactly once, whether or not the conversion succeeds.
        EXPECT_THAT(host_.calls, ElementsAre("Request /u", "Release"));
    }
}

TEST_F(HostRequestTest, StructureReplyConvertsToARegisteredStruct)
{
    // The reply only points at this array, so it has to live until the call has returned.
    NativeField fields[2]{};
    fields[0].name.Set(const_cast<char*>("typeName"));
    fields[0].value = BorrowedText("com.example.Team");
    fields[1].name.Set(const_cast<char*>("body"));
    fields[1].value = Unsigned(9);
    reply_.value.kind.Set(NativeKindStructure);
    reply_.value.structure.data.Set(fields);
    reply_.value.structure.size.Set(2);

    MaybeType<Failure, PluginLcdsResponse> result;
    module_.SendHostRequestAs(result, 6, "/lcds", std::string("d"), std::string("m"), std::vector<BindingProperty>{});
    ASSERT_TRUE(result.HasValue()) << result.GetFailure().GetMessage();
    EXPECT_EQ(result.GetValue().typeName, "com.example.Team");
    // The member body keeps the number as it came, since its type can hold values of different
    // kinds.
    EXPECT_EQ(result.GetValue().body.GetUnsigned(), 9u);
}

TEST_F(HostRequestTest, UnreadableBodyFailsAsAConversion)
{
    // A kind the conversion cannot read. It fails even for BindingProperty, which otherwise takes
    // numbers, strings and lists alike.
    reply_.value.kind.Set(42);
    MaybeType<Failure, BindingProperty> result;
    module_.SendHostRequestAs(result, 2, "/r");
    ASSERT_TRUE(result.IsFailure());
    EXPECT_THAT(result.GetFailure().GetMessage(),
                testing::StartsWith("Error converting response for GET /r: Couldn't assign value to '<result>'"));
    EXPECT_EQ(result.GetFailure().GetCode(), 0);
    EXPECT_THAT(host_.calls, ElementsAre("Request /r", "Release"));
}

// ---------------------------------------------------------------------------------------------
// Streamed bodies

TEST_F(HostRequestTest, FullChunksAreReadBackToBackWithoutYielding)
{
    const std::string text = "\"" + std::string(8200, 'a') + "\"";  // 8202 bytes: 4096 + 4096 + 10
    reply_.streamed = true;
    reply_.announcedSize = text.size();
    // The first two chunks fill the 4096-byte buffer, so the reader goes straight on. The third,
    // of 10 bytes, is short but says that nothing follows, so it causes no wait either.
    reply_.chunks = {{text.substr(0, 4096), true}, {text.substr(4096, 4096), true}, {text.substr(8192), false}};
    MaybeType<Failure, std::string> result;
    module_.SendHostRequestAs(result, 2, "/s");
    ASSERT_TRUE(result.HasValue()) << result.GetFailure().GetMessage();
    // The stream is parsed as JSON, which removes the two quotes: 8202 bytes become 8200
    // characters.
    EXPECT_EQ(result.GetValue(), std::string(8200, 'a'));
    EXPECT_THAT(host_.calls,
                ElementsAre("Request /s", "Read 4096", "Read 4096", "Read 4096", "Delete", "Release"));
}

TEST_F(HostRequestTest, ShortChunksWithMoreToComeYieldOncePerRead)
{
    reply_.streamed = true;
    // Reads of 0 and 3 bytes with more to come each lead to one yield, and the last read to none.
    // Joined, the pieces form [1,2], although neither non-empty piece is valid JSON alone.
    reply_.chunks = {{"", true}, {"[1,", true}, {"2]", false}};
    MaybeType<Failure, BindingProperty> result;
    module_.SendHostRequestAs(result, 2, "/s");
    ASSERT_TRUE(result.HasValue()) << result.GetFailure().GetMessage();
    ASSERT_EQ(result.GetValue().Size(), 2u);
    EXPECT_EQ(result.GetValue().At(1).GetUnsigned(), 2u);
    EXPECT_THAT(host_.calls, ElementsAre("Request /s", "Read 4096", "BeginWait Wait: yield 0", "Yield", "EndWait",
                                         "Read 4096", "BeginWait Wait: yield 0", "Yield", "EndWait", "Read 4096",
                                         "Delete", "Release"));
}

TEST_F(HostRequestTest, StreamReadFailuresDropTheTextAndDeleteOnce)
{
    const struct {
        std::vector<ReplyScript::Chunk> chunks;
        const char* what;
    } cases[] = {
        {{{"", true, false}}, "first read fails"},
        {{{"[1,", true}, {"", true, false}}, "a later read fails"},
        {{{"[1]", false, true, 5000}}, "a read claims more than the buffer"},
    };
    for (const auto& c : cases) {
        host_.calls.clear();
        // The previous row has used up its chunks; without the rewind the next reads would start
        // in the wrong place.
        reply_.reads = 0;
        reply_.streamed = true;
        reply_.chunks = c.chunks;
        MaybeType<Failure, BindingProperty> result;
        module_.SendHostRequestAs(result, 2, "/s");
        ASSERT_TRUE(result.IsFailure()) << c.what;
        EXPECT_EQ(result.GetFailure().GetMessage(), StreamError("/s", "Stream read error")) << c.what;
        EXPECT_EQ(result.GetFailure().GetCode(), 0);
        // The failure path and the cleanup of the reply must not both delete the stream.
        EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "Delete"), 1) << c.what;
        EXPECT_EQ(host_.calls.back(), "Release") << c.what;
        EXPECT_EQ(host_.calls[host_.calls.size() - 2], "Delete") << c.what;
    }
}

TEST_F(HostRequestTest, InvalidStreamedJsonFailsWithTheReadersMessage)
{
    reply_.streamed = true;
    reply_.chunks = {{"{\"a\":", false}};
    MaybeType<Failure, BindingProperty> result;
    module_.SendHostRequestAs(result, 2, "/s");
    ASSERT_TRUE(result.IsFailure());
    // Parsing the same broken text directly supplies the expected message, so the test does not
    // depend on the reader's wording.
    const std::string readerMessage = ParseJson("{\"a\":").GetError();
    // An empty message would make the comparison below pass without proving that the reader's text
    // was used.
    ASSERT_FALSE(readerMessage.empty());
    EXPECT_EQ(result.GetFailure().GetMessage(), StreamError("/s", readerMessage));
}

TEST_F(HostRequestTest, EmptyStreamIsAnEmptyValueThatNoStructAccepts)
{
    reply_.streamed = true;
    // A stream that ends without a byte is not handed on as broken JSON; it gives an empty value.
    reply_.chunks = {{"", false}};
    MaybeType<Failure, BindingProperty> value;
    module_.SendHostRequestAs(value, 2, "/s");
    ASSERT_TRUE(value.HasValue());
    EXPECT_TRUE(value.GetValue().IsEmpty());

    // Rewound so that the second request sees the empty chunk again; otherwise its read would fail
    // and the error would be a stream error instead of a conversion error.
    reply_.reads = 0;
    MaybeType<Failure, PluginLcdsResponse> typed;
    module_.SendHostRequestAs(typed, 2, "/s");
    ASSERT_TRUE(typed.IsFailure());
    EXPECT_STREQ(typed.GetFailure().GetMessage(),
                 "Error converting response for GET /s: A value for '<result>' is required.");
}

TEST_F(HostRequestTest, StreamWinsOverThePlainBody)
{
    reply_.value = BorrowedText("plain");
    reply_.streamed = true;
    // Quoted because a streamed body is JSON, while the plain body above is taken as it is.
    reply_.chunks = {{"\"streamed\"", false}};
    MaybeType<Failure, std::string> result;
    module_.SendHostRequestAs(result, 2, "/s");
    ASSERT_TRUE(result.HasValue());
    EXPECT_EQ(result.GetValue(), "streamed");
}

TEST_F(HostRequestTest, HugeAnnouncedSizeIsOnlyAHint)
{
    reply_.streamed = true;
    // Reserving this much could not succeed, yet the one byte that does arrive must be read
    // normally.
    reply_.announcedSize = UINT64_MAX;
    reply_.chunks = {{"7", false}};
    MaybeType<Failure, BindingProperty> result;
    module_.SendHostRequestAs(result, 2, "/s");
    ASSERT_TRUE(result.HasValue()) << result.GetFailure().GetMessage();
    EXPECT_EQ(result.GetValue().GetUnsigned(), 7u);
}

TEST_F(HostRequestTest, UnreadStreamIsDeletedOnceBeforeRelease)
{
    reply_.streamed = true;
    reply_.chunks = {{"1", false}};

    // With an error the body is of no interest, but the stream still belongs to the reply and has
    // to be deleted before the release.
    reply_.error = "refused";
    MaybeType<Failure, BindingProperty> failed;
    module_.SendHostRequestAs(failed, 2, "/s");
    ASSERT_TRUE(failed.IsFailure());
    EXPECT_THAT(host_.calls, ElementsAre("Request /s", "Delete", "Release")) << "an error reply's stream";

    // Neither request reads the stream, so the chunk index needs no rewind between them.
    host_.calls.clear();
    reply_.error = nullptr;
    MaybeType<Failure, void> ignored;
    module_.SendHostRequestResult(ignored, 2, "/s");
    ASSERT_TRUE(ignored.HasValue());
    EXPECT_THAT(host_.calls, ElementsAre("Request /s", "Delete", "Release")) << "a body nobody reads";
    EXPECT_EQ(reply_.reads, 0u);
}

TEST_F(HostRequestTest, NestedRequestDuringTheHostsRequestIsIndependent)
{
    std::string inner;
    // Replaces the fixture's handler, so nothing is captured and no error text is allocated; the
    // release merely records itself.
    host_.onRequest = [this, &inner](HostReply* reply, const HostRequest* request) {
        // Only the outer request nests another; without this test the handler would call itself
        // without end.
        const bool outer = std::string(request->url.Get()) == "/outer";
        if (outer) {
            MaybeType<Failure, std::string> nested;
            // Sent while the outer request is still inside the host's call, so reply state shared
            // between requests would be overwritten here.
            module_.SendHostRequestAs(nested, 2, "/inner");
            inner = nested.HasValue() ? nested.GetValue() : "failed";
        }
        reply->result.value = BorrowedText(outer ? "o" : "i");
        reply->release.Set(&ReleaseReply);
    };
    MaybeType<Failure, std::string> result;
    module_.SendHostRequestAs(result, 2, "/outer");
    ASSERT_TRUE(result.HasValue());
    EXPECT_EQ(result.GetValue(), "o");
    EXPECT_EQ(inner, "i");
    // The first Release belongs to the inner request, which finishes completely before the outer
    // reply is even filled.
    EXPECT_THAT(host_.calls, ElementsAre("Request /outer", "Request /inner", "Release", "Release"));
}

}  // namespace
}  // namespace Vorn

// Streamed replies: how a body is handed out in scripted chunks, and how the host puts a stream
// into a reply and takes it back on the plugin's delete or release.
#include "host/streamed_reply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_plugin.h"
#include "host/host_value.h"
#include "host/plugin_host.h"

namespace TavHost {
namespace {

using Testing::FakePlugin;

// Each read as "bytes/more", "fail" for a false return, "misuse" when the host calls it misuse.
std::vector<std::string> ReadAll(StreamedBody& body, uint32_t buffer, size_t reads, StreamRecord& record)
{
    std::vector<std::string> seen;
    char bytes[64];
    for (size_t i = 0; i < reads; ++i) {
        uint32_t size = buffer;
        bool more = false;
        std::string problem;
        if (!body.Read(bytes, &size, &more, record, &problem)) {
            seen.push_back(problem.empty() ? "fail" : "misuse");
            continue;
        }
        seen.push_back(std::string(bytes, size) + "/" + (more ? "more" : "end"));
    }
    return seen;
}

TEST(StreamedBodyTest, HandsOutScriptedChunksThenFullBuffersAndFailsTheScriptedRead)
{
    struct Case {
        StreamForm form;
        uint32_t buffer;
        size_t reads;
        std::vector<std::string> seen;
    };
    StreamForm chunked;
    chunked.chunks = {1, 0, 9};
    StreamForm failing;
    failing.chunks = {2};
    failing.failAt = 2;
    const Case cases[] = {
        {StreamForm{}, 4, 4, {"abcd/more", "efgh/more", "ij/end", "misuse"}},
        // A scripted size never goes past the buffer or what is left.
        {chunked, 4, 5, {"a/more", "/more", "bcde/more", "fghi/more", "j/end"}},
        {failing, 4, 3, {"ab/more", "fail", "misuse"}},
    };
    for (const Case& c : cases) {
        StreamedBody body("abcdefghij", c.form);
        StreamRecord record;
        EXPECT_EQ(ReadAll(body, c.buffer, c.reads, record), c.seen);
        EXPECT_EQ(record.reads, c.reads);
        EXPECT_EQ(record.failed, c.form.failAt != 0);
    }
}

TEST(StreamedBodyTest, AnnouncesTheScriptedSizeOrTheBodysLength)
{
    StreamForm hinted;
    hinted.size = (uint64_t{1} << 32) + 5;
    EXPECT_EQ(StreamedBody("abc", hinted).AnnouncedSize(), (uint64_t{1} << 32) + 5);
    EXPECT_EQ(StreamedBody("abc", StreamForm{}).AnnouncedSize(), 3u);
}

class HostStreamTest : public ::testing::Test {
protected:
    HostStreamTest()
    {
        host.AddRoute(2, "/data", RouteMatch::Exact, [](const HostCall&) {
            return HostAnswer::Value(HostValue::Structure({{"n", HostValue::Unsigned(7)}}));
        });
        host.SetAnswerHook([this](const HostCall&, HostAnswer& answer) { answer.stream = form; });
    }

    void Get(Vorn::HostReply* reply)
    {
        Vorn::HostRequest request;
        std::memset(&request, 0, sizeof request);
        request.method.Set(2);
        request.url.Set("/data?x=1");
        std::memset(reply, 0, sizeof *reply);
        plugin.Request(reply, &request);
    }

    std::string Drain(const Vorn::HostReply& reply)
    {
        std::string text;
        bool more = true;
        char buffer[4];
        while (more) {
            uint32_t size = sizeof buffer;
            if (!reply.streamRead.Get()(reply.streamContext.Get(), buffer, &size, &more)) return text + "<failed>";
            text.append(buffer, size);
        }
        return text;
    }

    PluginHost host;
    FakePlugin plugin{host};
    StreamForm form;
};

TEST_F(HostStreamTest, TheAnswersValueStreamsAsJsonAndTheDeleteClosesTheStream)
{
    form.chunks = {2};
    Vorn::HostReply reply;
    Get(&reply);
    EXPECT_EQ(reply.result.value.kind.Get(), Vorn::NativeKindEmpty);
    EXPECT_EQ(reply.streamSize.Get(), 7u);
    EXPECT_EQ(Drain(reply), R"({"n":7})");
    reply.streamDelete.Get()(reply.streamContext.Get());
    reply.release.Get()(&reply);

    ASSERT_EQ(host.Streams().size(), 1u);
    const StreamRecord& record = host.Streams()[0];
    EXPECT_EQ(record.request, "GET /data?x=1");
    EXPECT_EQ(record.reads, 3u);  // 2 bytes, then 4 and the last one
    EXPECT_EQ(record.bytes, 7u);
    EXPECT_EQ(record.deletes, 1u);
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(HostStreamTest, AReleaseClosesAnOpenStreamAndAStreamOnceClosedIsNoLongerRead)
{
    form.text = "[1,2]";
    Vorn::HostReply reply;
    Get(&reply);
    const Vorn::HostStreamReadCallback read = reply.streamRead.Get();
    const Vorn::HostStreamDeleteCallback remove = reply.streamDelete.Get();
    void* context = reply.streamContext.Get();
    reply.release.Get()(&reply);

    char buffer[8];
    uint32_t size = sizeof buffer;
    bool more = false;
    EXPECT_FALSE(read(context, buffer, &size, &more));
    remove(context);
    ASSERT_EQ(host.Streams().size(), 1u);
    EXPECT_EQ(host.Streams()[0].deletes, 0u);
    EXPECT_EQ(host.Streams()[0].reads, 0u);
}

TEST_F(HostStreamTest, AReadAfterTheEndIsAHostError)
{
    form.text = "1";
    Vorn::HostReply reply;
    Get(&reply);
    EXPECT_EQ(Drain(reply), "1");
    char buffer[4];
    uint32_t size = sizeof buffer;
    bool more = false;
    EXPECT_FALSE(reply.streamRead.Get()(reply.streamContext.Get(), buffer, &size, &more));
    reply.streamDelete.Get()(reply.streamContext.Get());
    reply.release.Get()(&reply);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "a stream read after the stream ended, for GET /data?x=1");
}

}  // namespace
}  // namespace TavHost

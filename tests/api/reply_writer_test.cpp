// Writing answers into the host's reply record and releasing it: values, values written in the
// reply's form ahead, errors, head, options, pairs and streams, and a release that leaves every
// byte zero.
#include "api/reply_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/route_result.h"
#include "api_test_module.h"
#include "binding/binding_converters.h"
#include "binding/native_block.h"
#include "binding/native_test_support.h"
#include "binding/native_value.h"
#include "binding/native_value_conversion.h"
#include "core/allocator_hooks.h"

namespace Vorn {
namespace {

// Looks at the raw bytes, not the fields, so padding counts too. This works because the tests zero
// the whole record with memset before it is filled.
bool IsAllZero(const HostReply& reply)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&reply);
    for (size_t i = 0; i < sizeof(reply); ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// Releases the reply when a test leaves its scope, even after a failed ASSERT. Tests that call
// FreeHostReply themselves therefore release twice, which relies on the first release having
// zeroed the record.
struct ZeroedReply {
    ZeroedReply() { std::memset(&reply, 0, sizeof(reply)); }
    ~ZeroedReply() { FreeHostReply(&reply); }
    HostReply reply;
};

class ChunkStream final : public BodyStream {
public:
    bool Read(char* buffer, uint32_t* size, bool* more) override
    {
        const char text[] = "chunk";
        // Copies the five letters without the terminating zero, so a reader has to go by the
        // reported size.
        std::memcpy(buffer, text, 5);
        *size = 5;
        *more = false;
        return true;
    }
    uint32_t Size() const override { return 5; }
};

class ThrowingStream final : public BodyStream {
public:
    bool Read(char*, uint32_t*, bool*) override { throw std::runtime_error("read"); }
    uint32_t Size() const override { return 1; }
};

TEST(ReplyWriterTest, ValueAnswerTravelsWithStatusZeroAndNoError)
{
    ZeroedReply holder;
    RouteResult result;
    // An empty collection is still a value: the reply must carry the collection kind with size 0,
    // not kind 0, which stands for no value.
    result.value.GetValue().SetCollection();
    WriteApiResponse(&holder.reply, result, nullptr);
    const HostReply& reply = holder.reply;
    EXPECT_EQ(reply.result.value.kind.Get(), static_cast<uint32_t>(NativeKindCollection));
    EXPECT_EQ(reply.result.value.collection.size.Get(), 0u);
    EXPECT_EQ(reply.result.error.Get(), nullptr);
    EXPECT_EQ(reply.status.Get(), 0u);
    // The two empty cases differ: an empty head text arrives as a real empty string, while an
    // empty header list arrives as a null pointer.
    ASSERT_NE(reply.headText.Get(), nullptr);
    EXPECT_STREQ(reply.headText.Get(), "");
    EXPECT_EQ(reply.headers.Get(), nullptr);
    EXPECT_EQ(reply.headerCount.Get(), 0u);
    EXPECT_EQ(reply.streamRead.Get(), nullptr);
    EXPECT_EQ(reply.streamDelete.Get(), nullptr);
}

TEST(ReplyWriterTest, EnumValuesTravelByName)
{
    Testing::SnackModule module;
    ZeroedReply holder;
    RouteResult result;
    // The value holds just the number 2 and a type id. The dispatcher passed to WriteApiResponse
    // is what lets the writer turn that pair into the name "Sour"; the other tests here need no
    // names and pass null.
    result.value.GetValue()["flavor"].SetEnum(2, &StaticTypeId<Testing::Flavor>());
    WriteApiResponse(&holder.reply, result, &module.dispatcher);
    const NativeValue& value = holder.reply.result.value;
    ASSERT_EQ(value.kind.Get(), static_cast<uint32_t>(NativeKindStructure));
    const NativeField& field = value.structure.data.Get()[0];
    EXPECT_STREQ(field.name.Get(), "flavor");
    // The name arrives as an owned string, so its text belongs to the reply and goes away with the
    // release.
    ASSERT_EQ(field.value.kind.Get(), static_cast<uint32_t>(NativeKindOwnedString));
    EXPECT_STREQ(field.value.text.data.Get(), "Sour");
}

TEST(ReplyWriterTest, ErrorAnswerHasNoValueAndAnOwnedText)
{
    ZeroedReply holder;
    RouteResult result;
    // A value is set before the error to show that the error wins: the reply must have kind 0 and
    // not the unsigned 3.
    result.value.GetValue().SetUnsigned(3);
    result.SetError("League service not available.");
    result.head.status = 500;
    WriteApiResponse(&holder.reply, result, nullptr);
    EXPECT_EQ(holder.reply.result.value.kind.Get(), 0u);
    EXPECT_STREQ(holder.reply.result.error.Get(), "League service not available.");
    EXPECT_EQ(holder.reply.result.errorOwned, 1u);
    EXPECT_EQ(holder.reply.status.Get(), 500u);
    FreeHostReply(&holder.reply);
    EXPECT_TRUE(IsAllZero(holder.reply));
}

TEST(ReplyWriterTest, HeadTextPairsAndOptionsAreCopied)
{
    // Modes 0, 1 and 3 pass through unchanged, while 4 and 0xFFFFFFFF are written as 0. The flag
    // has no such limit in this test, and 9 arrives as 9.
    const struct {
        uint32_t mode;
        uint32_t written;
    } modes[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0}, {0xFFFFFFFF, 0}};
    for (const auto& m : modes) {
        ZeroedReply holder;
        RouteResult result;
        result.options.flag = 9;
        result.options.mode = m.mode;
        result.head.status = 201;
        result.head.text = "Created";
        result.head.pairs["Location"] = "/x";
        result.head.pairs["Etag"] = "1";
        WriteApiResponse(&holder.reply, result, nullptr);
        const HostReply& reply = holder.reply;
        EXPECT_EQ(reply.responseFlag, 9u);
        EXPECT_EQ(reply.responseMode.Get(), m.written) << m.mode;
        EXPECT_EQ(reply.status.Get(), 201u);
        EXPECT_STREQ(reply.headText.Get(), "Created");
        ASSERT_EQ(reply.headerCount.Get(), 2u);
        // Collected into a map because the test does not depend on the order in which the headers
        // are written.
        std::map<std::string, std::string> pairs;
        for (uint32_t i = 0; i < 2; ++i) {
            pairs[reply.headers.Get()[i].name.Get()] = reply.headers.Get()[i].value.Get();
        }
        EXPECT_EQ(pairs, (std::map<std::string, std::string>{{"Etag", "1"}, {"Location", "/x"}}));
    }
}

TEST(ReplyWriterTest, StreamIsHandedToTheHostAndReleaseLeavesIt)
{
    ZeroedReply holder;
    RouteResult result;
    result.bodyStream = std::make_unique<ChunkStream>();
    WriteApiResponse(&holder.reply, result, nullptr);
    // Writing the reply takes the stream out of the result, so there is one owner at a time and
    // the result cannot delete what the host now holds.
    EXPECT_EQ(result.GetBodyStream(), nullptr);
    HostReply& reply = holder.reply;
    EXPECT_EQ(reply.streamSize.Get(), 5u);
    ASSERT_EQ(reply.streamRead.Get(), &ReadBodyStream);
    ASSERT_EQ(reply.streamDelete.Get(), &DeleteBodyStream);
    void* context = reply.streamContext.Get();
    char buffer[16] = {};
    // The size goes in as the buffer's capacity, 16, and comes back as the number of bytes read,
    // 5.
    uint32_t size = sizeof(buffer);
    bool more = true;
    EXPECT_TRUE(reply.streamRead.Get()(context, buffer, &size, &more));
    EXPECT_EQ(std::string(buffer, size), "chunk");
    EXPECT_FALSE(more);
    // Both the callback and the context are copied out first, because the release zeroes the
    // fields they are read from.
    const HostStreamDeleteCallback remove = reply.streamDelete.Get();
    FreeHostReply(&reply);  // the stream stays the host's to delete
    EXPECT_TRUE(IsAllZero(reply));
    remove(context);
    // Deleting a null context must be accepted as a no-op.
    DeleteBodyStream(nullptr);
}

TEST(ReplyWriterTest, StreamThatThrowsReportsAReadFailure)
{
    ThrowingStream stream;
    char buffer[4];
    uint32_t size = sizeof(buffer);
    bool more = false;
    // The exception must not cross the callback boundary; ReadBodyStream turns it into a false
    // return.
    EXPECT_FALSE(ReadBodyStream(&stream, buffer, &size, &more));
}

// Lets allocations of one size fail while installed, passing every other one on.
class FailingSize {
public:
    // The current hooks are saved first, since the destructor restores them and Alloc forwards to
    // them. The static pointer holds one instance, so two of these must not be alive at once.
    explicit FailingSize(size_t size) : saved_(GetAllocatorHooks()), size_(size)
    {
        // Set before the hook is installed, because Alloc reads it on its first call. The
        // destructor goes the other way round and clears it after the old hooks are back.
        active_ = this;
        SetAllocatorHooks(&Alloc, saved_.free, saved_.realloc, saved_.strdup, saved_.msize, saved_.user);
    }
    ~FailingSize()
    {
        SetAllocatorHooks(saved_.alloc, saved_.free, saved_.realloc, saved_.strdup, saved_.msize, saved_.user);
        active_ = nullptr;
    }

private:
    static void* Alloc(size_t size, void* user)
    {
        if (size == active_->size_) {
            return nullptr;
        }
        // Without an earlier alloc hook the request goes to malloc. The saved free hook stays
        // installed throughout, so blocks are still released by the partner of what allocated
        // them.
        return active_->saved_.alloc != nullptr ? active_->saved_.alloc(size, user) : std::malloc(size);
    }

    static inline FailingSize* active_ = nullptr;
    AllocatorHooks saved_;
    size_t size_;
};

TEST(ReplyWriterTest, ValueThatCannotBeHandedOverIsA400WithAnErrorText)
{
    ZeroedReply holder;
    RouteResult result;
    result.head.status = 0;
    for (int i = 0; i < 7; ++i) {
        result.value.GetValue().Append().SetUnsigned(static_cast<uint64_t>(i));
    }
    {
        // The reply's one block: the array, rounded to the block's alignment.
        const FailingSize failing(NativeBlock::Rounded(7 * sizeof(NativeValue)));
        WriteApiResponse(&holder.reply, result, nullptr);
    }
    EXPECT_EQ(holder.reply.status.Get(), 400u);
    EXPECT_EQ(holder.reply.result.value.kind.Get(), 0u);
    ASSERT_NE(holder.reply.result.error.Get(), nullptr);
    EXPECT_STREQ(holder.reply.result.error.Get(), kReplyValueNotConverted);
}

TEST(ReplyWriterTest, ValueWrittenAheadIsHandedOverAsTheDynamicValueWouldBe)
{
    Testing::SnackModule module;
    const std::vector<Testing::Snack> snacks = {{7, "crisps", Testing::Flavor::Sour}, {8, "", Testing::Flavor::Sweet}};
    const BindingTypeRecord* record = MakeMemberTypeRef<std::vector<Testing::Snack>>(&module.dispatcher).record;
    ASSERT_NE(record, nullptr);

    ZeroedReply ahead;
    RouteResult written;
    written.reply.Write(written.value, snacks, record, &module.dispatcher);
    ASSERT_TRUE(written.IsOk());
    ASSERT_TRUE(written.reply.IsSet());
    EXPECT_TRUE(written.value.GetValue().IsEmpty());
    WriteApiResponse(&ahead.reply, written, &module.dispatcher);
    EXPECT_FALSE(written.reply.IsSet()) << "the reply took the value over";

    ZeroedReply converted;
    RouteResult result;
    ToBindingProperty(result.value, snacks, &module.dispatcher);
    WriteApiResponse(&converted.reply, result, &module.dispatcher);
    EXPECT_EQ(Testing::DescribeNativeBlock(ahead.reply.result.value),
              Testing::DescribeNativeBlock(converted.reply.result.value));
    EXPECT_EQ(ahead.reply.result.error.Get(), nullptr);
    EXPECT_EQ(ahead.reply.status.Get(), 0u);
}

TEST(ReplyWriterTest, ValueWrittenAheadFailsLikeTheDynamicValue)
{
    // A record without its type: the failure is the answer's, as the dynamic value's would be.
    RouteResult unregistered;
    unregistered.reply.Write(unregistered.value, Testing::Snack{}, nullptr, nullptr);
    EXPECT_FALSE(unregistered.reply.IsSet());
    EXPECT_EQ(unregistered.value.GetError(), "Couldn't convert native value because it's an unregistered structure.");

    // A block that cannot be had is a value that cannot be handed over.
    ZeroedReply holder;
    RouteResult result;
    {
        const FailingSize failing(NativeBlock::Rounded(7 * sizeof(NativeValue)));
        result.reply.Write(result.value, std::vector<uint64_t>(7, 1), nullptr, nullptr);
    }
    ASSERT_TRUE(result.IsOk());
    EXPECT_TRUE(result.reply.IsSet());
    WriteApiResponse(&holder.reply, result, nullptr);
    EXPECT_EQ(holder.reply.status.Get(), 400u);
    EXPECT_EQ(holder.reply.result.value.kind.Get(), 0u);
    EXPECT_STREQ(holder.reply.result.error.Get(), kReplyValueNotConverted);
}

TEST(ReplyWriterTest, ErrorAnswerDropsAValueWrittenAhead)
{
    const auto answer = [] {
        ZeroedReply holder;
        RouteResult result;
        result.reply.Write(result.value, std::vector<std::string>{"a", "b"}, nullptr, nullptr);
        ASSERT_TRUE(result.reply.IsSet());
        result.SetError("League service not available.");
        EXPECT_FALSE(result.reply.IsSet());
        WriteApiResponse(&holder.reply, result, nullptr);
        EXPECT_EQ(holder.reply.result.value.kind.Get(), 0u);
        EXPECT_STREQ(holder.reply.result.error.Get(), "League service not available.");

        // One the reply never took goes with the result.
        RouteResult unsent;
        unsent.reply.Write(unsent.value, std::vector<std::string>{"c"}, nullptr, nullptr);
        RouteResult moved(std::move(unsent));
        EXPECT_TRUE(moved.reply.IsSet());
    };
    answer();  // the first answer sets up what every later one shares
    const int64_t before = Testing::LiveBlocks();
    answer();
    EXPECT_EQ(Testing::LiveBlocks(), before);
}

TEST(ReplyWriterTest, ReleaseOfAnEmptyReplyChangesNothing)
{
    HostReply reply;
    std::memset(&reply, 0, sizeof(reply));
    // Releasing must cope with a record that was never filled, and the call below with a null
    // pointer.
    FreeHostReply(&reply);
    EXPECT_TRUE(IsAllZero(reply));
    FreeHostReply(nullptr);
}

}  // namespace
}  // namespace Vorn

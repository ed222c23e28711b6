// The answer records: error answers built by the helpers, typed answers, and how a RouteResult
// is copied, moved and filled from an HttpResponse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/endpoint_response.h"
#include "api/http_response.h"
#include "api/route_result.h"

namespace Vorn {
namespace {

// A stream that counts its own deletion.
class CountedStream final : public BodyStream {
public:
    // Keeps a reference to the caller's counter, so the counter must be declared before whatever
    // owns the stream and outlive it.
    explicit CountedStream(int& deleted) : deleted_(deleted) {}
    ~CountedStream() override { ++deleted_; }
    bool Read(char*, uint32_t* size, bool* more) override
    {
        *size = 0;
        *more = false;
        return true;
    }
    uint32_t Size() const override { return 0; }

private:
    int& deleted_;
};

TEST(HttpResponseTest, HelpersBuildErrorAnswers)
{
    // "Server said 100%s" must come back unchanged, which shows that the message is not used as a
    // format string. An empty message gets the standard text instead.
    const struct {
        HttpResponse response;
        const char* text;
        uint32_t status;
    } cases[] = {
        {MakeHttpResponse(403, "Unable to delete notification"), "Unable to delete notification", 403},
        {MakeInternalServerErrorResponse(""), "Internal server error", 500},
        {MakeInternalServerErrorResponse("Server said 100%s"), "Server said 100%s", 500},
        {MakeInternalServerError("League service not available."), "League service not available.", 500},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.response.ok);
        EXPECT_EQ(c.response.text, c.text);
        EXPECT_EQ(c.response.head.status, c.status);
        EXPECT_TRUE(c.response.head.text.empty());
        EXPECT_TRUE(c.response.head.pairs.empty());
        EXPECT_EQ(c.response.bodyStream, nullptr);
    }
    // A response built without a helper counts as a success, so an error has to be set explicitly.
    EXPECT_TRUE(HttpResponse{}.ok);
}

TEST(EndpointResponseTest, HoldsAValueOrTakesAnErrorAnswerOverWhole)
{
    const EndpointResponse<std::vector<int>> value(std::vector<int>{1, 2});
    EXPECT_TRUE(value.IsOk());
    EXPECT_EQ(value.value, (std::vector<int>{1, 2}));

    int deleted = 0;
    HttpResponse response = MakeHttpResponse(418, "teapot");
    response.head.pairs["a"] = "b";
    response.bodyStream = std::make_unique<CountedStream>(deleted);
    const EndpointResponse<std::vector<int>> error(std::move(response));
    EXPECT_FALSE(error.IsOk());
    // An error answer leaves the value at its default, here an empty vector, so callers have to
    // ask IsOk before they use it.
    EXPECT_TRUE(error.value.empty());
    EXPECT_EQ(error.response.text, "teapot");
    EXPECT_EQ(error.response.head.status, 418u);
    EXPECT_EQ(error.response.head.pairs.size(), 1u);
    EXPECT_NE(error.response.bodyStream, nullptr);
    // The response was moved in as a whole, so the stream changed owner without being deleted and
    // the counter is still 0.
    EXPECT_EQ(response.bodyStream, nullptr);
    EXPECT_EQ(deleted, 0);
}

TEST(RouteResultTest, FromHttpResponseKeepsTheHeadAndFailsOnErrors)
{
    int deleted = 0;
    HttpResponse ok;
    ok.head.status = 201;
    ok.head.pairs["k"] = "v";
    ok.options.mode = 2;
    ok.bodyStream = std::make_unique<CountedStream>(deleted);
    const RouteResult fromOk = RouteResult::FromHttpResponse(std::move(ok));
    EXPECT_TRUE(fromOk.IsOk());
    // The response has no typed value to pass on, so the result is a success with an empty value.
    EXPECT_TRUE(fromOk.value.GetValue().IsEmpty());
    EXPECT_EQ(fromOk.head.status, 201u);
    EXPECT_EQ(fromOk.head.pairs.at("k"), "v");
    EXPECT_EQ(fromOk.options.mode, 2u);
    EXPECT_NE(fromOk.GetBodyStream(), nullptr);

    HttpResponse error = MakeHttpResponse(403, "refused");
    // Both streams share one counter. The first is still held by fromOk, so the single deletion
    // seen below is the one dropped with the error answer.
    error.bodyStream = std::make_unique<CountedStream>(deleted);
    const RouteResult fromError = RouteResult::FromHttpResponse(std::move(error));
    EXPECT_FALSE(fromError.IsOk());
    EXPECT_EQ(fromError.value.GetError(), "refused");
    EXPECT_EQ(fromError.head.status, 403u);
    // An error answer never carries a body stream; its head and status are kept.
    EXPECT_EQ(fromError.GetBodyStream(), nullptr);
    EXPECT_EQ(deleted, 1);
}

TEST(RouteResultTest, CopiesLeaveTheStreamMovesTakeIt)
{
    int deleted = 0;
    RouteResult original;
    original.value.GetValue().SetUnsigned(5);
    original.head.status = 7;
    original.head.text = "head";
    original.bodyStream = std::make_unique<CountedStream>(deleted);

    // A stream has one owner and cannot be duplicated. Copying therefore takes the value and head
    // but leaves the stream with the original, which must still have it afterwards.
    const RouteResult copy(original);
    EXPECT_EQ(copy.value.GetValue().GetUnsigned(), 5u);
    EXPECT_EQ(copy.head.status, 7u);
    EXPECT_EQ(copy.head.text, "head");
    EXPECT_EQ(copy.GetBodyStream(), nullptr);
    EXPECT_NE(original.GetBodyStream(), nullptr);

    RouteResult target;
    // The target gets its own stream first, to show that move assignment frees what it replaces
    // rather than leaking it.
    target.bodyStream = std::make_unique<CountedStream>(deleted);
    target = std::move(original);
    EXPECT_EQ(deleted, 1);  // the target's old stream
    EXPECT_NE(target.GetBodyStream(), nullptr);
    EXPECT_EQ(target.value.GetValue().GetUnsigned(), 5u);

    // Setting an error also drops the stream that was just moved in. That is the second deletion:
    // one for the replaced stream and one here.
    target.SetError("failed");
    EXPECT_FALSE(target.IsOk());
    EXPECT_EQ(target.value.GetError(), "failed");
    EXPECT_EQ(target.GetBodyStream(), nullptr);
    EXPECT_EQ(deleted, 2);
}

TEST(RouteResultTest, DefaultResultIsOkEmptyAndWithoutStatus)
{
    // The shared default must be neutral, since copies start from it: success, no value, status 0,
    // and no options set.
    const RouteResult copy(DefaultRouteResult);
    EXPECT_TRUE(copy.IsOk());
    EXPECT_TRUE(copy.value.GetValue().IsEmpty());
    EXPECT_EQ(copy.head.status, 0u);
    EXPECT_EQ(copy.options.flag, 0u);
    EXPECT_EQ(copy.options.mode, 0u);
}

}  // namespace
}  // namespace Vorn

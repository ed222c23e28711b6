// The simulated host reading the real plugin's endpoints and answering requests through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/host_demo.h"
#include "plugin_fixture.h"
#include "support/native_system.h"
#include "support/read_all.h"

namespace {

// The method is passed to CallEndpoint as a number; the error expected below spells this one out
// as GET.
constexpr uint32_t kGet = 2;

using EndpointsTest = PluginFixture;

// Every function counted at registration must show up as an endpoint, so a list cut short gives a
// smaller size here.
TEST_F(EndpointsTest, RegistrationRecordReadsByCountAndByLinks)
{
    LoadAndStart();
    EXPECT_EQ(session_->RegistrationError(), "");
    EXPECT_EQ(session_->Endpoints().size(), session_->Counts().functions);
}

// The source tells the host's own 404 from one a plugin handler might return. The query is left
// out of the error, and an unmatched request is not counted as a host error.
TEST_F(EndpointsTest, RequestNoEndpointTakesIsAnsweredByTheHost)
{
    LoadAndStart();
    const TavHost::HostResponse response = session_->CallEndpoint(kGet, "/yev-leagues/v9/none?x=1");
    EXPECT_EQ(response.source, TavHost::HostResponse::Source::Host);
    EXPECT_EQ(response.status, 404u);
    EXPECT_EQ(response.error, "No endpoint for GET /yev-leagues/v9/none");
    EXPECT_TRUE(host_.Errors().empty()) << testing::PrintToString(host_.Errors());
}

TEST(TavHostRequestsTest, PrintsEachAnswerWithItsStatus)
{
    TavHost::DemoOptions options;
    options.pluginPath = YEV_PLUGIN_PATH;
    options.requests = {"GET /yev-leagues/v9/none?x=1", "POST /yev-leagues/v9/none"};
    std::FILE* out = Vorn::Testing::TemporaryFile();
    std::FILE* err = Vorn::Testing::TemporaryFile();
    const int code = TavHost::RunDemo(options, out, err);
    const std::string printed = TavHost::Testing::ReadAll(out);
    const std::string errors = TavHost::Testing::ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(code, TavHost::kExitOk) << errors;
    EXPECT_NE(printed.find("answers:\n"
                           "  GET /yev-leagues/v9/none?x=1 -> 404, error: No endpoint for GET /yev-leagues/v9/none\n"
                           "  POST /yev-leagues/v9/none -> 404, error: No endpoint for POST /yev-leagues/v9/none\n"),
              std::string::npos)
        << printed;
}

}  // namespace

// Reading a plugin's registration record: endpoints with their locations, event names, and
// records whose counts and links disagree.
#include "host/registration_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TavHost {
namespace {

// Never called; the tests compare its address.
void OnRequest(Vorn::HostReply*, const Vorn::HostRequest*) {}

// Two endpoints and one event, laid out and linked as a plugin hands them over.
class RegistrationReaderTest : public ::testing::Test {
protected:
    // Zeroing comes first because the fields not set below rely on it: a null next ends a chain,
    // and a zero argumentCount means no locations.
    RegistrationReaderTest()
    {
        std::memset(functions, 0, sizeof functions);
        std::memset(locations, 0, sizeof locations);
        std::memset(&event, 0, sizeof event);
        std::memset(&record, 0, sizeof record);

        // The link points at the function part inside the next endpoint, not at the endpoint
        // itself, so the reader has to get from there to the path, method and callback around it.
        functions[0].function.next.Set(&functions[1].function);
        functions[0].function.name.Set("GetYevLeaguesV2Tiers");
        functions[0].function.hostContext.Set(&contexts[0]);
        // Has to agree with the two entries chained from argumentLocations below, or reading the
        // endpoint fails.
        functions[0].function.argumentCount.Set(2);
        functions[0].requestCallback.Set(&OnRequest);
        functions[0].path.Set("/yev-leagues/v2/tiers");
        functions[0].method.Set(2);
        functions[0].argumentLocations.Set(&locations[0]);
        locations[0].next.Set(&locations[1]);
        locations[0].location.Set(1);
        locations[1].location.Set(1);

        functions[1].function.name.Set("PostYevLeaguesV2NotificationsByIdAcknowledge");
        functions[1].function.hostContext.Set(&contexts[1]);
        functions[1].requestCallback.Set(&OnRequest);
        functions[1].path.Set("/yev-leagues/v2/notifications/{id}/acknowledge");
        functions[1].method.Set(6);

        event.name.Set("OnJsonApiEvent");
        record.functions.Set(functions);
        record.functionCount.Set(2);
        record.events.Set(&event);
        record.eventCount.Set(1);
    }

    // The values don't matter; the two addresses let a test see which endpoint a context came
    // from.
    int contexts[2] = {};
    Vorn::HttpFunctionInfo functions[2];
    Vorn::ArgumentLocationEntry locations[2];
    Vorn::NativeEventInfo event;
    Vorn::HostRegistrationRecord record;
};

TEST_F(RegistrationReaderTest, ReadsEndpointsInLinkOrder)
{
    std::vector<EndpointInfo> endpoints;
    std::string error;
    ASSERT_TRUE(ReadEndpoints(record, &endpoints, &error)) << error;
    ASSERT_EQ(endpoints.size(), 2u);
    EXPECT_EQ(endpoints[0].name, "GetYevLeaguesV2Tiers");
    EXPECT_EQ(endpoints[0].path, "/yev-leagues/v2/tiers");
    EXPECT_EQ(MethodText(endpoints[0].method, endpoints[0].methodText), "GET");
    // Both arguments have location 1, and the list keeps one entry per argument without merging
    // equal ones.
    EXPECT_EQ(endpoints[0].argumentLocations, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(endpoints[0].context, &contexts[0]);
    EXPECT_EQ(endpoints[0].callback, &OnRequest);
    EXPECT_EQ(MethodText(endpoints[1].method, endpoints[1].methodText), "POST");
    EXPECT_TRUE(endpoints[1].argumentLocations.empty());
}

TEST_F(RegistrationReaderTest, ReadsEventNames)
{
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(ReadEventNames(record, &names, &error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"OnJsonApiEvent"}));
}

TEST_F(RegistrationReaderTest, EmptyTablesAreNotReadAtAll)
{
    Vorn::HostRegistrationRecord empty;
    std::memset(&empty, 0, sizeof empty);
    // A dangling pointer with a zero count must not be followed.
    empty.types.Set(reinterpret_cast<Vorn::NativeTypeInfo*>(0x10));
    // The old entry shows that a successful read of an empty table clears the output instead of
    // leaving it as it was.
    std::vector<std::string> names{"stale"};
    std::string error;
    EXPECT_TRUE(ReadTypeNames(empty, &names, &error));
    EXPECT_TRUE(names.empty());
}

// The count and the chain are checked against each other in both directions: a chain that ends too
// soon and a last record that still links onward are both errors.
TEST_F(RegistrationReaderTest, RejectsCountsTheLinksDoNotMatch)
{
    std::vector<EndpointInfo> endpoints;
    std::string error;

    record.functionCount.Set(3);
    EXPECT_FALSE(ReadEndpoints(record, &endpoints, &error));
    EXPECT_EQ(error, "endpoints: 3 announced, the links end after 2");

    // The first endpoint still links to the second, so stopping after one would silently drop a
    // record.
    record.functionCount.Set(1);
    EXPECT_FALSE(ReadEndpoints(record, &endpoints, &error));
    EXPECT_EQ(error, "endpoints: the last of 1 links to another record");

    // The endpoint count is made right again so that the shortened argument chain is the one
    // mismatch left.
    record.functionCount.Set(2);
    locations[0].next.Set(nullptr);
    EXPECT_FALSE(ReadEndpoints(record, &endpoints, &error));
    EXPECT_EQ(error, "argument locations of GetYevLeaguesV2Tiers: 2 announced, the links end after 1");
    EXPECT_TRUE(endpoints.empty());
}

TEST_F(RegistrationReaderTest, RejectsAnEndpointWithoutACallback)
{
    // The first endpoint stays valid, so the check has to cover those further down the chain as
    // well.
    functions[1].requestCallback.Set(nullptr);
    std::vector<EndpointInfo> endpoints;
    std::string error;
    EXPECT_FALSE(ReadEndpoints(record, &endpoints, &error));
    EXPECT_NE(error.find("no request callback"), std::string::npos);
}

}  // namespace
}  // namespace TavHost

/*
 * Checks how method codes and route paths become function names, and how method codes map to
 * method text. The table test goes through FunctionNameFromMethod with numeric codes, two single
 * cases hand method text straight to FunctionNameFromEndpoint, and the last test covers
 * GetHttpMethodName and ToHttpMethod. The tests share no state and can run in any order.
 */
#include "api/function_name.h"

#include <gtest/gtest.h>

#include "api/http_method.h"

namespace Vorn {
namespace {

struct NameCase {
    uint32_t method;
    const char* path;
    const char* name;
};

TEST(FunctionNameTest, NamesTheLeaguesEndpoints)
{
    // Codes 0 and 9 add no prefix, so 9 with "/x" gives just "X". Punctuation is dropped and the
    // letter after it is capitalised: "/a_b.c+d!e" with code 1 becomes "Delete" plus "ABCDE".
    const NameCase cases[] = {
        {2, "/yev-leagues/v1/summoner-leagues/{summonerId}", "GetYevLeaguesV1SummonerLeaguesBySummonerId"},
        {2, "/yev-leagues/v1/challenger-leagues", "GetYevLeaguesV1ChallengerLeagues"},
        {2, "/yev-leagues/v1/teams/{id}", "GetYevLeaguesV1TeamsById"},
        {2, "/yev-leagues/v1/summoner-top-champs/{summonerId}", "GetYevLeaguesV1SummonerTopChampsBySummonerId"},
        {2, "/yev-leagues/v2/notifications", "GetYevLeaguesV2Notifications"},
        {2, "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues",
         "GetYevLeaguesV2SummonerLeaguesCurrentSummonerSignedLeagues"},
        {6, "/yev-leagues/v2/notifications/{id}/acknowledge", "PostYevLeaguesV2NotificationsByIdAcknowledge"},
        {2, "/yev-leagues/v2/tiers", "GetYevLeaguesV2Tiers"},
        {1, "/a_b.c+d!e", "DeleteABCDE"},
        {0, "yev-leagues", "YevLeagues"},
        {9, "/x", "X"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(FunctionNameFromMethod(c.method, c.path), c.name) << c.path;
    }
}

TEST(FunctionNameTest, ShortPluginNameBecomesTheTypePrefix)
{
    EXPECT_EQ(FunctionNameFromEndpoint("", "yev-leagues"), "YevLeagues");
}

TEST(FunctionNameTest, MethodTextIsCapitalisedOnceAndKeepsTheRestLower)
{
    EXPECT_EQ(FunctionNameFromEndpoint("PROPFIND", "/items"), "PropfindItems");
}

TEST(HttpMethodTest, NamesAndCodesCrossingTheBoundary)
{
    EXPECT_STREQ(GetHttpMethodName(1), "DELETE");
    EXPECT_STREQ(GetHttpMethodName(7), "PUT");
    EXPECT_STREQ(GetHttpMethodName(0), "");
    EXPECT_STREQ(GetHttpMethodName(8), "");
    EXPECT_STREQ(GetHttpMethodName(0xFFFFFFFFu), "");
    // Code 8 is kept although its name is empty, while 9 falls back to 0.
    EXPECT_EQ(ToHttpMethod(8), 8u);
    EXPECT_EQ(ToHttpMethod(9), 0u);
    EXPECT_EQ(ToHttpMethod(3), 3u);
}

}  // namespace
}  // namespace Vorn

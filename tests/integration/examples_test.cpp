// The league-lists and ranked-session examples run through the real plugin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_run.h"

namespace TavHost {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// The run must succeed although the last request answers 500: an error status is a result the
// example shows, not a failure of the run. Members are compared as JSON text, which is why
// expected strings keep their quotes.
TEST(ExamplesTest, LeagueListsShowOwnAndOtherLeaguesAndTheApexLeaguesOfTheQueuesThatAnswered)
{
    const Testing::ExampleReport report = Testing::RunExample("league-lists.json");
    ASSERT_EQ(report.exitCode, kExitOk) << report.errors << report.text;
    EXPECT_TRUE(report.failures.empty()) << report.text;

    EXPECT_THAT(report.statuses, ElementsAre("200", "200", "200", "500")) << report.text;
    // The order is exact: one call for the player's own leagues, one for summoner 4711, then
    // challenger and master for each of three queues in turn. A payload is itself JSON inside a
    // string, hence the escaped quotes.
    EXPECT_THAT(report.calls, ElementsAre(R"("leagues.getAllMyLeagues" "")",
                                          R"("leagues.getAllLeaguesForPlayer" "[4711]")",
                                          R"("leagues.getChallengerLeague" "[\"RANKED_SOLO_5x5\"]")",
                                          R"("leagues.getMasterLeagueTopX" "[\"RANKED_SOLO_5x5\",\"200\"]")",
                                          R"("leagues.getChallengerLeague" "[\"RANKED_FLEX_TT\"]")",
                                          R"("leagues.getMasterLeagueTopX" "[\"RANKED_FLEX_TT\",\"200\"]")",
                                          R"("leagues.getChallengerLeague" "[\"RANKED_FLEX_SR\"]")",
                                          R"("leagues.getMasterLeagueTopX" "[\"RANKED_FLEX_SR\",\"200\"]")"))
        << report.text;
    // The player's own leagues: the name cleaned, divisions in rank order.
    const std::string own = Testing::Member(report.requests[0], "value");
    EXPECT_THAT(own, HasSubstr(R"("leagueName":"AshesWardens")"));
    // The closing quote in the search text keeps "I" from matching the start of "II". If "I" were
    // missing, find would return npos, the largest value, and the comparison would fail.
    EXPECT_LT(own.find(R"("leagueRank":"I")"), own.find(R"("leagueRank":"II")"));
    // The flex queue whose calls failed is missing from the apex answer.
    const std::string apex = Testing::Member(report.requests[2], "value");
    EXPECT_THAT(apex, HasSubstr(R"("queueType":"SOLO5V5")"));
    EXPECT_THAT(apex, HasSubstr(R"("queueType":"FLEXSR")"));
    EXPECT_THAT(apex, testing::Not(HasSubstr(R"("queueType":"FLEXTT")")));
    EXPECT_EQ(Testing::Member(report.requests[3], "error"), R"("League service not available.")");
    // Reading leagues must not publish anything, so a single event here fails the test.
    EXPECT_TRUE(report.events.empty()) << report.text;
}

// Follows one session through sign-in, a game and an acknowledgement, checking both what goes to
// the server and what is published.
TEST(ExamplesTest, RankedSessionSignsTheDraftHoldsNotificationsBackAndAcknowledgesOnTheServer)
{
    const Testing::ExampleReport report = Testing::RunExample("ranked-session.json");
    ASSERT_EQ(report.exitCode, kExitOk) << report.errors << report.text;
    EXPECT_TRUE(report.failures.empty()) << report.text;

    EXPECT_THAT(report.statuses, ElementsAre("200", "200", "200", "200", "200")) << report.text;
    // The data packet's notification and the acknowledged one go to the server.
    ASSERT_EQ(report.invokes.size(), 2u) << report.text;
    // Index 1 is the later of the two invokes, the acknowledgement.
    EXPECT_THAT(report.invokes[1], HasSubstr(R"("clientFacadeService.callPersistenceMessaging")"));
    EXPECT_THAT(report.invokes[1], HasSubstr(R"("command":"ack")"));
    bool draft = false;
    // The draft call may stand anywhere among the service calls, so their number and order can
    // change without breaking this test.
    for (const std::string& call : report.calls) {
        draft = draft || call.find("rosterforge-draft.setJwtAsGameCustomizationV1") != std::string::npos;
    }
    EXPECT_TRUE(draft) << report.text;
    // Contains allows for further events. The two checked differ in kind: the summoner's list is
    // an update, the signed list a creation.
    EXPECT_THAT(report.events,
                Contains(R"("OnJsonApiEvent_yev-leagues_v1_summoner-leagues" "/yev-leagues/v1/summoner-leagues/21" "Update")"));
    EXPECT_THAT(report.events,
                Contains(R"("OnJsonApiEvent_yev-leagues_v2_summoner-leagues" "/yev-leagues/v2/summoner-leagues/current-summoner/signed-leagues" "Create")"));
    // The server message came during the game: listed only after it.
    const std::string during = Testing::Member(report.requests[2], "value");
    const std::string after = Testing::Member(report.requests[3], "value");
    // The same text must be absent from the third answer and present in the fourth, which shows
    // the message was held and not lost.
    EXPECT_THAT(during, testing::Not(HasSubstr("MINISERIES_START")));
    EXPECT_THAT(after, HasSubstr("MINISERIES_START"));
}

}  // namespace
}  // namespace TavHost

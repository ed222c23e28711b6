/*
 * Chooses the message key and title key of a league notification from its notify reason, with
 * tier, rank, series wins or inactivity refining some cases. A reason without a case of its own
 * still gets an answer: the message key carries the reason itself, and the title falls back to a
 * general one. Server queue types are turned into names separately.
 */
#include "leagues/league_notification_texts.h"

#include "leagues/league_constants.h"

namespace Vorn::Client::Leagues {
namespace {

constexpr std::string_view kMessageKey = "LEAGUES_MESSAGE_%1";
constexpr std::string_view kPromoHelperKey = "LEAGUES_MESSAGE_PROMOHELPER_%1";
constexpr std::string_view kPromoHelperSingularKey = "LEAGUES_MESSAGE_PROMOHELPER_%1_SINGULAR";
constexpr std::string_view kPromoHelperPluralKey = "LEAGUES_MESSAGE_PROMOHELPER_%1_PLURAL";
constexpr char kDecayKey[] = "LEAGUES_SYSTEM_DECAY";
constexpr char kSeriesEndedDecayKey[] = "LEAGUES_SYSTEM_SERIES_ENDED_DECAY";
constexpr char kSeriesEndedKey[] = "LEAGUES_SYSTEM_SERIES_ENDED";
constexpr char kRankOne[] = "I";

// The key with the notify reason in place of its "%1". Done by hand rather than through the
// message formatter: a reason is the server's text, of any length, and is taken whole.
std::string WithReason(std::string_view key, std::string_view reason)
{
    // The key must contain "%1", as the four reason keys above do. In kMessageKey it is found at
    // 16, so 16 characters, the reason and an empty rest are joined; a "%1" inside the reason
    // stays as it is.
    const size_t at = key.find("%1");
    std::string text;
    text.reserve(key.size() + reason.size());
    text.append(key.substr(0, at));
    text.append(reason);
    text.append(key.substr(at + 2));
    return text;
}

}  // namespace

bool IsPromoHelperTier(std::string_view tier, std::string_view rank)
{
    const LeagueNotificationTextTable& texts = LeagueNotificationTexts;
    if (tier == texts.bronze || tier == texts.silver) {
        return true;
    }
    // Any gold rank other than exactly "I" passes, even an empty one.
    return tier == texts.gold && rank != kRankOne;
}

std::string GetNotificationMessageKey(const Api::LeagueNotificationResource& notification)
{
    const LeagueNotificationTextTable& texts = LeagueNotificationTexts;
    const Api::LeagueNotificationItem& data = notification.data;
    const std::string& reason = data.notifyReason;
    const bool promoHelper = IsPromoHelperTier(data.tier, data.rank);

    if (reason == texts.leagueDemoted || reason == texts.miniseriesLost) {
        return WithReason(promoHelper ? kPromoHelperKey : kMessageKey, reason);
    }
    if (reason == texts.miniseriesStart) {
        // Zero wins take the plain text even in a helper tier; there, 1 win selects the singular
        // key and other counts the plural.
        if (!promoHelper || data.miniseriesWins == 0) {
            return WithReason(kMessageKey, reason);
        }
        return WithReason(data.miniseriesWins == 1 ? kPromoHelperSingularKey : kPromoHelperPluralKey, reason);
    }
    if (reason == texts.leagueUpdateDecay) {
        return kDecayKey;
    }
    if (reason == texts.miniseriesCancel) {
        // Both conditions are needed: an inactive status without the display flag gives the plain
        // series-ended key.
        const bool decayed = data.displayDecayWarning && data.inactivityStatus == texts.inactive;
        return decayed ? kSeriesEndedDecayKey : kSeriesEndedKey;
    }
    return WithReason(kMessageKey, reason);
}

std::string GetNotificationTitleKey(const Api::LeagueNotificationItem& data)
{
    const auto found = NotifyReasonTitleKeys.find(data.notifyReason);
    if (found == NotifyReasonTitleKeys.end()) {
        return LeagueNotificationTexts.generalLeagueUpdateTitle;
    }
    // The suffix is added only when the table has an entry for the reason; the general title above
    // gets none.
    if (data.notifyReason == LeagueNotificationTexts.miniseriesCancel) {
        // The series-ended title names its queue.
        return found->second + data.queueType;
    }
    return found->second;
}

const char* QueueTypeName(LCDS::LeaguesLcdsQueueType queueType) noexcept
{
    // No default case: a value outside the three falls out of the switch to "NONE".
    switch (queueType) {
        case LCDS::LeaguesLcdsQueueType::RANKED_SOLO_5x5:
            return "SOLO5V5";
        case LCDS::LeaguesLcdsQueueType::RANKED_FLEX_SR:
            return "FLEXSR";
        case LCDS::LeaguesLcdsQueueType::RANKED_FLEX_TT:
            return "FLEXTT";
    }
    return "NONE";
}

}  // namespace Vorn::Client::Leagues

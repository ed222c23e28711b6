/*
 * Makes scripted answers for a GameServer out of known good ones, damaging some at random.
 * AddGoodAnswers must fill the two answer maps first; Script then draws a number of answers for
 * each key, and each draw copies a good answer before changing it. The choices come from the one
 * generator behind Below, so adding, removing or reordering a draw changes the later ones for the
 * same seed. Counters record which kind of answer was made, and broken tokens that still look like
 * tokens are kept aside.
 */
#include "host/fault_plan.h"

#include <iterator>
#include <utility>

#include "host/token_minter.h"

namespace TavHost {

namespace {

// BreakJwts looks for this after an opening quote, and HasTokenShape wants it at the start of the
// first two segments.
constexpr std::string_view kTokenStart = "eyJ";

// The keys of a section and how many answers each has (an array of answers or one).
std::vector<std::pair<std::string, size_t>> SectionKeys(const Vorn::NativeValue& section)
{
    std::vector<std::pair<std::string, size_t>> keys;
    if (section.kind.Get() != Vorn::NativeKindStructure || section.structure.data.Get() == nullptr) return keys;
    for (uint32_t i = 0; i < section.structure.size.Get(); ++i) {
        const Vorn::NativeField& field = section.structure.data.Get()[i];
        // An array of three answers counts 3, an empty array 0, and a value of another kind 1.
        const bool many = field.value.kind.Get() == Vorn::NativeKindCollection;
        keys.emplace_back(field.name.Get() != nullptr ? field.name.Get() : "",
                          many ? field.value.collection.size.Get() : 1);
    }
    return keys;
}

// Payloads no service method takes: other kinds, broken JSON, numbers out of every range, nesting
// far past any limit, bytes that are no UTF-8.
std::vector<std::string> MisfitPayloads()
{
    // The last two entries open 100000 and 3004 levels and leave their arrays unclosed, so they
    // are broken JSON as well as deep.
    return {
        "",
        "null",
        "42",
        "[]",
        "{}",
        "\"%n%s%x%p\"",
        "not json {0}",
        "{\"summonerLeagues\":7}",
        "{\"summonerLeagues\":[{\"tier\":{\"x\":1},\"rank\":[],\"leaguePoints\":\"many\"}]}",
        "{\"summonerLeagues\":[{\"queueType\":\"%s%n\",\"jwt\":42}]}",
        "[{\"playerOrTeamId\":-1,\"tier\":\"GOLD\",\"rank\":\"V\"}]",
        "{\"entries\":[{\"leaguePoints\":1e999999}],\"nextApexUpdate\":18446744073709551616}",
        "{\"entries\":[{\"leaguePoints\":-9223372036854775809}]}",
        "\"\xff\xfe\xc0\x80\"",
        std::string(100000, '['),
        "{\"a\":{\"a\":{\"a\":{\"a\":" + std::string(3000, '[') + "}}}}",
    };
}

// Three segments, the first two starting as an encoded JSON object does.
bool HasTokenShape(std::string_view token)
{
    const size_t firstDot = token.find('.');
    // The missing dot must be ruled out here: npos + 1 is 0, and rest would then be the whole
    // token. "eyJa.eyJb.c" passes and "eyJa.eyJb" does not; more than three segments also pass.
    if (token.substr(0, kTokenStart.size()) != kTokenStart || firstDot == std::string_view::npos) return false;
    const std::string_view rest = token.substr(firstDot + 1);
    return rest.substr(0, kTokenStart.size()) == kTokenStart && rest.find('.') != std::string_view::npos;
}

}  // namespace

std::string BreakJwts(std::string_view text, const std::function<size_t(size_t)>& pick, std::vector<std::string>* made)
{
    // Rebuilds the text piece by piece: copied is where the part not yet written to out begins,
    // and at is where the next search starts. In {"t":"eyJa.eyJb.c"} the token runs from 6 to 17,
    // so the first 6 characters are copied, the replacement is added, and copied becomes 17.
    std::string out;
    size_t copied = 0;
    size_t at = 0;
    while ((at = text.find(std::string("\"") + std::string(kTokenStart), at)) != std::string_view::npos) {
        const size_t start = at + 1;
        const size_t end = text.find('"', start);
        // A token without a closing quote ends the search; it is copied unchanged with the tail.
        if (end == std::string_view::npos) break;
        const std::string token(text.substr(start, end - start));
        const size_t firstDot = token.find('.');
        const size_t secondDot = firstDot == std::string::npos ? std::string::npos : token.find('.', firstDot + 1);
        const std::string header = token.substr(0, firstDot);
        // With only one dot the length wraps to a huge number, which substr cuts to the end of the
        // token: "a.b" gives the payload "b".
        const std::string payload =
            firstDot == std::string::npos ? "" : token.substr(firstDot + 1, secondDot - firstDot - 1);
        const std::string signature = secondDot == std::string::npos ? "" : token.substr(secondDot + 1);
        const auto withHeader = [&](std::string_view json) {
            return Base64UrlEncode(json) + "." + payload + "." + signature;
        };
        const std::string broken[] = {
            header + "." + payload,
            header + ".eyJ%n%s{0}." + signature,
            token + ".eyJ",
            "",
            withHeader("{\"alg\":\"none\",\"exp\":\"soon\"}"),
            withHeader("{\"alg\":\"none\",\"exp\":1e300}"),
            withHeader("[1,2,3]"),
            withHeader("{\"alg\":\"none\",\"exp\":-5}"),
            withHeader("{\"alg\":\"none\",\"exp\":9223372036854775807}"),
            withHeader("{\"alg\":\"none\",\"exp\":-9223372036854775808}"),
            std::string(kTokenStart),
        };
        // The remainder keeps the index in range whatever pick returns.
        const std::string& chosen = broken[pick(std::size(broken)) % std::size(broken)];
        // A token replaced by nothing is not reported to the caller.
        if (made != nullptr && !chosen.empty()) made->push_back(chosen);
        out.append(text, copied, start - copied);
        out += chosen;
        // The closing quote is left for the next append, but the search goes on after it, so that
        // it is not taken for an opening quote.
        copied = end;
        at = end + 1;
    }
    out.append(text, copied);
    return out;
}

FaultPlan::FaultPlan(uint32_t seed) : random_(seed) {}

size_t FaultPlan::Below(size_t bound)
{
    // With a bound of 0 the subtraction would wrap, so 0 comes back without a draw. A caller that
    // indexes with the result still needs a list that is not empty.
    return bound == 0 ? 0 : std::uniform_int_distribution<size_t>(0, bound - 1)(random_);
}

std::string FaultPlan::FormatText()
{
    return kFormatTexts[Below(std::size(kFormatTexts))];
}

bool FaultPlan::AddGoodAnswers(const Vorn::NativeValue& serviceProxy, const Vorn::NativeValue& lcds, std::string* error)
{
    // Serves only as a parser here: it loads the sections, and its answers are then taken out one
    // by one. Both loads come before anything is stored, so a failure leaves the plan as it was.
    GameServer read;
    if (serviceProxy.kind.Get() != Vorn::NativeKindEmpty && !read.LoadServiceProxyScripts(serviceProxy, error)) {
        return false;
    }
    if (lcds.kind.Get() != Vorn::NativeKindEmpty && !read.LoadLcdsScripts(lcds, error)) return false;
    for (const auto& [key, count] : SectionKeys(serviceProxy)) {
        for (size_t i = 0; i < count; ++i) {
            // Dereferenced unchecked, so the count from SectionKeys must agree with the answers
            // that were loaded.
            ServiceProxyScript answer = *read.NextServiceProxyAnswer(key);
            // A key enters the map only along with a good answer, so no stored list is empty. The
            // random picks below depend on that.
            if (answer.error.empty() && !answer.requestError) serviceProxy_[key].push_back(std::move(answer));
        }
    }
    for (const auto& [key, count] : SectionKeys(lcds)) {
        for (size_t i = 0; i < count; ++i) {
            LcdsScript answer = *read.NextLcdsAnswer(key);
            if (!answer.error) lcds_[key].push_back(std::move(answer));
        }
    }
    return true;
}

void FaultPlan::Script(GameServer& server, size_t count, bool withFaults)
{
    for (const auto& entry : serviceProxy_) {
        std::vector<ServiceProxyScript> answers;
        // The key comes from the map itself, so the lookup inside ServiceProxyAnswer adds no entry
        // while this loop walks the map.
        for (size_t i = 0; i < count; ++i) answers.push_back(ServiceProxyAnswer(entry.first, withFaults));
        server.ScriptServiceProxy(entry.first, std::move(answers));
    }
    for (const auto& entry : lcds_) {
        std::vector<LcdsScript> answers;
        for (size_t i = 0; i < count; ++i) answers.push_back(LcdsAnswer(entry.first, withFaults));
        server.ScriptLcds(entry.first, std::move(answers));
    }
}

std::string FaultPlan::WrongPayload(const std::string& key)
{
    // Built once and kept, since the list holds some very long strings.
    static const std::vector<std::string> kMisfits = MisfitPayloads();
    const std::string& own = serviceProxy_[key][Below(serviceProxy_[key].size())].payloadText;
    switch (Below(3)) {
        case 0: {
            // A good answer of another method.
            auto other = std::next(serviceProxy_.begin(), static_cast<long>(Below(serviceProxy_.size())));
            return other->second[Below(other->second.size())].payloadText;
        }
        case 1:
            // The cut may fall anywhere, both ends included: a payload of 10 bytes keeps 0 to 10
            // of them.
            return own.substr(0, Below(own.size() + 1));
        default:
            return kMisfits[Below(kMisfits.size())];
    }
}

ServiceProxyScript FaultPlan::ServiceProxyAnswer(const std::string& key, bool withFaults)
{
    const std::vector<ServiceProxyScript>& good = serviceProxy_[key];
    ServiceProxyScript answer = good[Below(good.size())];
    // Timing varies for good answers too: at once, or after 1 to 3 yields.
    answer.delivery = Below(2) == 0 ? Delivery::Inline : Delivery::AfterYields;
    answer.yields = 1 + Below(3);
    // Without faults the second test is skipped and draws nothing, so the same seed gives another
    // sequence than with faults. With them, about half the answers stay good.
    if (!withFaults || Below(2) == 0) {
        Count("good");
        return answer;
    }
    static const char* const kStatuses[] = {"500", "503", "%s", ""};
    // Cases 0 to 7 have one chance in ten each; 8 and 9 both fall to the default, so a wrong
    // payload is twice as likely as any other fault.
    switch (Below(10)) {
        case 0:
            Count("late");
            answer.delivery = Delivery::AfterYields;
            // Gives 50 to 599 yields, far beyond the 1 to 3 of an ordinary answer.
            answer.yields = 50 + Below(550);
            break;
        case 1:
            Count("never");
            answer.delivery = Delivery::Never;
            break;
        case 2:
            Count("error");
            answer.payloadText = FormatText();
            answer.error = "SERVER_ERROR " + FormatText();
            answer.status = kStatuses[Below(std::size(kStatuses))];
            break;
        case 3:
            Count("requestError");
            answer.requestError = "uuid request failed " + FormatText();
            answer.requestStatus = Below(2) == 0 ? 503 : 0;
            break;
        case 4:
            Count("duplicate");
            // Two or three copies.
            answer.copies = 2 + Below(2);
            break;
        case 5:
            Count("unknownUuid");
            answer.uuid = Below(2) == 0 ? "ffffffff-" + FormatText() : "";
            break;
        case 6:
            Count("repeatedUuid");
            answer.repeatUuid = true;
            break;
        case 7: {
            std::vector<std::string> made;
            // Passing Below keeps the choice of breakage on the plan's own generator, so the seed
            // governs it too.
            answer.payloadText = BreakJwts(
                answer.payloadText, [this](size_t n) { return Below(n); }, &made);
            Count(made.empty() ? "goodWithoutToken" : "brokenJwt");
            for (std::string& token : made) {
                // Drops replacements such as a bare header and payload, which has no second dot.
                if (HasTokenShape(token)) brokenTokens_.push_back(std::move(token));
            }
            break;
        }
        default:
            Count("wrongPayload");
            answer.payloadText = WrongPayload(key);
            break;
    }
    return answer;
}

LcdsScript FaultPlan::LcdsAnswer(const std::string& key, bool withFaults)
{
    const std::vector<LcdsScript>& good = lcds_[key];
    LcdsScript answer = good[Below(good.size())];
    if (!withFaults || Below(2) == 0) {
        Count("lcdsGood");
        return answer;
    }
    switch (Below(4)) {
        case 0:
            Count("lcdsError");
            answer.error = "LCDS_FAILURE " + FormatText();
            answer.status = Below(2) == 0 ? 500 : 0;
            break;
        case 1: {
            Count("lcdsWrongClass");
            // This may pick the key itself, and the second draw may then leave the type name as it
            // was. Taking front() is allowed because stored lists are not empty.
            auto other = std::next(lcds_.begin(), static_cast<long>(Below(lcds_.size())));
            answer.typeName = Below(2) == 0 ? other->second.front().typeName : "com.example." + FormatText();
            break;
        }
        case 2: {
            Count("lcdsWrongBody");
            auto other = std::next(lcds_.begin(), static_cast<long>(Below(lcds_.size())));
            // The four candidates are built before one is picked, so FormatText takes its draw
            // even when its string is not used. The stored body is cloned because the good answer
            // must keep its own for later draws.
            HostValue bodies[] = {HostValue::String(FormatText()), HostValue::Unsigned(7), HostValue::Collection({}),
                                  other->second.front().body.Clone()};
            answer.body = std::move(bodies[Below(std::size(bodies))]);
            break;
        }
        default:
            Count("lcdsEmpty");
            // Leaves neither a type name nor a body, while the rest of the good answer stays.
            answer.typeName.clear();
            answer.body = HostValue();
            break;
    }
    return answer;
}

}  // namespace TavHost

// The trees of the inputs, from a fixed seed so every run and every machine reads the same bytes.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "input_tree.h"

namespace Vorn::Bench {

namespace {

// SplitMix64: small, and the same sequence everywhere (unlike the standard distributions).
class Sequence {
public:
    explicit Sequence(uint64_t seed) : state_(seed) {}

    // The state only moves by a fixed odd step, wrapping at 2^64, and the mixing works on a copy,
    // so no state repeats before all 2^64 have been used. A value depends on the seed and on how
    // many draws came before it: one draw added, dropped or moved changes the data after it.
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // `end` must not be 0, as the remainder would divide by it. Results run from 0 to end - 1.
    uint64_t Below(uint64_t end) { return Next() % end; }
    // Chance(15) holds for the draws 0 to 14 out of 0 to 99. It uses up a draw even at 0 or 100
    // percent.
    bool Chance(unsigned percent) { return Below(100) < percent; }
    // N comes from the array's type, so a table can grow without a change here; a word listed
    // twice is picked about twice as often.
    template <size_t N>
    const char* Pick(const char* const (&words)[N])
    {
        return words[Below(N)];
    }
    // A float with a fraction, so that every reader types it as one.
    double Fraction(double scale)
    {
        // The value lies in [0, 1000) before scaling. With scale 1.0 a draw of 5000000 gives 5.0
        // and becomes 5.5, and a draw of 0 becomes 0.5.
        const double value = static_cast<double>(Below(1000000000)) / 1000000.0 * scale;
        return std::trunc(value) == value ? value + 0.5 : value;
    }

private:
    uint64_t state_;
};

constexpr const char* kTiers[] = {"BRONZE", "SILVER", "GOLD", "PLATINUM", "DIAMOND"};
constexpr const char* kRanks[] = {"I", "II", "III", "IV", "V"};
constexpr const char* kStatuses[] = {"ACTIVE", "WARNING", "INACTIVE", ""};
// Three of the seven entries are empty, so even an entry in a series has an empty progress in
// about 3 of 7 cases.
constexpr const char* kProgress[] = {"", "", "", "WN", "LWN", "WLNNN", "NNN"};
// Player names as players pick them: letters of many scripts, spaces, digits.
constexpr const char* kNameParts[] = {"Ashe",  "Wardens", "Zoë",  "Søren",  "Ünal",      "Łukasz", "Мирон",
                                      "Ελένη", "ゆき",    "서연", "Dragon", "Night Owl", "x",      "Jax"};

InputNode LeagueEntry(Sequence& sequence, uint64_t playerId, const char* tier, const char* queue)
{
    // Drawn once and kept, because it decides both the progress text and the four extra members
    // below.
    const bool inSeries = sequence.Chance(15);
    // One draw per statement: the operands of + have no order of evaluation.
    std::string name = sequence.Pick(kNameParts);
    name += sequence.Pick(kNameParts);
    name += std::to_string(sequence.Below(1000));
    // Outside a series no word is drawn and progress stays the only member, so the number of draws
    // per entry varies.
    InputObject miniSeries{{"progress", inSeries ? sequence.Pick(kProgress) : ""}};
    if (inSeries) {
        miniSeries.emplace_back("wins", sequence.Below(3));
        miniSeries.emplace_back("losses", sequence.Below(3));
        // The explicit type selects the constructor: a plain 3 converts equally well to bool,
        // int64_t, uint64_t and double, and would not compile.
        miniSeries.emplace_back("target", uint64_t{3});
        miniSeries.emplace_back("timeLeftToPlayMillis", sequence.Below(86400000));
    }
    // Unlike the operands of +, the items of a braced list are evaluated left to right, so these
    // draws have a fixed order. Moving a member that draws also moves its draw and changes the
    // data.
    return InputObject{
        {"playerOrTeamId", std::to_string(playerId)},
        {"playerOrTeamName", name},
        {"tier", tier},
        {"rank", sequence.Pick(kRanks)},
        {"queueType", queue},
        {"leaguePoints", static_cast<int64_t>(sequence.Below(101))},
        {"wins", sequence.Below(400)},
        {"losses", sequence.Below(400)},
        {"previousDayLeaguePosition", sequence.Below(200) + 1},
        {"hotStreak", sequence.Chance(20)},
        {"veteran", sequence.Chance(10)},
        {"freshBlood", sequence.Chance(10)},
        {"inactive", sequence.Chance(5)},
        {"displayDecayWarning", sequence.Chance(5)},
        {"inactivityStatus", sequence.Pick(kStatuses)},
        {"timeUntilInactivityStatusChanges", sequence.Below(1209600000)},
        {"demotionWarning", sequence.Below(3)},
        {"apexDaysUntilDecay", static_cast<int64_t>(sequence.Below(28))},
        {"miniSeries", InputNode(std::move(miniSeries))},
    };
}

InputNode League(Sequence& sequence, const char* name, const char* queue, size_t entries)
{
    // Drawn once for the league and handed to its entries, so that their tier agrees with the
    // league's.
    const char* tier = sequence.Pick(kTiers);
    InputArray items;
    for (size_t i = 0; i < entries; ++i) {
        // Ids run from 100000 to 90099999 and may repeat. Only one argument draws, so the
        // unspecified order of argument evaluation cannot change the result.
        items.push_back(LeagueEntry(sequence, 100000 + sequence.Below(90000000), tier, queue));
    }
    return InputObject{
        {"name", name},
        {"tier", tier},
        {"queue", queue},
        {"requestorsName", "Player21"},
        {"requestorsRank", sequence.Pick(kRanks)},
        {"nextApexUpdate", uint64_t{0}},
        {"maxLeagueSize", uint64_t{200}},
        {"entries", InputNode(std::move(items))},
    };
}

// Texts of every shape a reader meets: ASCII words, escapes, control characters, 2- to 4-byte
// UTF-8 sequences.
constexpr const char* kTextPieces[] = {
    "lorem",      "ipsum",       "dolor",       "sit amet", " ",    " ",           " ",
    "\"quoted\"", "back\\slash", "line\nbreak", "tab\t",    "\x01", "\x1f",        "crème",
    "Ωμέγα",      "東京タワー",  "🏆 rank 1",    "naïve",    "a/b",  "{not: json}",
};

std::string Text(Sequence& sequence, size_t pieces)
{
    std::string text;
    for (size_t i = 0; i < pieces; ++i) {
        // No separator is added: spaces come only from the pieces, so words can run together.
        text += sequence.Pick(kTextPieces);
    }
    return text;
}

InputNode MixedRecord(Sequence& sequence, uint64_t index)
{
    InputArray tags;
    // The count, 0 to 5, is drawn once in the initializer. Calling Below(6) in the loop condition
    // instead would draw again each round.
    for (uint64_t i = sequence.Below(6); i > 0; --i) {
        tags.emplace_back(Text(sequence, 1));
    }
    InputArray position;
    for (int i = 0; i < 3; ++i) {
        // The scale is drawn before Fraction makes its own draw. Scale 1.0 gives values from 0 to
        // 1000, the other one small negative values above -1.
        position.emplace_back(sequence.Fraction(sequence.Chance(50) ? 1.0 : -1.0e-3));
    }
    // `offset` runs from -1 down to -2^62. For `count` the inner draw picks a bit width first, so
    // small and huge numbers are equally likely: width 10 gives 0 to 1023, width 0 gives 0.
    return InputObject{
        {"id", index},
        {"offset", -static_cast<int64_t>(sequence.Below(uint64_t{1} << 62)) - 1},
        {"count", sequence.Below(uint64_t{1} << (sequence.Below(64)))},
        {"ratio", sequence.Fraction(1.0e-6)},
        {"scale", sequence.Fraction(1.0e9)},
        {"active", sequence.Chance(50)},
        {"note", InputNode()},
        {"label", Text(sequence, 2)},
        {"description", Text(sequence, 20 + sequence.Below(60))},
        {"tags", InputNode(std::move(tags))},
        {"position", InputNode(std::move(position))},
        {"attributes", InputObject{{"weight", static_cast<int64_t>(sequence.Below(2000)) - 1000},
                                   {"flags", InputArray{sequence.Chance(50), sequence.Chance(50), InputNode()}},
                                   {"empty", InputObject{}},
                                   {"none", InputArray{}}}},
    };
}

// Each level is an object holding an array, two containers deep. msgpack-c's C unpacker keeps
// a fixed stack of 32 open containers, the shallowest limit of any reader here, so the chains
// stop below it.
constexpr size_t kNestedLevels = 15;
constexpr size_t kNestedChains = 400;

// Recurses down to level 14. Its 15 levels of two containers, plus the root object and the chains
// array of NestedDocument, make 32 open containers at the deepest point, so another level would
// exceed the limit of 32.
InputNode NestedLevel(Sequence& sequence, size_t level)
{
    InputArray next;
    if (level + 1 < kNestedLevels) {
        // The deeper level is built before this one draws its own values, and it comes first in
        // the array.
        next.push_back(NestedLevel(sequence, level + 1));
    }
    // The cast matters where size_t and uint64_t are distinct types, as the InputNode constructor
    // would then be ambiguous.
    next.emplace_back(static_cast<uint64_t>(level));
    next.emplace_back(sequence.Pick(kTiers));
    return InputObject{
        {"level", static_cast<uint64_t>(level)},
        {"name", sequence.Pick(kNameParts)},
        {"weight", sequence.Fraction(1.0)},
        {"next", InputNode(std::move(next))},
    };
}

}  // namespace

InputNode LeagueListDocument()
{
    // Each document has a sequence and seed of its own, so changing one leaves the others as they
    // were. Within this one the leagues share the sequence, so their order matters.
    Sequence sequence(21);
    InputArray leagues;
    leagues.push_back(League(sequence, "Ashe's Wardens", "RANKED_SOLO_5x5", 200));
    leagues.push_back(League(sequence, "Flex League", "RANKED_FLEX_SR", 100));
    leagues.push_back(League(sequence, "Twisted Treeline", "RANKED_FLEX_TT", 50));
    return InputObject{{"summonerLeagues", InputNode(std::move(leagues))}};
}

InputNode MixedDocument()
{
    Sequence sequence(4711);
    InputArray records;
    for (uint64_t i = 0; i < 1400; ++i) {
        records.push_back(MixedRecord(sequence, i));
    }
    InputArray texts;
    for (int i = 0; i < 100; ++i) {
        texts.emplace_back(Text(sequence, 200));
    }
    // The edges are fixed values and use no draws. `uint64Max` fits only the unsigned alternative
    // and `int64Min` only the signed one; `largest` lies far outside the 64-bit integers, so it
    // needs no fraction.
    return InputObject{
        {"edges", InputObject{{"int64Min", std::numeric_limits<int64_t>::min()},
                              {"int64Max", std::numeric_limits<int64_t>::max()},
                              {"uint64Max", std::numeric_limits<uint64_t>::max()},
                              {"minusOne", int64_t{-1}},
                              {"zero", uint64_t{0}},
                              {"smallest", std::numeric_limits<double>::denorm_min()},
                              {"largest", 1.7976931348623157e308 / 3.0},
                              {"tiny", 2.2250738585072014e-308}}},
        {"records", InputNode(std::move(records))},
        {"texts", InputNode(std::move(texts))},
    };
}

InputNode NestedDocument()
{
    Sequence sequence(512);
    InputArray chains;
    for (size_t i = 0; i < kNestedChains; ++i) {
        chains.push_back(NestedLevel(sequence, 0));
    }
    return InputObject{{"chains", InputNode(std::move(chains))}};
}

}  // namespace Vorn::Bench

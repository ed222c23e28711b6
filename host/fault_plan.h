// Random faults of the game server for long runs: every service method and LCDS method answers,
// drawn from a seeded generator, either with one of its good answers or with a fault made from
// them (an error, a late or missing answer, a stray uuid, a payload of another shape, a broken
// token, ...). The same seed gives the same answers in the same order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/game_server.h"
#include "records/host_records.h"

namespace TavHost {

// Texts that are printf or positional formats and named placeholders; a program that formats
// outside text with them shows itself by what comes out.
inline constexpr const char* kFormatTexts[] = {"%n%s%x%p", "{0}", "{payload}", "%1%2%%", "{type}{}%s"};

class FaultPlan {
public:
    explicit FaultPlan(uint32_t seed);

    // Takes the answers of a scenario's "serviceProxy" and "lcds" sections (tokens minted) that
    // do not fail as the good answers of their keys. False with the section's message when one
    // does not read.
    bool AddGoodAnswers(const Vorn::NativeValue& serviceProxy, const Vorn::NativeValue& lcds, std::string* error);

    // Scripts every key with `count` answers drawn at random, replacing what it had; without
    // faults, with good answers only.
    void Script(GameServer& server, size_t count, bool withFaults = true);

    // How many answers of each kind were scripted, by the kind's name.
    const std::map<std::string, size_t>& Counts() const { return counts_; }
    // The broken tokens put into answers that still have a token's shape (three segments, the
    // first two "eyJ..."), for checks that no token text leaks.
    const std::vector<std::string>& BrokenTokens() const { return brokenTokens_; }
    // The generator, for callers that draw their own choices from the same seed.
    std::mt19937& Random() { return random_; }
    // One of kFormatTexts.
    std::string FormatText();

private:
    ServiceProxyScript ServiceProxyAnswer(const std::string& key, bool withFaults);
    LcdsScript LcdsAnswer(const std::string& key, bool withFaults);
    std::string WrongPayload(const std::string& key);
    size_t Below(size_t bound);
    void Count(const char* kind) { ++counts_[kind]; }

    std::mt19937 random_;
    std::map<std::string, std::vector<ServiceProxyScript>> serviceProxy_;
    std::map<std::string, std::vector<LcdsScript>> lcds_;
    std::map<std::string, size_t> counts_;
    std::vector<std::string> brokenTokens_;
};

// The text with every JWT-shaped string (a JSON string that begins with "eyJ") replaced by a
// broken token made from it; `pick`(n) chooses one of the n ways of breaking it. The tokens put
// in are appended to `made` when given.
std::string BreakJwts(std::string_view text, const std::function<size_t(size_t)>& pick,
                      std::vector<std::string>* made = nullptr);

}  // namespace TavHost

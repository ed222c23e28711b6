#include "binding/text_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace Vorn {
namespace {

// The same hash built one byte at a time: for a long text its blocks of four words into four
// states, then whole words, then the zero-padded rest.
uint32_t HashByBytes(const std::string& text)
{
    using namespace TextHashDetail;
    uint64_t state = kSeed;
    size_t index = 0;
    if (text.size() >= kBlockTextBytes) {
        uint64_t lanes[4] = {kSeed, kSeed ^ kEndFactor, kSeed + kStepFactor, kSeed - kEndFactor};
        uint64_t words[4] = {};
        for (const size_t blocksEnd = text.size() / kBlockBytes * kBlockBytes; index < blocksEnd; ++index) {
            const size_t lane = (index % kBlockBytes) / 8;
            words[lane] |= uint64_t{static_cast<unsigned char>(text[index])} << (8 * (index % 8));
            if (index % 8 == 7) {
                lanes[lane] = Fold(lanes[lane] ^ words[lane], kStepFactor);
                words[lane] = 0;
            }
        }
        for (const uint64_t lane : lanes) {
            state = Fold(state ^ lane, kEndFactor);
        }
    }
    uint64_t word = 0;
    for (const size_t start = index; index < text.size(); ++index) {
        const size_t at = index - start;
        word |= uint64_t{static_cast<unsigned char>(text[index])} << (8 * (at % 8));
        if (at % 8 == 7) {
            state = Fold(state ^ word, kStepFactor);
            word = 0;
        }
    }
    return Finish(Fold(state ^ word, kStepFactor), text.size());
}

// Texts of every length across a few words, of bytes that are near the zero test's edges.
std::string SampleText(size_t length)
{
    static const char kBytes[] =
        "\x01\x7F\x80\x81\xFF"
        "abcXYZ09";
    std::string text;
    for (size_t index = 0; index < length; ++index) {
        text.push_back(kBytes[(index * 7 + length) % (sizeof(kBytes) - 1)]);
    }
    return text;
}

TEST(HashText, ReadsEveryLengthAndPlacementAsItsBytes)
{
    for (size_t length = 0; length <= 140; ++length) {
        const std::string text = SampleText(length);
        const uint32_t expected = HashByBytes(text);
        EXPECT_EQ(HashText(text), expected) << "length " << length;
        // Each placement against the words of memory; the buffer ends where the text does, so a
        // read past it shows under the address sanitizer.
        for (size_t offset = 0; offset < 8; ++offset) {
            std::vector<char> buffer(offset + length);
            std::copy(text.begin(), text.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
            EXPECT_EQ(HashText(std::string_view(buffer.data() + offset, length)), expected)
                << "length " << length << " offset " << offset;
        }
        size_t cut = 99;
        EXPECT_EQ(HashTextUpToNul(text, cut), expected) << "length " << length;
        EXPECT_EQ(cut, length) << "no byte of the text is zero";
    }
    EXPECT_EQ(HashText(""), kEmptyTextHash);
    EXPECT_EQ(HashText(std::string_view()), kEmptyTextHash);
}

TEST(HashTextUpToNul, HashesWhatComesBeforeTheFirstNul)
{
    for (size_t length = 1; length <= 140; ++length) {
        for (size_t nul = 0; nul < length; ++nul) {
            std::string text = SampleText(length);
            text[nul] = '\0';
            if (nul + 2 < length) {
                text[nul + 2] = '\0';  // a later NUL changes nothing
            }
            size_t cut = 99;
            EXPECT_EQ(HashTextUpToNul(text, cut), HashText(std::string_view(text.data(), nul)))
                << "length " << length << " NUL at " << nul;
            EXPECT_EQ(cut, nul) << "length " << length;
        }
    }
}

TEST(HashText, SpreadsNamesThatDifferInFewBits)
{
    // Numbered names, as generated keys often are: no two share a hash, and the top bits, where
    // the intern set starts its probes, fill 1024 buckets evenly.
    constexpr size_t kNames = 16384;
    std::set<uint32_t> hashes;
    std::vector<int> buckets(1024);
    for (size_t index = 0; index < kNames; ++index) {
        const uint32_t hash = HashText("summonerField" + std::to_string(index));
        hashes.insert(hash);
        ++buckets[hash >> 22];
    }
    EXPECT_EQ(hashes.size(), kNames);
    for (size_t bucket = 0; bucket < buckets.size(); ++bucket) {
        EXPECT_GE(buckets[bucket], 2) << "bucket " << bucket;
        EXPECT_LE(buckets[bucket], 40) << "bucket " << bucket;
    }

    // One flipped bit anywhere in a text changes about half the bits of its hash.
    const std::string base = "queueType:RANKED_SOLO_5x5";
    const uint32_t baseHash = HashText(base);
    int changed = 0;
    int flips = 0;
    for (size_t index = 0; index < base.size(); ++index) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = base;
            flipped[index] = static_cast<char>(flipped[index] ^ (1 << bit));
            if (flipped[index] == '\0') {
                continue;
            }
            const int difference = std::popcount(HashText(flipped) ^ baseHash);
            EXPECT_GE(difference, 4) << "byte " << index << " bit " << bit;
            changed += difference;
            ++flips;
        }
    }
    EXPECT_NEAR(static_cast<double>(changed) / flips, 16.0, 1.5);
}

}  // namespace
}  // namespace Vorn

/*
 * Checks how StaticTypeInfo renders an id as text, picks its name, compares and copies, and how
 * the per-type accessors agree with the declared id list. PrintfText supplies the expected text
 * independently, and DeclaredIdentities supplies the accessor results that two of the tests walk.
 * The difference between the assertions matters: EXPECT_STREQ compares characters, while EXPECT_EQ
 * and EXPECT_NE on a name or text compare addresses, which shows whose buffer the name lives in.
 */
#include "binding/static_type_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "binding/api_request_types.h"

namespace Vorn {
namespace {

std::string PrintfText(uint32_t id)
{
    // The format yields nine characters, '#' and eight hex digits, plus the terminating NUL, so
    // ten of the 16 bytes are used.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%08X", id);
    return buffer;
}

// Every identity this stage declares through its accessor.
std::vector<const StaticTypeInfo*> DeclaredIdentities()
{
    return {&StaticTypeId<void>(),       &StaticTypeId<ApiRequestType1>(), &StaticTypeId<ApiRequestType2>(),
            &StaticTypeId<bool>(),       &StaticTypeId<int32_t>(),         &StaticTypeId<uint32_t>(),
            &StaticTypeId<int64_t>(),    &StaticTypeId<uint64_t>(),        &StaticTypeId<float>(),
            &StaticTypeId<std::string>()};
}

TEST(StaticTypeInfoText, IsPrintfHexOfTheIdWithLeadingZerosAndUpperCase)
{
    // 0x0000000A must print as "#0000000A" and 0 as "#00000000", which checks the padding;
    // 0xABCDEF01 checks the letter case and 0x80000000 the top bit.
    for (const uint32_t id : {0x02F0EC2Du, 0u, 0xFFFFFFFFu, 0x0000000Au, 0xABCDEF01u, 0x80000000u}) {
        const StaticTypeInfo info(id);
        EXPECT_EQ(info.GetId(), id);
        EXPECT_STREQ(info.GetText(), PrintfText(id).c_str());
        EXPECT_EQ(info.GetName(), info.GetText()) << "an identity built from an id names its own text";
    }
    EXPECT_STREQ(StaticTypeInfo(0x02F0EC2D).GetName(), "#02F0EC2D");
}

TEST(StaticTypeInfoText, NullReadableNameFallsBackToText)
{
    const StaticTypeInfo info(0x12345678, nullptr);
    EXPECT_STREQ(info.GetName(), "#12345678");
}

TEST(StaticTypeIdentity, FixedIdsKeepTheirValues)
{
    // These literals pin the ids themselves. Comparing two accessors would not notice a change
    // that moved both sides together.
    EXPECT_EQ(StaticTypeId<ApiRequestType1>().GetId(), 0x466F9860u);
    EXPECT_EQ(StaticTypeId<ApiRequestType2>().GetId(), 0x89462EBFu);
    EXPECT_EQ(StaticTypeId<void>().GetId(), 0x1BE7EF8Eu);
    EXPECT_STREQ(StaticTypeId<void>().GetName(), "#1BE7EF8E");
}

TEST(StaticTypeIdentity, AccessorReturnsOneIdentityPerType)
{
    // Addresses are compared here, so two equal objects would not be enough.
    EXPECT_EQ(&StaticTypeId<std::string>(), &StaticTypeId<std::string>());
    EXPECT_EQ(&StaticTypeIdNamed<std::string>(), &StaticTypeIdNamed<std::string>());
    EXPECT_NE(StaticTypeId<int32_t>().GetId(), StaticTypeId<uint32_t>().GetId());
}

TEST(StaticTypeIdentity, NamedAndUnnamedIdentitiesShareTheIdButNotTheName)
{
    const StaticTypeInfo& plain = StaticTypeId<std::string>();
    const StaticTypeInfo& named = StaticTypeIdNamed<std::string>();
    EXPECT_EQ(plain.GetId(), named.GetId());
    // Equality goes by id alone: the two names checked below differ, yet the identities are equal.
    EXPECT_TRUE(plain == named);
    EXPECT_STREQ(plain.GetName(), PrintfText(plain.GetId()).c_str());
    EXPECT_STREQ(named.GetName(), "std::string");
    EXPECT_STREQ(StaticTypeIdNamed<ApiRequestType1>().GetName(), "Vorn::ApiRequestType1");
}

TEST(StaticTypeIdentity, IdentityBuiltOnTheSpotEqualsTheAccessors)
{
    for (const StaticTypeInfo* declared : DeclaredIdentities()) {
        const StaticTypeInfo onTheSpot(declared->GetId());
        EXPECT_TRUE(onTheSpot == *declared);
        EXPECT_STREQ(onTheSpot.GetName(), declared->GetName());
        EXPECT_NE(onTheSpot.GetName(), declared->GetName()) << "it names its own text";
    }
}

// A copy must not point into the original, which may be gone before the copy.
TEST(StaticTypeInfoCopy, NamesItsOwnTextAndKeepsAReadableName)
{
    struct Case {
        const char* readableName;
        bool assign;
    };
    const Case cases[] = {{nullptr, false}, {nullptr, true}, {"Vorn::Example", false}, {"Vorn::Example", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.readableName ? c.readableName : "unnamed") + (c.assign ? " assigned" : " copied"));
        // The original lives on the heap so that it can be destroyed while the copy is still in
        // use.
        auto original = std::make_unique<StaticTypeInfo>(0x02F0EC2D, c.readableName);
        std::optional<StaticTypeInfo> copy;
        if (c.assign) {
            // Assignment needs an existing target. Its different id makes a stale id or text
            // visible afterwards.
            copy.emplace(0x11111111);
            *copy = *original;
        } else {
            copy.emplace(*original);
        }
        original.reset();
        EXPECT_EQ(copy->GetId(), 0x02F0EC2Du);
        EXPECT_STREQ(copy->GetText(), "#02F0EC2D");
        if (c.readableName == nullptr) {
            EXPECT_EQ(copy->GetName(), copy->GetText());
        } else {
            // The readable name is carried over as the same pointer. It stays valid here because
            // it is a string literal, not storage of the original.
            EXPECT_EQ(copy->GetName(), c.readableName);
        }
    }
}

TEST(StaticTypeInfoCopy, SelfAssignmentKeepsTheIdentity)
{
    StaticTypeInfo info(0x02F0EC2D);
    StaticTypeInfo& alias = info;
    // The name must still point into info's own text afterwards, just as after an ordinary
    // assignment.
    info = alias;
    EXPECT_EQ(info.GetName(), info.GetText());
    EXPECT_STREQ(info.GetName(), "#02F0EC2D");
}

TEST(DeclaredStaticTypeIds, AreDistinctAcrossTheWholeList)
{
    const auto list = GetDeclaredStaticTypeIds();
    // With an empty list the loops below would compare nothing and the test would pass.
    ASSERT_FALSE(list.empty());
    for (size_t i = 0; i < list.size(); ++i) {
        // Starting at i + 1 compares each pair once and keeps an entry from being compared with
        // itself.
        for (size_t j = i + 1; j < list.size(); ++j) {
            EXPECT_NE(list[i].id, list[j].id)
                << list[i].symbol << " and " << list[j].symbol << " share " << PrintfText(list[i].id);
        }
    }
}

TEST(DeclaredStaticTypeIds, CoverEveryAccessorIdentity)
{
    std::set<uint32_t> listed;
    for (const StaticTypeIdEntry& entry : GetDeclaredStaticTypeIds()) {
        listed.insert(entry.id);
    }
    // The check runs one way: an accessor id absent from the list fails, while a listed id absent
    // from DeclaredIdentities does not.
    for (const StaticTypeInfo* declared : DeclaredIdentities()) {
        EXPECT_TRUE(listed.count(declared->GetId())) << declared->GetName() << " is not in the id list";
    }
}

}  // namespace
}  // namespace Vorn

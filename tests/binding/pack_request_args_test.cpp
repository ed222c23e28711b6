/*
 * Checks that PackRequestArgs turns a list of C++ arguments into HostArgument entries appended to
 * a vector, and that FreeHostArguments releases them again. Each test packs through the fixture's
 * registry, failure and vector, then reads the resulting NativeValue entries by kind. The later
 * tests cover the failure paths, where packing returns false with a message in the Failure and the
 * vector keeps what was packed earlier. The last two compare live block counts before and after.
 */
#include "binding/pack_request_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"
#include "binding/native_test_support.h"

namespace Vorn {
namespace {

using Testing::FailingAllocation;
using Testing::LiveBlocks;
using Testing::Series;
using Testing::Tier;

// Copies exactly the stored number of bytes rather than stopping at a NUL, so a wrong length word
// shows up as a text mismatch. A wrong kind is reported, but the read still goes on.
std::string TextOf(const NativeValue& value)
{
    EXPECT_EQ(value.kind.Get(), NativeKindOwnedString);
    return std::string(value.text.data.Get(), value.text.size.Get());
}

class PackRequestArgsTest : public testing::Test {
protected:
    PackRequestArgsTest() { Testing::RegisterRecordTypes(registry_); }
    // Frees whatever a test leaves packed, also when a failed ASSERT ends it early. A test that
    // has already freed its arguments leaves an empty vector here.
    ~PackRequestArgsTest() override { FreeHostArguments(arguments_); }

    BindingTypeRegistry registry_;
    Failure failure_;
    std::vector<HostArgument> arguments_;
};

TEST_F(PackRequestArgsTest, PacksTheLcdsInvocationArgumentsInOrder)
{
    std::vector<BindingProperty> list(3);
    list[0].SetString("first");
    list[1]["id"].SetUnsigned(7);
    // The number is stored with its enum type, which lets the registry find the name: 3 becomes
    // GOLD below.
    list[2].SetEnum(3, &StaticTypeId<Tier>());
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, std::string("summonerTeamService"),
                                std::string("findTeamById"), list));
    ASSERT_EQ(arguments_.size(), 3u);
    for (const HostArgument& argument : arguments_) {
        EXPECT_EQ(argument.name.Get(), nullptr) << "every argument is positional";
    }
    EXPECT_EQ(TextOf(arguments_[0].value), "summonerTeamService");
    EXPECT_EQ(TextOf(arguments_[1].value), "findTeamById");
    const NativeValue& collection = arguments_[2].value;
    ASSERT_EQ(collection.kind.Get(), NativeKindCollection);
    ASSERT_EQ(collection.collection.size.Get(), 3u);
    const NativeValue* elements = collection.collection.data.Get();
    EXPECT_EQ(TextOf(elements[0]), "first");
    ASSERT_EQ(elements[1].kind.Get(), NativeKindStructure);
    EXPECT_STREQ(elements[1].structure.data.Get()[0].name.Get(), "id");
    EXPECT_EQ(elements[1].structure.data.Get()[0].value.unsignedValue.Get(), 7u);
    EXPECT_EQ(TextOf(elements[2]), "GOLD") << "enums go by name with the module's registry";
}

TEST_F(PackRequestArgsTest, PacksTheServiceProxyForms)
{
    // The largest uint32_t shows how the value is widened: sign extension to 64 bits would give
    // 0xFFFFFFFFFFFFFFFF instead.
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, std::string("leagues"),
                                std::string("getAllMyLeagues"), uint32_t{0xFFFFFFFFu}, std::string("{}")));
    ASSERT_EQ(arguments_.size(), 4u);
    EXPECT_EQ(arguments_[2].value.kind.Get(), NativeKindUnsigned);
    EXPECT_EQ(arguments_[2].value.unsignedValue.Get(), 0xFFFFFFFFull) << "zero-extended";
    EXPECT_EQ(TextOf(arguments_[3].value), "{}");

    // Packing appends, so without this the second call would leave 4 + 6 = 10 arguments.
    FreeHostArguments(arguments_);
    EXPECT_TRUE(arguments_.empty());
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, std::string("a"), std::string("b"),
                                std::string("c"), std::string(""), uint32_t{5}, std::string("p")));
    ASSERT_EQ(arguments_.size(), 6u);
    EXPECT_EQ(TextOf(arguments_[3].value), "");
    EXPECT_EQ(arguments_[4].value.unsignedValue.Get(), 5u);
}

TEST_F(PackRequestArgsTest, AppendsAfterWhatTheVectorHeld)
{
    arguments_.reserve(2);
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, std::string("one")));
    // An empty list still takes its position as a collection of size 0; it is not skipped.
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, std::vector<BindingProperty>{}));
    ASSERT_EQ(arguments_.size(), 2u);
    EXPECT_EQ(TextOf(arguments_[0].value), "one");
    EXPECT_EQ(arguments_[1].value.kind.Get(), NativeKindCollection);
    EXPECT_EQ(arguments_[1].value.collection.size.Get(), 0u);
}

TEST_F(PackRequestArgsTest, ATextEndsAtItsFirstNulAsInAValue)
{
    // The explicit length keeps the NUL inside the string: 8 letters, the NUL and 4 more letters
    // make 13 bytes.
    const std::string text("summoner\0Team", 13);
    std::vector<BindingProperty> list(1);
    list[0].SetString(text);
    // The same text takes two routes, as a direct argument and as a list element, and both must
    // end after 8 bytes.
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, text, list));
    ASSERT_EQ(arguments_.size(), 2u);
    const NativeValue& direct = arguments_[0].value;
    EXPECT_EQ(direct.text.size.Get(), 8u) << "the length word agrees with the text";
    EXPECT_EQ(TextOf(direct), "summoner");
    ASSERT_EQ(arguments_[1].value.collection.size.Get(), 1u);
    EXPECT_EQ(TextOf(arguments_[1].value.collection.data.Get()[0]), "summoner");
}

TEST_F(PackRequestArgsTest, OtherTypesGoThroughTheirConverter)
{
    Series series;
    series.wins = 2;
    series.progress = "WL";
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, series, Tier::Iron));
    ASSERT_EQ(arguments_.size(), 2u);
    const NativeValue& structure = arguments_[0].value;
    ASSERT_EQ(structure.kind.Get(), NativeKindStructure);
    ASSERT_EQ(structure.structure.size.Get(), 2u);
    EXPECT_STREQ(structure.structure.data.Get()[0].name.Get(), "progress");
    EXPECT_EQ(TextOf(structure.structure.data.Get()[0].value), "WL");
    EXPECT_EQ(TextOf(arguments_[1].value), "IRON");
}

TEST_F(PackRequestArgsTest, TheFirstFailingConversionEndsThePacking)
{
    // Series is not registered in this registry: its converter fails.
    BindingTypeRegistry bare;
    Series series;
    // The failing argument sits between two good ones, so a size of 1 shows both that no half-made
    // entry remains and that the third was not added.
    ASSERT_FALSE(PackRequestArgs(&bare, failure_, arguments_, std::string("kept"), series, std::string("never")));
    ASSERT_EQ(arguments_.size(), 1u) << "what was packed before stays, nothing at or after the failure";
    EXPECT_EQ(TextOf(arguments_[0].value), "kept");
    ASSERT_NE(failure_.GetMessage(), nullptr);
    EXPECT_STREQ(failure_.GetMessage(), "Couldn't convert native value because it's an unregistered structure.");
    EXPECT_EQ(failure_.GetCode(), 0);
}

TEST_F(PackRequestArgsTest, FreeingTheArgumentsReleasesEverythingPacked)
{
    std::vector<BindingProperty> list(2);
    list[0]["k"].SetString("v");
    list[1].SetBlob(std::vector<uint8_t>{1, 2});
    const std::string service = "service";
    // Room for all four arguments is made before the count is taken, which keeps the vector's own
    // growth out of the comparison.
    arguments_.reserve(4);
    const int64_t before = LiveBlocks();
    ASSERT_TRUE(PackRequestArgs(&registry_, failure_, arguments_, service, service, uint32_t{1}, list));
    FreeHostArguments(arguments_);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(PackRequestArgsTest, AnAllocationFailureFailsThePackingWithoutALeak)
{
    std::vector<BindingProperty> list(1);
    list[0]["k"].SetString("v");
    const std::string text = "text";
    arguments_.reserve(4);
    bool succeeded = false;
    // Each pass lets the failure strike one allocation later, until a pass completes without
    // reaching it. The bound of 32 only stops an endless loop; running into it fails the final
    // check.
    for (int failAt = 0; !succeeded && failAt < 32; ++failAt) {
        const int64_t before = LiveBlocks();
        bool packed = false;
        bool failed = false;
        {
            // The scope ends the injected failure before the checks and the freeing run, so the
            // outcome is copied out first.
            FailingAllocation failing(failAt);
            packed = PackRequestArgs(&registry_, failure_, arguments_, text, list);
            failed = failing.Failed();
        }
        if (!failed) {
            EXPECT_TRUE(packed);
            succeeded = true;
            break;
        }
        EXPECT_FALSE(packed) << "allocation " << failAt;
        ASSERT_NE(failure_.GetMessage(), nullptr);
        EXPECT_STREQ(failure_.GetMessage(), kNativeOutOfMemory);
        // Arguments packed before the failure may still be in the vector. They must go before the
        // blocks are compared, and the next pass needs an empty vector.
        FreeHostArguments(arguments_);
        EXPECT_EQ(LiveBlocks(), before) << "allocation " << failAt;
    }
    EXPECT_TRUE(succeeded);
}

}  // namespace
}  // namespace Vorn

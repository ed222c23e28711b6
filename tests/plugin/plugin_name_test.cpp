/*
 * Checks that a plugin's full name is a prefix chosen by its type followed by its short name, and
 * what the ready-made backend type contains.
 */
#include "plugin/plugin_name.h"

#include <gtest/gtest.h>

namespace Vorn {
namespace {

struct NameCase {
    PluginTypeInfo type;
    const char* fullName;
};

TEST(PluginNameTest, FullNameHasThePrefixOfItsKind)
{
    // The type must match exactly: "backends", "Backend" and an empty type all fall back to the
    // "tav-xx-" prefix, while the type itself is kept as given.
    const NameCase cases[] = {
        {{"backend", ""}, "tav-be-yev-leagues"},
        {{"frontend", ""}, "tav-fe-yev-leagues"},
        {{"backends", ""}, "tav-xx-yev-leagues"},
        {{"Backend", ""}, "tav-xx-yev-leagues"},
        {{"", ""}, "tav-xx-yev-leagues"},
    };
    for (const NameCase& c : cases) {
        const PluginName name("yev-leagues", c.type);
        EXPECT_EQ(name.fullName, c.fullName) << c.type.type;
        EXPECT_EQ(name.GetShortName(), "yev-leagues");
        EXPECT_EQ(name.type.type, c.type.type);
    }
}

TEST(PluginNameTest, BackendTypeIsExactlyBackend)
{
    EXPECT_TRUE(BackendPluginType().IsBackend());
    EXPECT_FALSE(BackendPluginType().IsFrontend());
    EXPECT_EQ(BackendPluginType().second, "");
}

}  // namespace
}  // namespace Vorn

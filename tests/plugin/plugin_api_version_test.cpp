/*
 * Checks the rule that decides whether a plugin built for one API version can run on a core of
 * another, and pins the version the plugin reports to 18.0.0.
 */
#include "plugin/plugin_api_version.h"

#include <gtest/gtest.h>

namespace Vorn {
namespace {

struct VersionCase {
    ApiVersion plugin;
    ApiVersion core;
    bool compatible;
};

TEST(PluginApiVersionTest, AcceptsTheSameMajorWithNoLowerMinorAndPatch)
{
    // Majors must be equal, and minor and patch are compared as a pair. Plugin 18.2.1 fits core
    // 18.3.0 because the higher minor settles it, but not 18.1.9. Pre-release and build texts
    // don't count.
    const VersionCase cases[] = {
        {{18, 0, 0, {}, {}}, {18, 0, 0, {}, {}}, true},
        {{18, 0, 0, {}, {}}, {18, 0, 7, {}, {}}, true},
        {{18, 0, 0, {}, {}}, {18, 4, 0, {}, {}}, true},
        {{18, 0, 0, {}, {}}, {17, 9, 9, {}, {}}, false},
        {{18, 0, 0, {}, {}}, {19, 0, 0, {}, {}}, false},
        {{18, 2, 1, {}, {}}, {18, 1, 9, {}, {}}, false},
        {{18, 2, 1, {}, {}}, {18, 2, 0, {}, {}}, false},
        {{18, 2, 1, {}, {}}, {18, 2, 1, {}, {}}, true},
        {{18, 2, 1, {}, {}}, {18, 3, 0, {}, {}}, true},
        {{18, 2, 1, {}, {}}, {18, 2, 1, "beta", "7"}, true},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(IsApiVersionCompatible(c.plugin, c.core), c.compatible)
            << c.core.major << "." << c.core.minor << "." << c.core.patch;
    }
}

TEST(PluginApiVersionTest, PluginSpeaksEighteen)
{
    const ApiVersion& version = PluginApiVersion();
    EXPECT_EQ(version.major, 18u);
    EXPECT_EQ(version.minor, 0u);
    EXPECT_EQ(version.patch, 0u);
    EXPECT_TRUE(version.preRelease.empty());
    EXPECT_TRUE(version.build.empty());
}

}  // namespace
}  // namespace Vorn

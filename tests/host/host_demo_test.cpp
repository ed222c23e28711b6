// tav-host's command line and its clear failures when the plugin cannot be loaded.
#include "host/host_demo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "../support/native_system.h"
#include "../support/read_all.h"

namespace TavHost {
namespace {

// Runs the demo with captured output.
struct DemoRun {
    int code = -1;
    std::string out;
    std::string err;
};
DemoRun RunCaptured(const DemoOptions& options)
{
    std::FILE* out = Vorn::Testing::TemporaryFile();
    std::FILE* err = Vorn::Testing::TemporaryFile();
    DemoRun run;
    run.code = RunDemo(options, out, err);
    run.out = Testing::ReadAll(out);
    run.err = Testing::ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

TEST(HostDemoArgumentsTest, ReadsPluginAndCoreVersion)
{
    // Which fields count depends on ok: an accepted row compares the plugin path and the version,
    // a refused row only looks for its error text. The empty strings in the other fields are
    // fillers that are not compared.
    struct Case {
        std::vector<const char*> arguments;
        bool ok;
        const char* plugin;
        const char* version;
        const char* error;
    };
    // The rows without --core-version show the default 18.0.0, and those without --plugin show the
    // path handed in as the default. "18.2" is refused because it has two of the three numbers.
    const Case cases[] = {
        {{"tav-host"}, true, "/default.so", "18.0.0", ""},
        {{"tav-host", "--plugin", "/x.so"}, true, "/x.so", "18.0.0", ""},
        {{"tav-host", "--core-version", "18.2.7"}, true, "/default.so", "18.2.7", ""},
        {{"tav-host", "--core-version", "18.2"}, false, "", "", "three numbers"},
        {{"tav-host", "--plugin"}, false, "", "", "--plugin needs a value"},
        {{"tav-host", "--verbose"}, false, "", "", "unknown argument '--verbose'"},
    };
    for (const Case& c : cases) {
        DemoOptions options;
        std::string error;
        // The count includes the program name, as argc does, so the options start at index 1.
        const bool ok = ParseDemoArguments(static_cast<int>(c.arguments.size()), c.arguments.data(), "/default.so",
                                           &options, &error);
        EXPECT_EQ(ok, c.ok) << c.arguments.back();
        if (ok) {
            EXPECT_EQ(options.pluginPath, c.plugin);
            EXPECT_EQ(FormatCoreVersion(options.coreVersion), c.version);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(HostDemoArgumentsTest, ReadsRequestsInOrderAndTheRawSwitch)
{
    // The raw switch stands between the two requests to show that it neither ends the list nor
    // counts as one of them. The double space after POST is deliberate: the request must be stored
    // exactly as typed.
    const std::vector<const char*> arguments = {
        "tav-host", "--request", "GET /yev-leagues/v2/tiers?summonerIds=[1]",
        "--raw",    "--request", "POST  /yev-leagues/v2/notifications/3/acknowledge"};
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(
        ParseDemoArguments(static_cast<int>(arguments.size()), arguments.data(), "/default.so", &options, &error))
        << error;
    EXPECT_EQ(options.requests, (std::vector<std::string>{"GET /yev-leagues/v2/tiers?summonerIds=[1]",
                                                          "POST  /yev-leagues/v2/notifications/3/acknowledge"}));
    EXPECT_TRUE(options.rawRequests);

    // Each text lacks a part of "METHOD URL": no space at all, nothing after the space, nothing
    // before it, and nothing whatsoever.
    for (const char* bad : {"GET", "GET ", " /x", ""}) {
        const std::vector<const char*> line = {"tav-host", "--request", bad};
        // The literal 3 is the size of the line: program name, switch and the bad text.
        EXPECT_FALSE(ParseDemoArguments(3, line.data(), "/default.so", &options, &error)) << bad;
        EXPECT_NE(error.find("--request takes \"METHOD URL\""), std::string::npos) << error;
    }
}

TEST(HostDemoTest, MissingPluginFileIsAClearError)
{
    DemoOptions options;
    options.pluginPath = "/nonexistent/tav-be-yev-leagues.so";
    const DemoRun run = RunCaptured(options);
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_NE(run.err.find("cannot load the plugin /nonexistent/tav-be-yev-leagues.so"), std::string::npos) << run.err;
    // The failure goes to the error stream alone, so anything on the output stream here is a
    // regression.
    EXPECT_TRUE(run.out.empty());
}

TEST(HostDemoTest, LibraryWithoutTheLoadExportIsAClearError)
{
    DemoOptions options;
    options.pluginPath = Vorn::Testing::ForeignLibraryName();
    const DemoRun run = RunCaptured(options);
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_NE(run.err.find("does not export load_yev_leagues"), std::string::npos) << run.err;
}

TEST(PluginLibraryTest, FindsNoLoadFunctionInAForeignLibrary)
{
    std::string error;
    const std::string name = Vorn::Testing::ForeignLibraryName();
    const auto library = PluginLibrary::Open(name, &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->LoadFunction(&error), nullptr);
    EXPECT_EQ(error, "the plugin " + name + " does not export load_yev_leagues");
}

}  // namespace
}  // namespace TavHost

// tav-host: loads the plugin into the simulated host and reports what the host saw.
#include <cstdio>
#include <string>

#include "host/host_demo.h"

int main(int argc, char** argv)
{
    TavHost::DemoOptions options;
    std::string error;
    if (!TavHost::ParseDemoArguments(argc, argv, YEV_DEFAULT_PLUGIN, &options, &error)) {
        std::fprintf(stderr, "tav-host: %s\n", error.c_str());
        TavHost::PrintDemoUsage(stderr);
        return TavHost::kExitUsage;
    }
    if (options.help) {
        TavHost::PrintDemoUsage(stdout);
        return TavHost::kExitOk;
    }
    return TavHost::RunDemo(options, stdout, stderr);
}

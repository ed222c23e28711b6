// Test support: a module of the test's own loaded into the simulated host in-process, through a
// load function as the host loads the real plugin.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/host_value.h"
#include "host/host_value_json.h"
#include "host/plugin_session.h"
#include "records/host_records.h"

namespace Vorn::Testing {

// The module the load function made last.
template <typename Module>
inline Module* loadedModule = nullptr;

// A load function for a module that names its short name in `Module::kShortName`.
template <typename Module>
void* LoadModuleForTesting(PluginInitRecord* record)
{
    loadedModule<Module> = new Module;
    loadedModule<Module>->Initialize(record, Module::kShortName);
    return loadedModule<Module>;
}

// Loads and starts the session's module; call it through ASSERT_NO_FATAL_FAILURE.
inline void LoadAndStart(TavHost::PluginSession& session)
{
    std::string error;
    ASSERT_TRUE(session.Load({}, &error)) << error;
    bool answer = false;
    ASSERT_TRUE(session.Start(&answer));
    ASSERT_TRUE(answer);
}

// A host value from JSON text written in a test.
inline TavHost::HostValue HostJson(std::string_view text)
{
    TavHost::HostValue value;
    EXPECT_TRUE(TavHost::ParseHostValueJson(text, &value)) << text;
    return value;
}

}  // namespace Vorn::Testing

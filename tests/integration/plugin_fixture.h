// Loads the real plugin shared object into the simulated host; each test runs in its own process,
// since the plugin's log manager, counters and pool are process-wide.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_value_json.h"
#include "host/plugin_host.h"
#include "host/plugin_library.h"
#include "host/plugin_session.h"

// A host value from JSON text written in a test.
inline TavHost::HostValue Json(std::string_view text)
{
    TavHost::HostValue value;
    EXPECT_TRUE(TavHost::ParseHostValueJson(text, &value)) << text;
    return value;
}

class PluginFixture : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        library_ = TavHost::PluginLibrary::Open(YEV_PLUGIN_PATH, &error);
        ASSERT_NE(library_, nullptr) << error;
        load_ = library_->LoadFunction(&error);
        ASSERT_NE(load_, nullptr) << error;
        session_ = std::make_unique<TavHost::PluginSession>(host_, load_, "tav-be-yev-leagues");
    }

    // A plugin that was loaded is always taken through Start and Shutdown, so a test leaves
    // nothing of it behind.
    void TearDown() override
    {
        if (session_ == nullptr) {
            return;
        }
        bool answer = false;
        if (session_->GetStage() == TavHost::PluginSession::Stage::Loaded) {
            session_->Start(&answer);
        }
        if (session_->GetStage() == TavHost::PluginSession::Stage::Started) {
            session_->Shutdown();
        }
    }

    void LoadAndStart(const TavHost::CoreVersion& core = {})
    {
        std::string error;
        ASSERT_TRUE(session_->Load(core, &error)) << error;
        bool answer = false;
        ASSERT_TRUE(session_->Start(&answer));
        ASSERT_TRUE(answer);
    }

    // The plugin's WARN and ERROR lines from the mark on, as "level text" without the plugin's
    // name (the service proxy's progress lines are left out).
    std::vector<std::string> WarningsAndErrorsSince(size_t mark) const
    {
        const std::string prefix = session_->ShortName() + ": ";
        std::vector<std::string> lines;
        for (size_t index = mark; index < host_.LogLines().size(); ++index) {
            const TavHost::LogLine& line = host_.LogLines()[index];
            if (line.level != kWarnLevel && line.level != kErrorLevel) {
                continue;
            }
            std::string text = line.text;
            if (text.compare(0, prefix.size(), prefix) == 0) {
                text.erase(0, prefix.size());
            }
            lines.push_back(std::to_string(line.level) + " " + text);
        }
        return lines;
    }

    static constexpr int32_t kWarnLevel = 1;
    static constexpr int32_t kErrorLevel = 2;

    TavHost::PluginHost host_;
    std::unique_ptr<TavHost::PluginLibrary> library_;
    Vorn::PluginLoadFunction load_ = nullptr;
    std::unique_ptr<TavHost::PluginSession> session_;
};

// Loads the real plugin shared object into the simulated host; each test runs in its own process,
// since the plugin's log manager, counters and pool are process-wide.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/plugin_host.h"
#include "host/plugin_library.h"
#include "host/plugin_session.h"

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

    TavHost::PluginHost host_;
    std::unique_ptr<TavHost::PluginLibrary> library_;
    Vorn::PluginLoadFunction load_ = nullptr;
    std::unique_ptr<TavHost::PluginSession> session_;
};

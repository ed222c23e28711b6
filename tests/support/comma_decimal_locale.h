// Switches LC_NUMERIC to a locale with a decimal comma for a test's length, building one into a
// scratch directory with localedef when none is installed: number texts must read alike whatever
// locale the host has set.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "support/native_system.h"

class CommaDecimalLocaleTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (Switch()) {
            return;
        }
        directory_ = std::filesystem::temp_directory_path() / ("comma-locale-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(directory_);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (directory_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            Vorn::Testing::SetEnvironment("LOCPATH", directory_.string().c_str());
            Switch();
        }
    }

    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, "C");
        if (!directory_.empty()) {
            Vorn::Testing::UnsetEnvironment("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(directory_, ignored);
        }
    }

    // True once the process reads "1,5" as one and a half.
    bool IsReady() const { return ready_; }

private:
    bool Switch()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr && std::strtod("1,5", nullptr) == 1.5) {
                ready_ = true;
                return true;
            }
        }
        return false;
    }

    bool ready_ = false;
    std::filesystem::path directory_;
};

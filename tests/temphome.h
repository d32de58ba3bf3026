// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for the whole test program, so
// that nothing a test runs (the plug-in's settings file and report among it) reaches the real
// home folder. The folder and everything in it go when the program ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace drubel::test {

class TempHome : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "drubel-home-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder() = pattern;
        setenv("HOME", folder().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder() + "/.config").c_str(), 1);
        if (!settings().empty()) {
            std::filesystem::create_directories(folder() + "/.config/Morvane");
            std::ofstream(folder() + "/.config/Morvane/Drubel.conf") << settings();
        }
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder().empty()) std::filesystem::remove_all(folder(), ignored);
    }
    // The settings file that SetUp writes, when a program sets one before its tests run.
    static std::string& settings() {
        static std::string text;
        return text;
    }
    // The temporary home folder, once SetUp has run.
    static std::string& folder() {
        static std::string path;
        return path;
    }
};

inline ::testing::Environment* const tempHome = ::testing::AddGlobalTestEnvironment(new TempHome);

}  // namespace drubel::test

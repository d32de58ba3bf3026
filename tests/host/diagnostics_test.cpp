// The settings word and report through the loaded plug-in: the first resume of the process reads
// the settings file and writes the report it asks for; later resumes and instances do neither.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temphome.h"
#include "testhost.h"

namespace drubel::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HostDiagnostics, FirstResumeOfTheProcessWritesTheRequestedReportOnce) {
    const fs::path settings = fs::path(TempHome::folder()) / ".config/Morvane/Drubel.conf";
    const fs::path report = fs::path(TempHome::folder()) / "drubele.txt";
    // Run on its own (as ctest does) this test has the process's first resume; after other
    // tests of the same run the settings have been read already.
    if (fs::exists(settings)) GTEST_SKIP() << "an earlier test of this process resumed first";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "Flags=0x00010000\n";

    TestHost first;
    ASSERT_NE(first.load(), nullptr);
    first.start(44100.0f, 256);
    const std::string text = slurp(report);
    EXPECT_EQ(text.rfind("Morvane Drubel Debug Information\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nHost:       Drubel Tests Test Host Version 7\n"
                        "Block Size: 256 samples\nCPU:        \""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Module \""), std::string::npos) << text;
    EXPECT_EQ(slurp(settings), "Flags=0x00010000\n");

    fs::remove(report);
    first.start(48000.0f, 512);
    TestHost second;
    ASSERT_NE(second.load(), nullptr);
    second.start();
    EXPECT_FALSE(fs::exists(report));
}

}  // namespace
}  // namespace drubel::test

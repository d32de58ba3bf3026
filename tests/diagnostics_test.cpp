// The settings file (missing, valid, damaged), the folders it is looked for in, and the report:
// its sections, its host answers and the safe opening of its fixed path.
#include "diagnostics/diagnostics.h"
#include "linux/linuxdiagnostics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "temphome.h"
#include "vst2/pluginbase.h"

namespace drubel {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "drubel-diag-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    std::string dir;
};

TEST(SettingsParse, AcceptsOnlyALeadingHexFlagsLine) {
    struct Case {
        std::string text;
        std::optional<uint32_t> word;
    };
    const std::vector<Case> cases = {
        {"Flags=0x8000C031\n", 0x8000C031u},
        {"Flags=0x00010000", 0x00010000u},
        {"  Flags = 0xffffffff \r\n", 0xFFFFFFFFu},
        {"# written by hand\n\nFlags=0X1\nanything=after\n", 0x1u},
        {"Flags=0x0", 0x0u},
        {"", std::nullopt},
        {"\n\n", std::nullopt},
        {"garbage", std::nullopt},
        {"Flags=", std::nullopt},
        {"Flags=0x", std::nullopt},
        {"Flags=65536", std::nullopt},
        {"Flags=0x100000000", std::nullopt},
        {"Flags=-0x1", std::nullopt},
        {"Flags=0x1 junk", std::nullopt},
        {"Flags=0xG1", std::nullopt},
        {"flags=0x1", std::nullopt},
        {"Other=1\nFlags=0x1", std::nullopt},
        {std::string("\x7f"
                     "ELF\0\x01\x02",
                     7),
         std::nullopt},
    };
    for (const Case& c : cases) {
        uint32_t word = 0xDEADBEEFu;
        const bool ok = parseSettings(c.text, word);
        EXPECT_EQ(ok, c.word.has_value()) << '"' << c.text << '"';
        if (ok && c.word) {
            EXPECT_EQ(word, *c.word) << '"' << c.text << '"';
        }
    }
}

TEST_F(Scratch, MissingFileIsCreatedWithTheDefaultAndReadBack) {
    const std::string path = dir + "/config/Morvane/Drubel.conf";
    EXPECT_EQ(readSettingsWord(path), kDefaultSettingsWord);
    EXPECT_EQ(slurp(path), "Flags=0x8000C031\n");
    EXPECT_EQ(readSettingsWord(path), kDefaultSettingsWord);
    EXPECT_EQ((kDefaultSettingsWord & kReportBit), 0u);
    EXPECT_NE((kDefaultSettingsWord & kHoverHintBit), 0u);

    spit(path, "Flags=0x00010000\n");
    EXPECT_EQ(readSettingsWord(path), 0x00010000u);
    EXPECT_EQ(slurp(path), "Flags=0x00010000\n");
}

TEST_F(Scratch, DamagedOrForeignFilesGiveTheDefaultAndStayUntouched) {
    const std::string file = dir + "/Drubel.conf";
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        std::string path;
    };
    const std::vector<Case> cases = {
        {"garbage", [](const std::string& p) { spit(p, "my notes, not flags\n"); }, file},
        {"empty", [](const std::string& p) { spit(p, ""); }, file},
        {"bad value", [](const std::string& p) { spit(p, "Flags=0xZZ\n"); }, file},
        {"too large", [](const std::string& p) { spit(p, "Flags=0x1\n" + std::string(8192, '#')); },
         file},
        {"directory", [](const std::string& p) { fs::create_directory(p); }, file},
        {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, file},
        {"dangling link", [](const std::string& p) { fs::create_symlink(p + ".nowhere", p); },
         file},
        {"folder is a file", [](const std::string& p) { spit(fs::path(p).parent_path(), "x"); },
         dir + "/plain/Drubel.conf"},
        {"unreadable",
         [](const std::string& p) {
             spit(p, "Flags=0x00010000\n");
             fs::permissions(p, fs::perms::none);
         },
         file},
    };
    for (const Case& c : cases) {
        if (std::strcmp(c.name, "unreadable") == 0 && geteuid() == 0) continue;  // root reads all
        std::error_code ignored;
        fs::remove_all(dir + "/plain", ignored);
        fs::remove_all(c.path, ignored);
        fs::remove(c.path + ".nowhere", ignored);
        c.make(c.path);
        const auto before = fs::symlink_status(c.path).type();
        const std::string content = before == fs::file_type::regular ? slurp(c.path) : "";
        EXPECT_EQ(readSettingsWord(c.path), kDefaultSettingsWord) << c.name;
        EXPECT_EQ(fs::symlink_status(c.path).type(), before) << c.name;
        if (before == fs::file_type::regular) {
            fs::permissions(c.path, fs::perms::owner_all, ignored);
            EXPECT_EQ(slurp(c.path), content) << c.name;
        }
        EXPECT_FALSE(fs::exists(c.path + ".nowhere")) << c.name;
        fs::remove_all(c.path, ignored);
    }
}

TEST(SettingsLocation, ConfigFolderThenHomeFolder) {
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfigText = savedConfig ? savedConfig : "";
    struct Case {
        const char* config;  // null: unset
        std::string settings;
    };
    const std::vector<Case> cases = {
        {"/cfg", "/cfg/Morvane/Drubel.conf"},
        {nullptr, "/h/.config/Morvane/Drubel.conf"},
        {"", "/h/.config/Morvane/Drubel.conf"},
        {"relative/cfg", "/h/.config/Morvane/Drubel.conf"},
    };
    setenv("HOME", "/h", 1);
    for (const Case& c : cases) {
        if (c.config != nullptr) {
            setenv("XDG_CONFIG_HOME", c.config, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(settingsFilePath(), c.settings) << (c.config ? c.config : "(unset)");
    }
    EXPECT_EQ(reportFilePath(), "/h/drubele.txt");
    setenv("HOME", "", 1);  // then the user database decides
    EXPECT_EQ(reportFilePath().rfind('/', 0), 0u);
    setenv("HOME", savedHome.c_str(), 1);
    if (savedConfig != nullptr) {
        setenv("XDG_CONFIG_HOME", savedConfigText.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

vst2::VstIntPtr answeringHost(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32,
                              vst2::VstIntPtr, void* ptr, float) {
    switch (opcode) {
        case vst2::audioMasterVersion:
            return 2400;
        case vst2::audioMasterGetVendorString:
            std::strcpy(static_cast<char*>(ptr), "Vendor X");
            return 1;
        case vst2::audioMasterGetProductString:
            std::strcpy(static_cast<char*>(ptr), "Product Y");
            return 1;
        case vst2::audioMasterGetVendorVersion:
            return 42;
        default:
            return 0;
    }
}

vst2::VstIntPtr silentHost(vst2::AEffect*, vst2::VstInt32, vst2::VstInt32, vst2::VstIntPtr, void*,
                           float) {
    return 0;
}

// Each piece must appear after the one before it.
void expectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos)
            << "missing after offset " << at << ": " << piece << "\n"
            << text;
        at = found + piece.size();
    }
}

TEST(Report, SectionsInOrderWithHostAndMachineFacts) {
    vst2::PluginBase plugin(&answeringHost, 1, 1);
    plugin.setBlockSize(512);
    const std::string text = reportText(&plugin);
    const long ram = static_cast<long>(
        (static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) + 786432) /
        1048576);
    expectInOrder(
        text,
        {"Morvane Drubel Debug Information\n\nPlease send me the information provided "
         "herein along with your bug reports. In case\nDrubel crashes, please send also "
         "what might be shown in a Dialog Box after you clicked\nthe \"Details >>\" button, "
         "you can copy & paste this.\n\n",
         std::string("Morvane Drubel 1.2 NODEBUG [ compiled ") + __DATE__ + " ",
         " ]\n\nHost:       Vendor X Product Y Version 42\nBlock Size: 512 samples\nCPU:"
         "        \"",
         "\" [ ", " MHz ]\nSystem:     ", "RAM:        " + std::to_string(ram) + " MB installed",
         "\nCode:       Base: $", " Size: $", "\n\nModules:\nBase: $", "\n\nThanks, \n"});
    // The contact line closes the report.
    const std::string contact = text.substr(text.rfind("\n\nThanks, \n") + 11);
    EXPECT_GT(contact.size(), 1u);
    EXPECT_EQ(contact.find('\n'), contact.size() - 1) << contact;

#if defined(__x86_64__) || defined(__i386__)
    const size_t mhz = text.find(" MHz ]");
    const long clock = std::strtol(text.c_str() + text.rfind('~', mhz) + 1, nullptr, 10);
    EXPECT_GT(clock, 50) << text;
    EXPECT_LT(clock, 20000) << text;
#endif

    // The code region lies inside one of the listed modules.
    unsigned long codeBase = 0, codeSize = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("\nCode:"),
                          "\nCode:       Base: $%lX Size: $%lX", &codeBase, &codeSize),
              2);
    EXPECT_GT(codeSize, 0u);
    bool inside = false;
    std::istringstream lines(text.substr(text.find("Modules:\n")));
    for (std::string line; std::getline(lines, line);) {
        unsigned long base = 0, size = 0;
        if (std::sscanf(line.c_str(), "Base: $%lX Size: $%lX Module", &base, &size) != 2) continue;
        EXPECT_NE(line.find(" Module \""), std::string::npos) << line;
        if (base == codeBase && codeSize <= size) inside = true;
    }
    EXPECT_TRUE(inside) << text;
}

TEST(Report, SilentHostLeavesTheDefaultWords) {
    vst2::PluginBase plugin(&silentHost, 1, 1);
    const std::string text = reportText(&plugin);
    EXPECT_NE(text.find("\n\nHost:       unknown something Version 0\nBlock Size: 1024 samples\n"),
              std::string::npos)
        << text;
}

TEST_F(Scratch, ReportReplacesARegularFileOnly) {
    const std::string path = dir + "/drubele.txt";
    ASSERT_TRUE(writeReport(path, "first, longer text\n"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeReport(path, "second\n"));
    EXPECT_EQ(slurp(path), "second\n");

    // A link placed at the fixed path is never followed, dangling or not.
    const std::string target = dir + "/target.txt";
    spit(target, "keep me\n");
    const std::string linked = dir + "/linked.txt";
    fs::create_symlink(target, linked);
    EXPECT_FALSE(writeReport(linked, "report\n"));
    EXPECT_EQ(slurp(target), "keep me\n");
    const std::string dangling = dir + "/dangling.txt";
    fs::create_symlink(dir + "/nothing.txt", dangling);
    EXPECT_FALSE(writeReport(dangling, "report\n"));
    EXPECT_FALSE(fs::exists(dir + "/nothing.txt"));

    const std::string folder = dir + "/folder";
    fs::create_directory(folder);
    EXPECT_FALSE(writeReport(folder, "report\n"));
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(writeReport(fifo, "report\n"));
    EXPECT_FALSE(writeReport(dir + "/missing/drubele.txt", "report\n"));
}

}  // namespace
}  // namespace drubel

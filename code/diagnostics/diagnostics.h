// The settings word and the diagnostics report: once per process the plug-in reads its settings
// file and, when the word asks for it, writes a plain-text report about host, computer and modules.
#pragma once

#include <cstdint>
#include <string>

namespace vst2 {
class PluginBase;
}

namespace drubel {

constexpr uint32_t kDefaultSettingsWord = 0x8000C031u;
constexpr uint32_t kHoverHintBit = 0x1u;
constexpr uint32_t kReportBit = 0x10000u;

// The process-wide settings word; the default until the first run has read the file.
uint32_t settingsWord();

// "$XDG_CONFIG_HOME/Morvane/Drubel.conf", else "~/.config/Morvane/Drubel.conf"; empty when no
// home folder can be found.
std::string settingsFilePath();
// "~/drubele.txt"; empty when no home folder can be found.
std::string reportFilePath();

// Reads the word from a text of "Flags=0x..." lines; false when no valid "Flags" line leads.
bool parseSettings(const std::string& text, uint32_t& word);
// The word stored at `path`. A missing file is created with the default; a file that cannot be
// read or parsed gives the default and stays as it is.
uint32_t readSettingsWord(const std::string& path);

// The whole report. Takes about half a second, for the clock estimate.
std::string reportText(vst2::PluginBase* plugin);
// Replaces the regular file at `path` with `text`; false when it cannot, which includes a
// symbolic link or anything other than a regular file at `path`.
bool writeReport(const std::string& path, const std::string& text);

// The first call in the process reads the settings word and writes the report when it is asked
// for; every later call returns at once.
void runDiagnosticsOnce(vst2::PluginBase* plugin);

}  // namespace drubel

// The settings word and the diagnostics report: once per process the plug-in reads its settings
// word and, when the word asks for it, writes a plain-text report about host, computer and modules.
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

// The process-wide settings word; the default until the first run has read the stored one.
uint32_t settingsWord();

// The whole report. Takes about half a second, for the clock estimate.
std::string reportText(vst2::PluginBase* plugin);

// The first call in the process reads the settings word and writes the report when it is asked
// for; every later call returns at once.
void runDiagnosticsOnce(vst2::PluginBase* plugin);
// Only the settings word, for a library that runs no diagnostics of its own (the LV2 panel,
// beside the plug-in's library, which writes the report).
void readSettingsWordOnce();

}  // namespace drubel

// Where Linux keeps the settings word and the report: a small settings file in the user's
// configuration folder, and the report in the home folder.
#pragma once

#include <cstdint>
#include <string>

namespace drubel {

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

// Replaces the regular file at `path` with `text`; false when it cannot, which includes a
// symbolic link or anything other than a regular file at `path`.
bool writeReport(const std::string& path, const std::string& text);

}  // namespace drubel

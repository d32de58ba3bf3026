// The panel's zoom in percent (100, 150 or 200), kept as "Zoom" beside "Flags" in the settings
// file. Read once per process at the first call; 100 until the file names another.
#pragma once

#include <string>

namespace drubel {

int panelZoom();
// Reads a "Zoom=..." line; false when the text has none with 100, 150 or 200.
bool parseZoom(const std::string& text, int& zoom);
// Chooses the zoom and writes it into the settings file, only when it changes; every other line
// of the file ("Flags" among them) stays as it is. A file that cannot be read is left alone.
void storePanelZoom(int zoom);

}  // namespace drubel

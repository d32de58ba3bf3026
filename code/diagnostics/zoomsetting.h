// The panel's zoom in percent (100, 150 or 200), kept as "Zoom" beside "Flags" (in the settings
// file on Linux, in the registry key on Windows). Read once per process at the first call; 100
// until the store names another.
#pragma once

#include <string>

namespace drubel {

int panelZoom();
// Reads a "Zoom=..." line; false when the text has none with 100, 150 or 200.
bool parseZoom(const std::string& text, int& zoom);
// The lines of a settings text as they are, with the "Zoom" line replaced or added.
std::string withZoomLine(const std::string& text, int zoom);
// Chooses the zoom and stores it, only when it changes; "Flags" and every other line of a
// settings file stay as they are. A file that cannot be read is left alone.
void storePanelZoom(int zoom);

}  // namespace drubel

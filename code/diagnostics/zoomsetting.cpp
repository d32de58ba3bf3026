// The panel's zoom: chosen in the about view, read once per process from where the platform keeps
// it beside the settings word (platform/linux, platform/windows), and stored only when it changes.
#include "diagnostics/zoomsetting.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "diagnostics/reportparts.h"

namespace drubel {

namespace {

std::atomic<int> zoomValue{100};
std::once_flag zoomRead;

bool validZoom(int zoom) {
    return zoom == 100 || zoom == 150 || zoom == 200;
}

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isZoomLine(const std::string& line) {
    const size_t equals = line.find('=');
    return equals != std::string::npos && trimmed(line.substr(0, equals)) == "Zoom";
}

void readZoomOnce() {
    std::call_once(zoomRead, [] {
        const int zoom = platform::loadZoom();
        if (validZoom(zoom)) zoomValue.store(zoom);
    });
}

}  // namespace

bool parseZoom(const std::string& text, int& zoom) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!isZoomLine(line)) continue;
        const std::string value = trimmed(line.substr(line.find('=') + 1));
        if (value == "100" || value == "150" || value == "200") {
            zoom = std::atoi(value.c_str());
            return true;
        }
    }
    return false;
}

std::string withZoomLine(const std::string& text, int zoom) {
    std::string out;
    bool replaced = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (isZoomLine(line)) {
            if (!replaced) out += "Zoom=" + std::to_string(zoom) + "\n";
            replaced = true;
        } else {
            out += line + "\n";
        }
    }
    if (!replaced) out += "Zoom=" + std::to_string(zoom) + "\n";
    return out;
}

int panelZoom() {
    try {
        readZoomOnce();
    } catch (...) {}
    return zoomValue.load();
}

void storePanelZoom(int zoom) {
    if (!validZoom(zoom)) return;
    try {
        readZoomOnce();
        if (zoomValue.exchange(zoom) == zoom) return;
        platform::storeZoom(zoom);
    } catch (...) {
        // The zoom stays chosen for this process; only the store missed it.
    }
}

}  // namespace drubel

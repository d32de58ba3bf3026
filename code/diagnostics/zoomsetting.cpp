// The settings file is Linux's store; a build for Windows keeps the zoom for the process only
// until its registry value "Zoom" is written beside "Flags".
#include "diagnostics/zoomsetting.h"

#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "diagnostics/diagnostics.h"

namespace drubel {

namespace {

std::atomic<int> zoomValue{100};

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isZoomLine(const std::string& line) {
    const size_t equals = line.find('=');
    return equals != std::string::npos && trimmed(line.substr(0, equals)) == "Zoom";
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

#ifndef _WIN32
namespace {

constexpr size_t kSettingsLimit = 4096;  // larger settings files are not ours
std::once_flag zoomRead;

// The whole file, if it is a regular file small enough to be ours.
bool readSettings(const std::string& path, std::string& text) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kSettingsLimit) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void readZoomOnce() {
    std::call_once(zoomRead, [] {
        std::string text;
        int zoom = 100;
        const std::string path = settingsFilePath();
        if (!path.empty() && readSettings(path, text) && parseZoom(text, zoom)) {
            zoomValue.store(zoom);
        }
    });
}

}  // namespace

int panelZoom() {
    try {
        readZoomOnce();
    } catch (...) {}
    return zoomValue.load();
}

void storePanelZoom(int zoom) {
    if (zoom != 100 && zoom != 150 && zoom != 200) return;
    try {
        readZoomOnce();
        if (zoomValue.exchange(zoom) == zoom) return;
        const std::string path = settingsFilePath();
        if (path.empty()) return;
        std::string text;
        // A settings file that is a link (the user's own dotfiles) is not replaced.
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) return;
            char line[32];
            std::snprintf(line, sizeof line, "Flags=0x%08X\n", kDefaultSettingsWord);
            text = line;
            const size_t slash = path.find_last_of('/');
            const std::string folder = path.substr(0, slash);
            mkdir(folder.substr(0, folder.find_last_of('/')).c_str(), 0700);
            mkdir(folder.c_str(), 0700);
        } else if (!S_ISREG(info.st_mode) || !readSettings(path, text)) {
            return;
        }
        // The lines as they are, the Zoom line replaced or added.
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
        // A new file beside the old, then one rename: a reader never sees half a file.
        const std::string fresh = path + ".new";
        unlink(fresh.c_str());
        const int fd =
            open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const bool ok = writeAll(fd, out);
        if (close(fd) != 0 || !ok || rename(fresh.c_str(), path.c_str()) != 0) {
            unlink(fresh.c_str());
        }
    } catch (...) {
        // The zoom stays chosen for this process; only the file missed it.
    }
}

#else

int panelZoom() {
    return zoomValue.load();
}

void storePanelZoom(int zoom) {
    if (zoom == 100 || zoom == 150 || zoom == 200) zoomValue.store(zoom);
}

#endif

}  // namespace drubel

// The Linux part of the diagnostics: the settings file, the system, memory and BIOS facts from
// os-release, uname and the DMI tables, the loaded modules from the dynamic linker, and the report
// file in the home folder.
#include "linux/linuxdiagnostics.h"

#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "diagnostics/reportparts.h"
#include "diagnostics/zoomsetting.h"

namespace drubel {

namespace {

// Larger settings files are not ours; a report value is cut where a 256-byte buffer would cut it.
constexpr size_t kSettingsLimit = 4096;
constexpr size_t kValueLimit = 255;

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> trimmedLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(trim(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string homeFolder() {
    const std::string home = environment("HOME");
    if (!home.empty() && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::string();
    }
    return found->pw_dir;
}

// Reads a whole small regular file. O_NONBLOCK keeps a FIFO at the path from stalling resume.
bool readSmallFile(const std::string& path, size_t limit, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    text.clear();
    char buffer[1024];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > limit) ok = false;
    }
    close(fd);
    return ok;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The settings folder and the configuration folder above it, as the desktop's rules ask for them.
void makeFolders(const std::string& filePath) {
    const std::string folder = parentFolder(filePath);
    if (folder.empty()) return;
    const std::string base = parentFolder(folder);
    if (!base.empty()) mkdir(base.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
}

// O_EXCL: a file or link that appeared meanwhile is left alone.
void writeDefaultSettings(const std::string& path) {
    makeFolders(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[32];
    const int n = std::snprintf(line, sizeof(line), "Flags=0x%08X\n", kDefaultSettingsWord);
    writeAll(fd, line, static_cast<size_t>(n));
    close(fd);
}

bool parseHexWord(const std::string& value, uint32_t& out) {
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return false;
    uint64_t v = 0;
    for (size_t i = 2; i < value.size(); ++i) {
        const char c = value[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        v = v * 16 + static_cast<uint64_t>(digit);
        if (v > 0xFFFFFFFFu) return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

std::string firstLine(const std::string& path) {
    std::string text;
    if (!readSmallFile(path, kSettingsLimit, text)) return std::string();
    return trim(text.substr(0, text.find('\n'))).substr(0, kValueLimit);
}

// One os-release value, its quotes and escapes removed.
std::string osReleaseValue(const std::string& text, const std::string& key) {
    for (const std::string& line : trimmedLines(text)) {
        if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
            value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        }
        std::string plain;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            plain += value[i];
        }
        return plain.substr(0, kValueLimit);
    }
    return std::string();
}

void appendRelease(std::string& out) {
    std::string release;
    if (readSmallFile("/etc/os-release", 65536, release) ||
        readSmallFile("/usr/lib/os-release", 65536, release)) {
        const std::string name = osReleaseValue(release, "PRETTY_NAME");
        if (!name.empty()) {
            appendf(out, "System:     %s [", name.c_str());
            const std::string version = osReleaseValue(release, "VERSION_ID");
            if (!version.empty()) appendf(out, " %s ", version.c_str());
            out += "]\n";
        }
    }
    utsname names{};
    if (uname(&names) == 0) {
        appendf(out, "System:     %s [", names.sysname);
        appendf(out, "[ %s ", names.release);
        appendf(out, "[ %s ", names.version);
        appendf(out, "%s ", names.machine);
        out += "]\n";
    }
}

void appendMemory(std::string& out) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t bytes = pages > 0 && pageSize > 0
                               ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                               : 0;
    appendf(out, "RAM:        %ld MB installed", static_cast<long>((bytes + 786432) / 1048576));
}

void appendBios(std::string& out) {
    const std::string vendor = firstLine("/sys/class/dmi/id/bios_vendor");
    const std::string version = firstLine("/sys/class/dmi/id/bios_version");
    const std::string date = firstLine("/sys/class/dmi/id/bios_date");
    if (!vendor.empty()) appendf(out, "\nBIOS:       %s ", vendor.c_str());
    if (!version.empty()) appendf(out, "[ %s ", version.c_str());
    if (!date.empty()) appendf(out, "%s ]", date.c_str());
}

struct Module {
    uintptr_t base;
    uintptr_t size;
    std::string name;
    uintptr_t codeEnd;  // end of the loaded segment holding the probe, 0 when elsewhere
};

struct ModuleWalk {
    uintptr_t probe;
    std::vector<Module> modules;
};

uintptr_t pageDown(uintptr_t a, uintptr_t page) {
    return a & ~(page - 1);
}
uintptr_t pageUp(uintptr_t a, uintptr_t page) {
    return (a + page - 1) & ~(page - 1);
}

int collectModule(dl_phdr_info* info, size_t, void* data) {
    auto* walk = static_cast<ModuleWalk*>(data);
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    Module m{UINTPTR_MAX, 0, info->dlpi_name != nullptr ? info->dlpi_name : "", 0};
    uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        const uintptr_t stop = start + segment.p_memsz;
        m.base = std::min(m.base, pageDown(start, page));
        end = std::max(end, pageUp(stop, page));
        if (walk->probe >= start && walk->probe < stop) m.codeEnd = pageUp(stop, page);
    }
    if (end == 0) return 0;
    m.size = end - m.base;
    walk->modules.push_back(std::move(m));
    return 0;
}

std::string executablePath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("?");
}

// Our code region: the base of the module holding this routine, and the extent from the
// routine's page to the end of its loaded segment.
void appendCode(std::string& out, const ModuleWalk& walk) {
    uintptr_t base = 0, size = 0;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (const Module& m : walk.modules) {
        if (m.codeEnd == 0) continue;
        base = m.base;
        size = m.codeEnd - pageDown(walk.probe, page);
    }
    appendf(out, "\nCode:       Base: $%08" PRIXPTR " Size: $%08" PRIXPTR "\n", base, size);
}

void appendModules(std::string& out, const ModuleWalk& walk) {
    if (walk.modules.empty()) return;
    out += "\nModules:\n";
    for (const Module& m : walk.modules) {
        const std::string name = m.name.empty() ? executablePath() : m.name;
        appendf(out, "Base: $%08" PRIXPTR " Size: $%08" PRIXPTR " Module \"%s\"\n", m.base, m.size,
                name.c_str());
    }
}

}  // namespace

std::string settingsFilePath() {
    const std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty() && config[0] == '/') return config + "/Morvane/Drubel.conf";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config/Morvane/Drubel.conf";
}

std::string reportFilePath() {
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/drubele.txt";
}

bool parseSettings(const std::string& text, uint32_t& value) {
    for (const std::string& line : trimmedLines(text)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || trim(line.substr(0, equals)) != "Flags") return false;
        return parseHexWord(trim(line.substr(equals + 1)), value);
    }
    return false;
}

uint32_t readSettingsWord(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) writeDefaultSettings(path);
        return kDefaultSettingsWord;
    }
    // A file we cannot read or parse may be the user's own: keep the default, leave it alone.
    std::string text;
    uint32_t value = kDefaultSettingsWord;
    if (!readSmallFile(path, kSettingsLimit, text) || !parseSettings(text, value)) {
        return kDefaultSettingsWord;
    }
    return value;
}

bool writeReport(const std::string& path, const std::string& text) {
    // The path is fixed in the user's home folder: never follow a link placed there, and write
    // only into a regular file (O_NONBLOCK keeps a FIFO from stalling the open).
    const int fd = open(path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) ok = writeAll(fd, text.data(), text.size());
    if (close(fd) != 0) ok = false;
    return ok;
}

namespace platform {

int loadZoom() {
    const std::string path = settingsFilePath();
    std::string text;
    int zoom = 0;
    if (path.empty() || !readSmallFile(path, kSettingsLimit, text) || !parseZoom(text, zoom)) {
        return 0;
    }
    return zoom;
}

void storeZoom(int zoom) {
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
        makeFolders(path);
    } else if (!S_ISREG(info.st_mode) || !readSmallFile(path, kSettingsLimit, text)) {
        return;
    }
    const std::string out = withZoomLine(text, zoom);
    // A new file beside the old, then one rename: a reader never sees half a file.
    const std::string fresh = path + ".new";
    unlink(fresh.c_str());
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const bool ok = writeAll(fd, out.data(), out.size());
    if (close(fd) != 0 || !ok || rename(fresh.c_str(), path.c_str()) != 0) unlink(fresh.c_str());
}

uint32_t loadSettingsWord() {
    const std::string path = settingsFilePath();
    return path.empty() ? kDefaultSettingsWord : readSettingsWord(path);
}

void appendSystem(std::string& out) {
    appendRelease(out);
    appendMemory(out);
    appendBios(out);
}

void appendCodeAndModules(std::string& out, const void* probe) {
    ModuleWalk walk{reinterpret_cast<uintptr_t>(probe), {}};
    dl_iterate_phdr(collectModule, &walk);
    appendCode(out, walk);
    appendModules(out, walk);
}

bool storeReport(const std::string& text) {
    const std::string path = reportFilePath();
    return !path.empty() && writeReport(path, text);
}

}  // namespace platform
}  // namespace drubel

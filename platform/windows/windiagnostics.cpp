// The Windows part of the diagnostics: the settings word in the registry, the system, memory and
// BIOS facts from the registry and the kernel, the loaded modules from the Toolhelp snapshot, and
// the report file at the root of the system drive or, failing that, in the user's profile folder.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cinttypes>
#include <cstdint>
#include <string>

#include "diagnostics/diagnostics.h"
#include "diagnostics/reportparts.h"

namespace drubel {
namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Morvane\\Drubel";
constexpr const wchar_t* kSettingsValue = L"Flags";

// A registry text is read into a buffer of 256 bytes; a longer one is left out of the report.
constexpr DWORD kValueBytes = 256;

std::string utf8(const wchar_t* text, int length) {
    if (length <= 0) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, nullptr, nullptr);
    return out;
}

// A value of an open key ("Flags" unless named), when it is a 4-byte word.
bool readWord(HKEY key, DWORD& value, LONG& status, const wchar_t* name = kSettingsValue) {
    DWORD type = 0;
    DWORD size = sizeof(value);
    DWORD read = 0;
    status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(read)) return false;
    value = read;
    return true;
}

// A text value of an open key; false when it is missing, empty, too long or not text.
bool readText(HKEY key, const wchar_t* name, std::string& text) {
    wchar_t buffer[kValueBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    DWORD size = kValueBytes;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    int length = static_cast<int>(size / sizeof(wchar_t));
    while (length > 0 && buffer[length - 1] == L'\0') --length;
    text = utf8(buffer, length);
    return !text.empty();
}

HKEY openForReading(const wchar_t* path) {
    HKEY key = nullptr;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS ? key
                                                                                       : nullptr;
}

void appendVersion(std::string& out, const wchar_t* path) {
    HKEY key = openForReading(path);
    if (key == nullptr) return;
    std::string text;
    if (readText(key, L"ProductName", text)) {
        appendf(out, "System:     %s [", text.c_str());
        if (readText(key, L"Version", text)) appendf(out, " %s ", text.c_str());
        if (readText(key, L"CurrentVersion", text)) appendf(out, "[ %s ", text.c_str());
        if (readText(key, L"CurrentBuildNumber", text)) appendf(out, "[ %s ", text.c_str());
        if (readText(key, L"SubVersionNumber", text)) appendf(out, "%s ", text.c_str());
        if (readText(key, L"VersionNumber", text)) out += text;
        out += "]\n";
    }
    RegCloseKey(key);
}

// The BIOS key of the old Windows family, else the one every NT system has.
void appendBios(std::string& out) {
    struct Source {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* version;
        const wchar_t* date;
    };
    const Source sources[] = {
        {L"Enum\\Root\\*PNP0C01\\0000\\", L"BIOSName", L"BiosVersion", L"BiosDate"},
        {L"HARDWARE\\DESCRIPTION\\System\\BIOS", L"BIOSVendor", L"BIOSVersion", L"BIOSReleaseDate"},
    };
    for (const Source& source : sources) {
        HKEY key = openForReading(source.path);
        if (key == nullptr) continue;
        std::string text;
        if (readText(key, source.name, text)) appendf(out, "\nBIOS:       %s ", text.c_str());
        if (readText(key, source.version, text)) appendf(out, "[ %s ", text.c_str());
        if (readText(key, source.date, text)) appendf(out, "%s ]", text.c_str());
        RegCloseKey(key);
        return;
    }
}

void appendModules(std::string& out) {
    // A snapshot taken while the process loads a module may fail with ERROR_BAD_LENGTH: try again.
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 8 && snapshot == INVALID_HANDLE_VALUE; ++tries) {
        snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
        if (snapshot == INVALID_HANDLE_VALUE && GetLastError() != ERROR_BAD_LENGTH) return;
    }
    if (snapshot == INVALID_HANDLE_VALUE) return;
    MODULEENTRY32W module{};
    module.dwSize = sizeof(module);
    if (Module32FirstW(snapshot, &module)) {
        out += "\nModules:\n";
        do {
            const std::string name = utf8(module.szModule, lstrlenW(module.szModule));
            appendf(out, "Base: $%08" PRIXPTR " Size: $%08lX Module \"%s\"\n",
                    reinterpret_cast<uintptr_t>(module.modBaseAddr),
                    static_cast<unsigned long>(module.modBaseSize), name.c_str());
        } while (Module32NextW(snapshot, &module));
    }
    CloseHandle(snapshot);
}

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

// Replaces the file at `path` with `text`; false when it cannot be created as a file on disk or
// not be written whole.
bool writeFile(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileType(file) == FILE_TYPE_DISK;
    const char* data = text.data();
    size_t left = text.size();
    while (ok && left > 0) {
        DWORD written = 0;
        const DWORD chunk = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
        ok = WriteFile(file, data, chunk, &written, nullptr) && written > 0;
        data += written;
        left -= written;
    }
    if (!CloseHandle(file)) ok = false;
    return ok;
}

}  // namespace

constexpr wchar_t kZoomValue[] = L"Zoom";

namespace platform {

// The zoom is each user's own choice: read from the user's key, else from one stored for all
// under the machine's key; written only under the user's key, beside its "Flags".
int loadZoom() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        DWORD value = 0;
        LONG status = ERROR_SUCCESS;
        const bool found = readWord(key, value, status, kZoomValue);
        RegCloseKey(key);
        if (found && (value == 100 || value == 150 || value == 200)) return static_cast<int>(value);
    }
    return 0;
}

void storeZoom(int zoom) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD value = static_cast<DWORD>(zoom);
    RegSetValueExW(key, kZoomValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
    RegCloseKey(key);
}

uint32_t loadSettingsWord() {
    DWORD value = kDefaultSettingsWord;
    LONG status = ERROR_SUCCESS;
    HKEY key = nullptr;
    // Only administrators may write under HKEY_LOCAL_MACHINE: its key is read for a word that one
    // stored for every user, and each user's own key holds the word otherwise.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        const bool found = readWord(key, value, status);
        RegCloseKey(key);
        if (found) return value;
    }
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return kDefaultSettingsWord;
    }
    if (!readWord(key, value, status)) {
        value = kDefaultSettingsWord;
        // A value of another type may be someone's own: only a missing one gets the default.
        if (status == ERROR_FILE_NOT_FOUND) {
            RegSetValueExW(key, kSettingsValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                           sizeof(value));
        }
    }
    RegCloseKey(key);
    return value;
}

void appendSystem(std::string& out) {
    appendVersion(out, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\");
    appendVersion(out, L"Software\\Microsoft\\Windows\\CurrentVersion\\");
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    const uint64_t bytes = GlobalMemoryStatusEx(&memory) ? memory.ullTotalPhys : 0;
    appendf(out, "RAM:        %ld MB installed", static_cast<long>((bytes + 786432) / 1048576));
    appendBios(out);
}

void appendCodeAndModules(std::string& out, const void* probe) {
    MEMORY_BASIC_INFORMATION region{};
    uintptr_t base = 0, size = 0;
    if (VirtualQuery(probe, &region, sizeof(region)) == sizeof(region)) {
        base = reinterpret_cast<uintptr_t>(region.AllocationBase);
        size = region.RegionSize;
    }
    appendf(out, "\nCode:       Base: $%08" PRIXPTR " Size: $%08" PRIXPTR "\n", base, size);
    appendModules(out);
}

bool storeReport(const std::string& text) {
    std::wstring drive = environment(L"SystemDrive");
    if (drive.empty()) drive = L"C:";
    if (writeFile(drive + L"\\drubele.txt", text)) return true;
    // A user who may not create files at the drive's root gets the report in the profile folder.
    const std::wstring profile = environment(L"USERPROFILE");
    return !profile.empty() && writeFile(profile + L"\\drubele.txt", text);
}

}  // namespace platform
}  // namespace drubel

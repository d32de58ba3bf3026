// The settings word in the registry and the report file, through the loaded DLL: a word stored
// for the machine wins, a user's own key is created with the default where none is, a report
// that the word asks for is written once per process, at the system drive's root or else in the
// user's profile folder. Each case runs in a child process, since only the first resume of a
// process reads the settings.
#include "winhost.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace drubel::winhost {
namespace {

constexpr const char* kKey = "Software\\Morvane\\Drubel";
constexpr DWORD kDefault = 0x8000C031u;
constexpr DWORD kReport = 0x00010000u;

// What a key holds before the case, or should hold after it.
enum class Store { none, keyOnly, word, text };

struct Setting {
    Store store;
    DWORD word;
};

struct Case {
    const char* name;
    Setting machine, user;  // before
    bool rootBlocked;       // a folder stands where the report would go at the drive's root
    Setting userAfter;
    enum class Report { none, root, profile } report;
};

const Case kCases[] = {
    {"no key anywhere: the user's key gets the default, no report",
     {Store::none, 0},
     {Store::none, 0},
     false,
     {Store::word, kDefault},
     Case::Report::none},
    {"the user's word asks for the report",
     {Store::none, 0},
     {Store::word, kReport},
     false,
     {Store::word, kReport},
     Case::Report::root},
    {"the machine's word wins over the user's",
     {Store::word, kReport},
     {Store::word, kDefault},
     false,
     {Store::word, kDefault},
     Case::Report::root},
    {"a machine key without a word is only read: the user's key gets the default",
     {Store::keyOnly, 0},
     {Store::none, 0},
     false,
     {Store::word, kDefault},
     Case::Report::none},
    {"a user's value of another type stays, and the default holds",
     {Store::none, 0},
     {Store::text, 0},
     false,
     {Store::text, 0},
     Case::Report::none},
    {"the drive's root is blocked: the report goes to the profile folder",
     {Store::none, 0},
     {Store::word, kReport},
     true,
     {Store::word, kReport},
     Case::Report::profile},
};
constexpr int kNumCases = sizeof(kCases) / sizeof(kCases[0]);

void put(HKEY root, const Setting& s) {
    RegDeleteTreeA(root, "Software\\Morvane");
    if (s.store == Store::none) return;
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    if (s.store == Store::word) {
        RegSetValueExA(key, "Flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&s.word),
                       sizeof(s.word));
    } else if (s.store == Store::text) {
        RegSetValueExA(key, "Flags", 0, REG_SZ, reinterpret_cast<const BYTE*>("mine"), 5);
    }
    RegCloseKey(key);
}

Setting get(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {Store::none, 0};
    DWORD type = 0, word = 0, size = sizeof(word);
    const LONG status =
        RegQueryValueExA(key, "Flags", nullptr, &type, reinterpret_cast<BYTE*>(&word), &size);
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) return {Store::keyOnly, 0};
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == 4) return {Store::word, word};
    return {Store::text, 0};
}

bool same(const Setting& a, const Setting& b) {
    return a.store == b.store && (a.store != Store::word || a.word == b.word);
}

std::string environment(const char* name) {
    char buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(name, buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

std::string rootReport() {
    const std::string drive = environment("SystemDrive");
    return (drive.empty() ? std::string("C:") : drive) + "\\drubele.txt";
}

std::string profileReport() {
    return environment("USERPROFILE") + "\\drubele.txt";
}

void removeReports() {
    for (const std::string& path : {rootReport(), profileReport()}) {
        DeleteFileA(path.c_str());
        RemoveDirectoryA(path.c_str());
    }
}

bool isFile(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int failures = 0;

void expect(bool ok, const char* what) {
    if (ok) return;
    ++failures;
    std::printf("    not so: %s\n", what);
}

// The report's sections, and its code region at the DLL's own base, which the module list names.
void checkReport(const std::string& text) {
    const int before = failures;
    expect(text.rfind("Morvane Drubel Debug Information\n\n", 0) == 0, "the report's title");
    expect(text.find("\n\nHost:       Drubel Tests Windows Host Version 7\nBlock Size: 256 "
                     "samples\nCPU:        \"") != std::string::npos,
           "the host and block size lines");
    expect(text.find(" MHz ]\n") != std::string::npos, "the clock estimate");
    expect(text.find("\nSystem:     ") != std::string::npos, "the system line");
    expect(text.find("RAM:        ") != std::string::npos, "the memory line");
    expect(text.size() > 11 && text.find("\n\nThanks, \n") != std::string::npos,
           "the closing lines");
    const uintptr_t dll = reinterpret_cast<uintptr_t>(GetModuleHandleA("drubel.dll"));
    char line[128];
    std::snprintf(line, sizeof(line), "\nCode:       Base: $%08llX Size: $",
                  static_cast<unsigned long long>(dll));
    expect(dll != 0 && text.find(line) != std::string::npos, "the code region at the DLL's base");
    std::snprintf(line, sizeof(line), "Base: $%08llX Size: $",
                  static_cast<unsigned long long>(dll));
    const size_t modules = text.find("\nModules:\n");
    const size_t module = modules == std::string::npos ? modules : text.find(line, modules);
    const std::string entry =
        module == std::string::npos ? "" : text.substr(module, text.find('\n', module) - module);
    const std::string name = "Module \"drubel.dll\"";
    expect(entry.size() > name.size() &&
               entry.compare(entry.size() - name.size(), name.size(), name) == 0,
           "the DLL in the module list");
    if (failures != before) std::printf("%s\n", text.c_str());
}

}  // namespace

int runDiagnosticsCase(const char* plugin, int which) {
    if (which < 0 || which >= kNumCases) return 2;
    const Case& c = kCases[which];
    put(HKEY_LOCAL_MACHINE, c.machine);
    put(HKEY_CURRENT_USER, c.user);
    removeReports();
    if (c.rootBlocked) CreateDirectoryA(rootReport().c_str(), nullptr);

    const Library library(plugin);
    Host first;
    if (!library.loaded() || !first.load(library)) return 3;
    first.start(44100.0f, 256);

    expect(same(get(HKEY_CURRENT_USER), c.userAfter), "the user's key afterwards");
    expect(same(get(HKEY_LOCAL_MACHINE), c.machine), "the machine's key is left as it was");
    const bool atRoot = isFile(rootReport()), inProfile = isFile(profileReport());
    expect(atRoot == (c.report == Case::Report::root), "a report at the drive's root or none");
    expect(inProfile == (c.report == Case::Report::profile),
           "a report in the profile folder or none");
    if (atRoot || inProfile) checkReport(slurp(atRoot ? rootReport() : profileReport()));

    // Later resumes and instances of the process read nothing and write no report.
    removeReports();
    put(HKEY_CURRENT_USER, {Store::word, kReport});
    first.start(48000.0f, 512);
    Host second;
    second.load(library);
    second.start(44100.0f, 256);
    expect(!isFile(rootReport()) && !isFile(profileReport()), "one report in a process");

    put(HKEY_LOCAL_MACHINE, {Store::none, 0});
    put(HKEY_CURRENT_USER, {Store::none, 0});
    removeReports();
    return failures == 0 ? 0 : 1;
}

void runDiagnosticsCases(const char*, const char* plugin) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    for (int i = 0; i < kNumCases; ++i) {
        std::printf("settings case: %s\n", kCases[i].name);
        std::fflush(stdout);
        std::string command = std::string("\"") + self + "\" \"" + plugin +
                              "\" --diagnostics-case " + std::to_string(i);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        DWORD status = 1;
        if (CreateProcessA(self, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process)) {
            WaitForSingleObject(process.hProcess, 120000);
            GetExitCodeProcess(process.hProcess, &status);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        check(status == 0, std::string("settings case: ") + kCases[i].name);
    }
}

}  // namespace drubel::winhost

#else

namespace drubel::winhost {

// The Linux plug-in keeps its settings in a file; tests/diagnostics_test.cpp covers it.
void runDiagnosticsCases(const char*, const char*) {}
int runDiagnosticsCase(const char*, int) {
    return 2;
}

}  // namespace drubel::winhost

#endif

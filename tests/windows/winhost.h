// The parts of the Windows test host (winhost.cpp) that its settings and report cases
// (windiagnostics_cases.cpp) share: the tally of checks, the loaded library and a host.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "vst2/aeffectx.h"

namespace drubel::winhost {

struct Tally {
    int passed = 0;
    int failed = 0;
};
Tally& tally();
// Counts one check, and prints it when it failed.
void check(bool ok, const std::string& what);

using Entry = vst2::AEffect* (*)(vst2::HostCallback);

// The plug-in file, loaded for the object's life.
class Library {
public:
    explicit Library(const char* path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool loaded() const { return handle_ != nullptr; }
    Entry entry(const char* name) const;

private:
    void* handle_ = nullptr;
};

// One instance and the host side of it.
class Host {
public:
    struct Midi {
        unsigned char status, data1, data2;
        vst2::VstInt32 delta;
    };

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Creates the instance through the named entry and opens it; false when refused.
    bool load(const Library& library, const char* entryName = "VSTPluginMain");
    // Sample rate, block size and resume, as hosts do before processing.
    void start(float rate, vst2::VstInt32 block);
    void close();
    vst2::VstIntPtr dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index = 0,
                             vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string text(vst2::VstInt32 opcode, vst2::VstInt32 index);
    // Sends a factory kit's values as a host restores a saved program.
    void loadFactoryKit(int k);
    void sendMidi(const std::vector<Midi>& messages);
    void render(vst2::VstInt32 frames, std::array<std::vector<float>, 8>& outputs);

    void setParameter(vst2::VstInt32 index, float value);
    void processReplacing(float** outputs, vst2::VstInt32 frames);

    vst2::AEffect* effect = nullptr;
    vst2::VstIntPtr version = 2400;
    // On 32-bit Windows, every call into the plug-in is made with the stack pointer this many
    // bytes off 16-byte alignment; elsewhere calls are plain.
    int stackOffset = 0;
    vst2::VstTimeInfo time{};

private:
    static vst2::VstIntPtr callback(vst2::AEffect* e, vst2::VstInt32 opcode, vst2::VstInt32 index,
                                    vst2::VstIntPtr value, void* ptr, float opt);
};

// Runs every settings and report case in a child process of this program, counting one check
// for each; nothing where the plug-in keeps no registry settings.
void runDiagnosticsCases(const char* program, const char* plugin);
// The body of one case in the child process; its exit status is 0 when it held.
int runDiagnosticsCase(const char* plugin, int which);

}  // namespace drubel::winhost

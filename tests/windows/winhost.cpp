// A small VST 2 host of our own that checks the Windows DLL under wine against the Linux plug-in.
// Built for both, it checks the binary interface of the plug-in it loads, and renders each factory
// kit and reads every parameter text. Those renders' hashes and texts are the reference: written
// by the Linux plug-in in the same run, and compared by the DLL. On Windows it also runs the
// settings and report cases, each in a process of its own, because they run once per process.
//
//   drubel_winhost PLUGIN --reference OUT    the checks, then the reference written to OUT
//   drubel_winhost PLUGIN --check REFERENCE  the checks, then the comparison with REFERENCE
//
// The last line says "N passed, M failed"; the exit status is 0 only when M is 0.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kits/presets.h"
#include "support/midilist.h"
#include "vst2/aeffectx.h"
#include "winhost.h"

namespace drubel::winhost {

using vst2::AEffect;
using vst2::VstInt32;
using vst2::VstIntPtr;

Tally& tally() {
    static Tally t;
    return t;
}

void check(bool ok, const std::string& what) {
    if (ok) {
        ++tally().passed;
    } else {
        ++tally().failed;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

// ---- The plug-in library and one instance of it.

Library::Library(const char* path) {
#ifdef _WIN32
    handle_ = LoadLibraryA(path);
#else
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

Library::~Library() {
    if (handle_ == nullptr) return;
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

Entry Library::entry(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
    return reinterpret_cast<Entry>(dlsym(handle_, name));
#endif
}

namespace {

Host*& creating() {
    static Host* host = nullptr;
    return host;
}

#if defined(_WIN32) && defined(__i386__)
// Calls `fn` with `words` 4-byte arguments and the stack pointer `offset` bytes below a 16-byte
// boundary, as 32-bit hosts built with other compilers may call: their calling convention
// promises 4-byte alignment only.
extern "C" intptr_t drubelMisalignedCall(const void* fn, const uint32_t* args, int words,
                                         int offset);
asm(R"(
    .text
    .globl _drubelMisalignedCall
_drubelMisalignedCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    leal (,%ecx,4), %eax
    movl %esp, %edx
    subl $64, %edx
    subl %eax, %edx
    andl $-16, %edx
    subl 20(%ebp), %edx
    movl %edx, %esp
    xorl %eax, %eax
1:  cmpl %ecx, %eax
    jge 2f
    movl (%esi,%eax,4), %edx
    movl %edx, (%esp,%eax,4)
    incl %eax
    jmp 1b
2:  call *8(%ebp)
    leal -4(%ebp), %esp
    popl %esi
    popl %ebp
    ret
)");

template <typename... Args>
intptr_t callMisaligned(const void* fn, int offset, Args... args) {
    uint32_t words[sizeof...(Args)];
    int n = 0;
    ((std::memcpy(&words[n++], &args, 4)), ...);
    static_assert(((sizeof(Args) == 4) && ...), "4-byte arguments only");
    return drubelMisalignedCall(fn, words, n, offset);
}
#endif

}  // namespace

Host::Host() {
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTransportPlaying;
}

Host::~Host() {
    close();
}

bool Host::load(const Library& library, const char* entryName) {
    const Entry e = library.entry(entryName);
    creating() = this;
    effect = e != nullptr ? e(&Host::callback) : nullptr;
    creating() = nullptr;
    if (effect == nullptr) return false;
    effect->user = this;
    dispatch(vst2::effOpen);
    return true;
}

void Host::start(float rate, VstInt32 block) {
    time.sampleRate = rate;
    dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(vst2::effSetBlockSize, 0, block);
    dispatch(vst2::effMainsChanged, 0, 1);
}

void Host::close() {
    if (effect == nullptr) return;
    dispatch(vst2::effMainsChanged, 0, 0);
    dispatch(vst2::effClose);
    effect = nullptr;
}

VstIntPtr Host::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
#if defined(_WIN32) && defined(__i386__)
    if (stackOffset != 0) {
        return callMisaligned(reinterpret_cast<const void*>(effect->dispatcher), stackOffset,
                              effect, opcode, index, value, ptr, opt);
    }
#endif
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void Host::setParameter(VstInt32 index, float value) {
#if defined(_WIN32) && defined(__i386__)
    if (stackOffset != 0) {
        callMisaligned(reinterpret_cast<const void*>(effect->setParameter), stackOffset, effect,
                       index, value);
        return;
    }
#endif
    effect->setParameter(effect, index, value);
}

void Host::processReplacing(float** outputs, VstInt32 frames) {
#if defined(_WIN32) && defined(__i386__)
    if (stackOffset != 0) {
        callMisaligned(reinterpret_cast<const void*>(effect->processReplacing), stackOffset, effect,
                       static_cast<float**>(nullptr), outputs, frames);
        return;
    }
#endif
    effect->processReplacing(effect, nullptr, outputs, frames);
}

std::string Host::text(VstInt32 opcode, VstInt32 index) {
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    buffer[sizeof(buffer) - 1] = '\0';
    return buffer;
}

void Host::loadFactoryKit(int k) {
    const FactoryKit& kit = factoryKit(k);
    for (int i = 0; i < kNumKitParameters; ++i) setParameter(i, kit.values[i]);
}

void Host::sendMidi(const std::vector<Midi>& messages) {
    test::MidiList<64> list;
    for (const Midi& m : messages) list.add(m.status, m.data1, m.data2, m.delta);
    dispatch(vst2::effProcessEvents, 0, 0, list.list());
}

void Host::render(VstInt32 frames, std::array<std::vector<float>, 8>& outputs) {
    float* pointers[8];
    for (int o = 0; o < 8; ++o) {
        outputs[o].assign(static_cast<size_t>(frames), 0.0f);
        pointers[o] = outputs[o].data();
    }
    processReplacing(pointers, frames);
    time.samplePos += frames;
    time.ppqPos += frames * time.tempo / 60.0 / time.sampleRate;
}

VstIntPtr Host::callback(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    Host* host = e != nullptr && e->user != nullptr ? static_cast<Host*>(e->user) : creating();
    if (host == nullptr) return 0;
    switch (opcode) {
        case vst2::audioMasterVersion:
            return host->version;
        case vst2::audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&host->time);
        case vst2::audioMasterGetCurrentProcessLevel:
            return vst2::kVstProcessLevelRealtime;
        case vst2::audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(host->time.sampleRate);
        case vst2::audioMasterGetVendorString:
            std::strcpy(static_cast<char*>(ptr), "Drubel Tests");
            return 1;
        case vst2::audioMasterGetProductString:
            std::strcpy(static_cast<char*>(ptr), "Windows Host");
            return 1;
        case vst2::audioMasterGetVendorVersion:
            return 7;
        default:
            return 0;
    }
}

// ---- Renders.

namespace {

uint64_t fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

std::string hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The performance every render plays, in frames at the render's rate: each of the 24 sounds in
// turn at its own note, sounds 13 to 24 chromatically on their channels, controllers, pitch bend,
// a program change back to the same kit and note-offs, in blocks of changing length.
struct Timed {
    int frame;
    Host::Midi message;
};

std::vector<Timed> performance(float rate) {
    std::vector<Timed> list;
    const auto at = [rate](double seconds) { return static_cast<int>(seconds * rate); };
    for (int s = 0; s < 24; ++s) {
        const unsigned char note = static_cast<unsigned char>(36 + s);
        const unsigned char velocity = static_cast<unsigned char>(40 + (s * 37) % 88);
        list.push_back({at(0.06 * s), {0x90, note, velocity, 0}});
        list.push_back({at(0.06 * s + 0.03), {0x80, note, 0, 0}});
    }
    for (int c = 0; c < 12; ++c) {
        const unsigned char status = static_cast<unsigned char>(0x90 | c);
        const unsigned char note = static_cast<unsigned char>(60 + (c * 5) % 24);
        list.push_back({at(1.5 + 0.02 * c), {status, note, 100, 0}});
    }
    list.push_back({at(1.6), {0xB0, 1, 90, 0}});    // modulation wheel
    list.push_back({at(1.7), {0xE0, 0, 80, 0}});    // pitch bend up
    list.push_back({at(1.8), {0xB0, 7, 64, 0}});    // a mapped controller
    list.push_back({at(1.9), {0x99, 38, 127, 0}});  // a snare on channel 10
    list.push_back({at(2.2), {0xE0, 0, 64, 0}});
    return list;
}

constexpr double kRenderSeconds = 2.6;
constexpr VstInt32 kBlocks[] = {256, 31, 512, 1, 128, 300};

// Renders the performance through one instance and hashes the eight outputs; `energy` is the
// sum of the absolute samples, so that a silent render cannot pass as equal.
uint64_t renderHash(const Library& library, int kit, float rate, double& energy,
                    int stackOffset = 0) {
    Host host;
    energy = 0.0;
    if (!host.load(library)) return 0;
    host.stackOffset = stackOffset;
    host.start(rate, 512);
    host.loadFactoryKit(kit);
    const std::vector<Timed> events = performance(rate);
    const int total = static_cast<int>(kRenderSeconds * rate);
    uint64_t hash = 0xCBF29CE484222325ull;
    std::array<std::vector<float>, 8> outputs;
    size_t next = 0;
    for (int done = 0, b = 0; done < total; ++b) {
        const VstInt32 frames = std::min<VstInt32>(kBlocks[b % 6], total - done);
        std::vector<Host::Midi> now;
        for (; next < events.size() && events[next].frame < done + frames; ++next) {
            Host::Midi m = events[next].message;
            m.delta = events[next].frame - done;
            now.push_back(m);
        }
        if (!now.empty()) host.sendMidi(now);
        host.render(frames, outputs);
        for (const std::vector<float>& o : outputs) {
            hash = fnv1a(hash, o.data(), o.size() * sizeof(float));
            for (float v : o) energy += v < 0 ? -v : v;
        }
        done += frames;
    }
    return hash;
}

// ---- The binary interface, checked on the plug-in itself.

VstIntPtr refusingVersion(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

void checkInterface(const Library& library) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        const std::string entry = std::string("entry ") + name;
        check(library.entry(name) != nullptr, entry + " is exported");
        if (library.entry(name) == nullptr) continue;
        check(library.entry(name)(&refusingVersion) == nullptr,
              entry + " refuses a host that answers version 0");
        Host host;
        check(host.load(library, name), entry + " gives an instance");
        if (host.effect == nullptr) continue;
        const AEffect& e = *host.effect;
        check(e.magic == vst2::kEffectMagic && e.numPrograms == 16 && e.numParams == 2118 &&
                  e.numInputs == 0 && e.numOutputs == 8 && e.uniqueID == 0x33454472,
              entry + ": the record's magic, counts and ID");
        check((e.flags & vst2::effFlagsIsSynth) != 0 &&
                  (e.flags & vst2::effFlagsCanReplacing) != 0 && e.processReplacing != nullptr &&
                  e.object != nullptr,
              entry + ": the record's flags and procedures");
    }

    Host host;
    if (!host.load(library)) return;
    check(host.dispatch(vst2::effGetPlugCategory) == vst2::kPlugCategSynth, "plug category");
    check(host.dispatch(vst2::effGetVstVersion) == 2400, "VST version");
    check(host.dispatch(vst2::effGetVendorVersion) == 1, "vendor version");
    check(host.text(vst2::effGetEffectName, 0) == "Drubel" &&
              host.text(vst2::effGetProductString, 0) == "Drubel" &&
              host.text(vst2::effGetVendorString, 0) == "Morvane",
          "effect, product and vendor names");
    const std::pair<const char*, VstIntPtr> canDo[] = {{"receiveVstEvents", 1},
                                                       {"receiveVstMidiEvent", 1},
                                                       {"receiveVstTimeInfo", 1},
                                                       {"sendVstEvents", -1},
                                                       {"", -1}};
    for (const auto& c : canDo) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s", c.first);
        check(host.dispatch(vst2::effCanDo, 0, 0, text) == c.second,
              std::string("canDo \"") + c.first + "\"");
    }
    for (VstInt32 pin = 0; pin <= 8; ++pin) {
        vst2::VstPinProperties properties{};
        const VstIntPtr given = host.dispatch(vst2::effGetOutputProperties, pin, 0, &properties);
        char label[16];
        std::snprintf(label, sizeof(label), "Drb %d", pin + 1);
        const bool ok = pin == 8 ? given == 0
                                 : given == 1 && properties.flags == (pin < 4 ? 3 : 1) &&
                                       std::strcmp(properties.label, label) == 0;
        check(ok, "output pin " + std::to_string(pin));
    }
    host.close();
}

// ---- The facts compared between the platforms.

using Facts = std::vector<std::pair<std::string, std::string>>;

struct Group {
    std::string name;
    Facts facts;
};

std::vector<Group> collectFacts(const Library& library) {
    std::vector<Group> groups;
    const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f};
    for (int k = 0; k < kNumFactoryKits; ++k) {
        Group g{std::string("render of factory kit ") + factoryKit(k).name, {}};
        for (float rate : rates) {
            double energy = 0.0;
            const uint64_t hash = renderHash(library, k, rate, energy);
            check(energy > 1.0,
                  g.name + " at " + std::to_string(static_cast<int>(rate)) + " Hz is not silent");
            g.facts.emplace_back(
                "render " + std::to_string(k) + " " + std::to_string(static_cast<int>(rate)),
                hex(hash));
        }
        groups.push_back(std::move(g));
    }

    // An audio thread that is not the main thread, with another instance open meanwhile. The
    // filter LFOs start from a process-wide random sequence, so renders are compared between
    // the platforms, where the same calls come in the same order, and never with each other.
    {
        Group g{"render on another thread beside another instance", {}};
        Host other;
        other.load(library);
        other.start(48000.0f, 64);
        uint64_t hash = 0;
        double energy = 0.0;
        std::thread audio([&] { hash = renderHash(library, 1, 44100.0f, energy); });
        audio.join();
        check(energy > 1.0, g.name + " is not silent");
        g.facts.emplace_back("thread render 1 44100", hex(hash));
        groups.push_back(std::move(g));
    }

    // Hosts whose compiler keeps the stack 4-byte aligned only (32-bit Windows; plain calls
    // elsewhere): the plug-in must not rely on a 16-byte aligned stack at any entry.
    {
        Group g{"renders and texts with every call 4, 8 and 12 bytes off stack alignment", {}};
        for (int offset : {4, 8, 12}) {
            double energy = 0.0;
            const uint64_t hash = renderHash(library, 2 + offset / 4, 44100.0f, energy, offset);
            g.facts.emplace_back("misaligned render " + std::to_string(offset), hex(hash));
        }
        Host host;
        if (!host.load(library)) return groups;
        host.stackOffset = 8;
        host.start(44100.0f, 256);
        host.loadFactoryKit(7);
        for (VstInt32 i = 0; i < kNumParameters; ++i) {
            g.facts.emplace_back("misaligned text " + std::to_string(i),
                                 host.text(vst2::effGetParamDisplay, i));
        }
        groups.push_back(std::move(g));
    }

    // Every parameter's name, label and display text with each factory kit loaded.
    for (int k = 0; k < kNumFactoryKits; ++k) {
        Group g{std::string("parameter texts of factory kit ") + factoryKit(k).name, {}};
        Host host;
        if (!host.load(library)) return groups;
        host.start(44100.0f, 256);
        host.loadFactoryKit(k);
        for (VstInt32 i = 0; i < kNumParameters; ++i) {
            g.facts.emplace_back("text " + std::to_string(k) + " " + std::to_string(i),
                                 host.text(vst2::effGetParamName, i) + " | " +
                                     host.text(vst2::effGetParamLabel, i) + " | " +
                                     host.text(vst2::effGetParamDisplay, i));
        }
        groups.push_back(std::move(g));
    }

    // The display texts over each parameter's range, where number formatting shows.
    {
        Group g{"display texts and values read back over each parameter's range", {}};
        Host host;
        if (!host.load(library)) return groups;
        host.start(44100.0f, 256);
        const float values[] = {0.0f, 0.01f, 0.1f, 0.25f, 1.0f / 3.0f, 0.5f, 0.66f, 0.9f, 1.0f};
        for (VstInt32 i = 0; i < kNumParameters; ++i) {
            std::string texts;
            for (float v : values) {
                host.setParameter(i, v);
                const float back = host.effect->getParameter(host.effect, i);
                uint32_t bits = 0;
                std::memcpy(&bits, &back, sizeof(bits));
                char value[16];
                std::snprintf(value, sizeof(value), "%08lx", static_cast<unsigned long>(bits));
                texts += host.text(vst2::effGetParamDisplay, i) + " = " + value + " | ";
            }
            g.facts.emplace_back("sweep " + std::to_string(i), texts);
        }
        groups.push_back(std::move(g));
    }

    // Program names, MIDI program and key names.
    {
        Group g{"program and key names", {}};
        Host host;
        if (!host.load(library)) return groups;
        host.start(44100.0f, 256);
        for (VstInt32 p = 0; p < 16; ++p) {
            char name[256] = {};
            host.dispatch(vst2::effGetProgramNameIndexed, p, -1, name);
            g.facts.emplace_back("program " + std::to_string(p), name);
        }
        for (VstInt32 channel : {0, 3}) {
            for (VstInt32 note = 0; note < 128; ++note) {
                vst2::MidiKeyName key{};
                key.thisProgramIndex = 0;
                key.thisKeyNumber = note;
                const VstIntPtr given = host.dispatch(vst2::effGetMidiKeyName, channel, 0, &key);
                key.keyName[sizeof(key.keyName) - 1] = '\0';
                g.facts.emplace_back(
                    "key " + std::to_string(channel) + " " + std::to_string(note),
                    std::to_string(static_cast<long long>(given)) + " " + key.keyName);
            }
        }
        groups.push_back(std::move(g));
    }
    return groups;
}

bool writeReference(const std::vector<Group>& groups, const char* path) {
    std::ofstream out(path, std::ios::binary);
    for (const Group& g : groups) {
        for (const auto& fact : g.facts) out << fact.first << '\t' << fact.second << '\n';
    }
    return static_cast<bool>(out);
}

bool readReference(const char* path, std::map<std::string, std::string>& facts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) facts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return !facts.empty();
}

// One check per group: all its facts equal the reference's; the first differences are shown.
void compare(const std::vector<Group>& groups, const std::map<std::string, std::string>& expected) {
    for (const Group& g : groups) {
        int differences = 0;
        for (const auto& fact : g.facts) {
            const auto found = expected.find(fact.first);
            if (found != expected.end() && found->second == fact.second) continue;
            if (++differences <= 5) {
                std::printf("  %s: here \"%s\", reference \"%s\"\n", fact.first.c_str(),
                            fact.second.c_str(),
                            found != expected.end() ? found->second.c_str() : "(none)");
            }
        }
        check(differences == 0, g.name + " equals the reference (" + std::to_string(differences) +
                                    " of " + std::to_string(g.facts.size()) + " differ)");
        if (differences == 0 && g.name.rfind("render", 0) == 0) {
            std::string hashes;
            for (const auto& fact : g.facts) {
                if (fact.first.find("render") == std::string::npos) continue;
                hashes += (hashes.empty() ? "" : ", ") +
                          fact.first.substr(fact.first.rfind(' ') + 1) + ": " + fact.second;
            }
            std::printf("equal: %s (%s)\n", g.name.c_str(), hashes.c_str());
        }
    }
}

// Plug-in scanners load and unload a plug-in over and over: after the last instance has gone,
// the library unloads and loads again, and its instances work as before.
void checkReload(const char* path) {
    for (int round = 0; round < 3; ++round) {
        const Library library(path);
        Host host;
        bool ok = library.loaded() && host.load(library);
        if (ok) {
            host.start(44100.0f, 256);
            host.sendMidi({{0x90, 36, 100, 0}});
            std::array<std::vector<float>, 8> outputs;
            host.render(256, outputs);
            ok = host.text(vst2::effGetEffectName, 0) == "Drubel" && outputs[0][255] != 0.0f;
            host.close();
        }
        check(ok, "the plug-in unloads and loads again, round " + std::to_string(round + 1));
    }
}

int summary() {
    std::printf("%d passed, %d failed\n", tally().passed, tally().failed);
    return tally().failed == 0 ? 0 : 1;
}

}  // namespace

int run(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[2], "--diagnostics-case") == 0) {
        return runDiagnosticsCase(argv[1], std::atoi(argv[3]));
    }
    if (argc != 4 ||
        (std::strcmp(argv[2], "--reference") != 0 && std::strcmp(argv[2], "--check") != 0)) {
        std::fprintf(stderr, "usage: %s PLUGIN --reference OUT | --check REFERENCE\n", argv[0]);
        return 2;
    }
    std::vector<Group> groups;
    {
        const Library library(argv[1]);
        check(library.loaded(), std::string("the plug-in loads: ") + argv[1]);
        if (!library.loaded()) return summary();
        checkInterface(library);
        groups = collectFacts(library);
    }
    checkReload(argv[1]);
    if (std::strcmp(argv[2], "--reference") == 0) {
        check(writeReference(groups, argv[3]), std::string("the reference is written: ") + argv[3]);
    } else {
        std::map<std::string, std::string> expected;
        const bool read = readReference(argv[3], expected);
        check(read, std::string("the reference is read: ") + argv[3]);
        if (read) compare(groups, expected);
        runDiagnosticsCases(argv[0], argv[1]);
    }
    return summary();
}

}  // namespace drubel::winhost

int main(int argc, char** argv) {
    return drubel::winhost::run(argc, argv);
}

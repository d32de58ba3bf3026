// libFuzzer target: the input bytes are read as a script of host calls on one instance, made
// through its AEffect record (dispatcher opcodes, parameters with any float bits, MIDI and other
// events, block sizes, sample rates, programs, time information), the panel's kit commands, and
// the editor's opcodes with a scripted mouse on the offscreen window (a window that may fail to
// open or go away at any moment).
// After every block the outputs must be finite and bounded, and no voice at or above Number of
// Voices may have moved.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include "diagnostics/zoomsetting.h"
#include "dsp/newosc.h"
#include "editor/editor.h"
#include "gui/offscreenwindow.h"
#include "kits/presets.h"
#include "plugin/drumsynth.h"
#include "shared/getrand.h"
#include "support/midilist.h"

namespace {

using drubel::PercussionPlugin;
using vst2::AEffect;
using vst2::VstInt32;
using vst2::VstIntPtr;

// Samples rendered per input at most, so that the fuzzer runs many short scripts rather than a
// few long ones. Blocks longer than the work block still render in pieces: the script sets the
// block size as well.
constexpr long kFrameBudget = 1 << 13;
constexpr VstInt32 kMaxFrames = kFrameBudget;
constexpr int kMaxSteps = 200;
constexpr float kPeakLimit = 1e4f;
// The operation of a script byte, by its value modulo 32: how often each comes. A new rate, block
// size or mains-on resumes the instance, which rebuilds its voices and may reallocate the delay
// lines, so those three come once in 32; rendering comes most often.
constexpr uint8_t kOperations[32] = {0, 1, 2, 3, 3, 3, 3, 4, 4, 5, 5, 5, 5,  5,  6,  6,
                                     6, 6, 6, 6, 6, 6, 6, 8, 8, 9, 9, 9, 10, 10, 11, 11};

class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
    uint64_t u64() { return u32() | static_cast<uint64_t>(u32()) << 32; }
    float anyFloat() {
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    double anyDouble() {
        const uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        return d;
    }
    // Mostly values in 0..1, now and then any bits.
    float value() { return byte() < 224 ? byte() / 255.0f : anyFloat(); }
    // Mostly inside the table, now and then anything.
    VstInt32 index(VstInt32 count) {
        const uint8_t kind = byte();
        if (kind < 200) return static_cast<VstInt32>(u16() % count);
        if (kind < 230) return count + static_cast<VstInt32>(byte()) - 128;
        return static_cast<VstInt32>(u32());
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Host {
    vst2::VstTimeInfo time{};
    bool giveTime = true;
    VstInt32 processLevel = vst2::kVstProcessLevelRealtime;
};

Host* currentHost = nullptr;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
        case vst2::audioMasterVersion:
            return 2400;
        case vst2::audioMasterGetTime:
            return currentHost->giveTime ? reinterpret_cast<VstIntPtr>(&currentHost->time) : 0;
        case vst2::audioMasterGetCurrentProcessLevel:
            return currentHost->processLevel;
        default:
            return 0;
    }
}

void fail(const char* what, double detail) {
    std::fprintf(stderr, "%s (%g)\n", what, detail);
    std::abort();
}

float buffers[8][kMaxFrames];

void render(AEffect* e, PercussionPlugin& plugin, VstInt32 frames, bool replacing) {
    float* outputs[8];
    for (int o = 0; o < 8; ++o) {
        outputs[o] = buffers[o];
        if (frames > 0) std::memset(buffers[o], 0, sizeof(float) * frames);
    }
    // Voices at or above Number of Voices are neither rendered nor released: they must not move.
    const float allowed = plugin.globalValue(drubel::kNumberOfVoices);
    float before[drubel::kNumVoices];
    for (int v = 0; v < drubel::kNumVoices; ++v) before[v] = plugin.voice(v).displayLevel();
    if (replacing) {
        e->processReplacing(e, nullptr, outputs, frames);
    } else {
        e->process(e, nullptr, outputs, frames);
    }
    for (int v = 0; v < drubel::kNumVoices; ++v) {
        if (!(v < allowed) && plugin.voice(v).displayLevel() != before[v]) {
            fail("a voice beyond Number of Voices moved", v);
        }
    }
    for (int o = 0; o < 8; ++o) {
        for (VstInt32 i = 0; i < frames && i < kMaxFrames; ++i) {
            const float x = buffers[o][i];
            if (!std::isfinite(x) || std::fabs(x) > kPeakLimit) fail("output out of bounds", x);
        }
    }
}

void sendEvents(AEffect* e, Script& s) {
    static drubel::test::MidiList<64> events;
    events.clear();
    for (int n = s.byte() % 65; n > 0; --n) {
        const uint8_t kind = s.byte();
        const uint8_t deltaKind = s.byte();
        const VstInt32 delta = deltaKind < 220 ? s.u16() % 2048 : static_cast<VstInt32>(s.u32());
        const uint8_t status = s.byte(), data1 = s.byte(), data2 = s.byte();
        // Mostly MIDI; now and then a SysEx record (whose pointer field must never be read as
        // MIDI) or another type.
        events.add(status, data1, data2, delta).type = kind < 220   ? vst2::kVstMidiType
                                                       : kind < 240 ? vst2::kVstSysExType
                                                                    : kind;
    }
    e->dispatcher(e, vst2::effProcessEvents, 0, 0, events.list(), 0.0f);
}

// Any dispatcher opcode but the editor's (editorCall), the events (sendEvents) and close.
void dispatchAny(AEffect* e, Script& s) {
    static const VstInt32 kOpcodes[] = {vst2::effOpen,
                                        vst2::effSetProgram,
                                        vst2::effGetProgram,
                                        vst2::effSetProgramName,
                                        vst2::effGetProgramName,
                                        vst2::effGetParamLabel,
                                        vst2::effGetParamDisplay,
                                        vst2::effGetParamName,
                                        vst2::effSetSampleRate,
                                        vst2::effSetBlockSize,
                                        vst2::effMainsChanged,
                                        vst2::effGetChunk,
                                        vst2::effSetChunk,
                                        vst2::effCanBeAutomated,
                                        vst2::effGetNumProgramCategories,
                                        vst2::effGetProgramNameIndexed,
                                        vst2::effCopyProgram,
                                        vst2::effGetInputProperties,
                                        vst2::effGetOutputProperties,
                                        vst2::effGetPlugCategory,
                                        vst2::effGetEffectName,
                                        vst2::effGetVendorString,
                                        vst2::effGetProductString,
                                        vst2::effGetVendorVersion,
                                        vst2::effVendorSpecific,
                                        vst2::effCanDo,
                                        vst2::effGetTailSize,
                                        vst2::effIdle,
                                        vst2::effGetVstVersion,
                                        vst2::effGetMidiProgramName,
                                        vst2::effGetCurrentMidiProgram,
                                        vst2::effGetMidiProgramCategory,
                                        vst2::effHasMidiProgramsChanged,
                                        vst2::effGetMidiKeyName,
                                        vst2::effBeginSetProgram,
                                        vst2::effEndSetProgram,
                                        vst2::effStartProcess,
                                        vst2::effStopProcess,
                                        9,
                                        20,
                                        70,
                                        99,
                                        1000};
    const VstInt32 opcode = kOpcodes[s.byte() % (sizeof(kOpcodes) / sizeof(kOpcodes[0]))];
    const VstInt32 index = s.index(2118);
    const uint8_t valueKind = s.byte();
    const VstIntPtr value =
        valueKind < 200 ? static_cast<VstIntPtr>(s.u16() % 20000) : static_cast<VstIntPtr>(s.u64());
    const float opt = s.byte() < 128 ? s.byte() * 1500.0f : s.anyFloat();
    // A zeroed scratch record with a short text at its start, large enough for every structure.
    alignas(8) char scratch[1024] = {};
    const int textLength = s.byte() % 40;
    for (int i = 0; i < textLength; ++i) scratch[i] = static_cast<char>(s.byte() | 1);
    e->dispatcher(e, opcode, index, value, s.byte() < 16 ? nullptr : scratch, opt);
}

void kitCommand(PercussionPlugin& p, Script& s) {
    const int a = s.byte() % 26 - 1, b = s.byte() % 26 - 1, c = s.byte() % 26 - 1;
    const int k = s.byte() % (drubel::kNumFactoryKits + 2) - 1;
    char text[64];
    switch (s.byte() % 20) {
        case 0:
            p.initSound(a);
            break;
        case 1:
            p.initKit();
            break;
        case 2:
            p.loadFactorySound(a, k, c);
            break;
        case 3:
            p.loadFactoryKit(k);
            break;
        case 4:
            p.randomSound(a);
            break;
        case 5:
            p.randomKit();
            break;
        case 6:
            p.copyKit();
            break;
        case 7:
            p.pasteKit();
            break;
        case 8:
            p.copySound();
            break;
        case 9:
            p.pasteSound();
            break;
        case 10:
            p.loadSoundFromKit(b, c);
            break;
        case 11:
            p.compareKit();
            break;
        case 12:
            p.compareSound();
            break;
        case 13:
            p.storeBackup();
            break;
        case 14:
            p.backupSound(a);
            break;
        case 15:
            p.swapWithBackup();
            break;
        case 16:
            p.swapSoundWithBackup(a);
            break;
        case 17:
            p.recallKit();
            break;
        case 18:
            p.recallSound();
            break;
        default:
            p.getKitSoundName(b, c, text);
            break;
    }
}

// The panel's window while it has one; the factory makes offscreen windows only.
gui::OffscreenWindow* panelWindow(PercussionPlugin& p) {
    auto* editor = static_cast<drubel::PanelEditor*>(p.panelLink());
    if (editor == nullptr || editor->getFrame() == nullptr) return nullptr;
    return static_cast<gui::OffscreenWindow*>(editor->getFrame()->getWindow());
}

gui::CPoint anyPoint(Script& s) {
    // Mostly on the panel, now and then beside it.
    return {static_cast<int>(s.u16() % 800) - 10, static_cast<int>(s.u16() % 540) - 10};
}

// Opening the panel decodes and draws all of it, about ten times the cost of a whole script
// without it: only scripts that begin with an editor call use the editor, with a few opens each,
// so that the fuzzer stays fast on the rest.
constexpr uint8_t kEditorCall = 240;
constexpr int kOpenBudget = 3;

void editorCall(AEffect* e, PercussionPlugin& p, Script& s, int& opens) {
    switch (s.byte() % 10) {
        case 0: {
            // Now and then no window can be made (no display, the parent gone).
            const bool fails = s.byte() < 24;
            int parent = 0;
            void* ptr = s.byte() < 16 ? nullptr : &parent;
            if (opens++ >= kOpenBudget) break;
            gui::OffscreenWindow::failNext(fails);
            e->dispatcher(e, vst2::effEditOpen, 0, 0, ptr, 0.0f);
            gui::OffscreenWindow::failNext(false);
            break;
        }
        case 1:
            e->dispatcher(e, vst2::effEditClose, 0, 0, nullptr, 0.0f);
            break;
        case 2:
            e->dispatcher(e, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
            break;
        case 3: {
            vst2::ERect* rect = nullptr;
            e->dispatcher(e, vst2::effEditGetRect, 0, 0, s.byte() < 16 ? nullptr : &rect, 0.0f);
            break;
        }
        case 4:
        case 5: {
            const VstInt32 character = s.byte();
            const VstIntPtr key = s.byte() % 30;
            const float modifiers = static_cast<float>(s.byte() % 16);
            const VstInt32 opcode = s.byte() & 1 ? vst2::effEditKeyUp : vst2::effEditKeyDown;
            e->dispatcher(e, opcode, character, key, nullptr, modifiers);
            break;
        }
        case 6: {
            // A press, the states a modal loop then reads, and their end.
            gui::OffscreenWindow* w = panelWindow(p);
            auto* editor = static_cast<drubel::PanelEditor*>(p.panelLink());
            const gui::CPoint at = anyPoint(s);
            const int buttons =
                s.byte() & (gui::kButtonMask | gui::kShift | gui::kControl | gui::kAlt);
            std::deque<gui::MouseState> then;
            for (int n = s.byte() % 9; n > 0; --n) then.push_back({anyPoint(s), s.byte() & 0x7F});
            if (w != nullptr) w->press(*editor->getFrame(), at, buttons, std::move(then));
            break;
        }
        case 7:
            // The pointer rests somewhere: the hover hint follows at the next idle.
            if (gui::OffscreenWindow* w = panelWindow(p)) w->setPointer(anyPoint(s));
            e->dispatcher(e, vst2::effEditIdle, 0, 0, nullptr, 0.0f);
            break;
        case 8:
            if (gui::OffscreenWindow* w = panelWindow(p)) w->lose();
            break;
        default: {
            auto* editor = static_cast<drubel::PanelEditor*>(p.panelLink());
            const gui::CPoint at = anyPoint(s);
            const float distance = static_cast<float>(static_cast<int>(s.byte() % 9) - 4);
            if (panelWindow(p) != nullptr) editor->getFrame()->onMouseWheel(at, distance, s.byte());
            break;
        }
    }
}

}  // namespace

// The plug-in's settings file (which the panel's zoom rewrites) goes into a folder of the
// fuzzer's own, not the user's home.
std::string fuzzHome;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/drubel-fuzz-home-XXXXXX";
    if (mkdtemp(folder) != nullptr) {
        fuzzHome = folder;
        setenv("HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", (fuzzHome + "/.config").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzHome, ignored);
        });
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each input starts from the random state of a fresh process, so that a finding replays.
    drubel::Oscillator::restartSeedCursor();
    drubel::seedRandom(1);
    Host host;
    host.time.sampleRate = 44100.0;
    host.time.tempo = 120.0;
    host.time.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTransportPlaying;
    currentHost = &host;
    gui::setWindowFactory(&gui::OffscreenWindow::create);
    drubel::storePanelZoom(100);  // a zoom an earlier input chose would make this one differ
    AEffect* e = PercussionPlugin::create(&hostCallback);
    if (e == nullptr) return 0;
    auto& plugin = *static_cast<PercussionPlugin*>(vst2::PluginBase::fromEffect(e));
    Script s(data, size);
    long budget = kFrameBudget;
    int opens = 0;
    const bool editorScript = size > 0 && data[0] >= kEditorCall;
    for (int step = 0; step < kMaxSteps && s.more(); ++step) {
        const uint8_t op = s.byte();
        if (op >= kEditorCall && editorScript) {
            editorCall(e, plugin, s, opens);
            continue;
        }
        switch (kOperations[op % 32]) {
            case 0: {
                // Mostly the rates of real interfaces, the high ones less often (each new rate
                // reallocates the delay lines, two seconds long), now and then any bits.
                static const float kRates[] = {8000.0f,  22050.0f, 44100.0f,  48000.0f,
                                               88200.0f, 96000.0f, 192000.0f, 384000.0f};
                const uint8_t kind = s.byte();
                const float rate = kind < 160   ? kRates[kind % 4]
                                   : kind < 200 ? kRates[4 + kind % 4]
                                   : kind < 240 ? 8000.0f + s.u16() * 6.0f
                                                : s.anyFloat();
                e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, rate);
                break;
            }
            case 1: {
                // Mostly short work blocks, so that long renders go in pieces; now and then up to
                // past the longest work block, or any value.
                const uint8_t kind = s.byte();
                const VstIntPtr size = kind < 200   ? s.u16() % 1024
                                       : kind < 240 ? s.u16() % 17000
                                                    : VstIntPtr(s.u64());
                e->dispatcher(e, vst2::effSetBlockSize, 0, size, nullptr, 0.0f);
                break;
            }
            case 2:
                e->dispatcher(e, vst2::effMainsChanged, 0, s.byte() & 1, nullptr, 0.0f);
                break;
            case 3:
                for (int n = s.byte() % 16; n >= 0; --n) {
                    const VstInt32 index = s.index(2118);
                    e->setParameter(e, index, s.value());
                }
                break;
            case 4:
                e->dispatcher(e, vst2::effSetProgram, 0, s.index(16), nullptr, 0.0f);
                break;
            case 5:
                sendEvents(e, s);
                break;
            case 6: {
                const uint8_t kind = s.byte();
                const VstInt32 frames = kind < 200   ? 1 + s.u16() % 512
                                        : kind < 250 ? static_cast<VstInt32>(s.u16() % kMaxFrames)
                                                     : -static_cast<VstInt32>(s.byte());
                const bool replacing = s.byte() & 1;
                if (frames > budget) break;
                budget -= frames > 0 ? frames : 0;
                render(e, plugin, frames, replacing);
                break;
            }
            case 8:
                host.time.tempo = s.byte() < 128 ? s.byte() * 2.0 : s.anyDouble();
                host.time.ppqPos = s.byte() < 128 ? s.u16() * 0.25 : s.anyDouble();
                host.time.samplePos = s.anyDouble();
                host.time.flags = static_cast<VstInt32>(s.u32());
                host.giveTime = s.byte() > 32;
                host.processLevel = s.byte() % 6;
                break;
            case 9:
                dispatchAny(e, s);
                break;
            case 10:
                kitCommand(plugin, s);
                break;
            default:
                e->dispatcher(e, vst2::effIdle, 0, 0, nullptr, 0.0f);
                break;
        }
    }
    e->dispatcher(e, vst2::effClose, 0, 0, nullptr, 0.0f);
    currentHost = nullptr;
    return 0;
}

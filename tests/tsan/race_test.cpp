// Two threads on one instance, as hosts and the panel use it: an audio thread renders blocks of
// 32 with MIDI and automation, while an idle thread changes every parameter, switches programs,
// runs the kit commands, reads values and texts, and plays notes as the panel's keys do; a third
// thread keeps building, running and closing other instances at other rates meanwhile. Built
// with ThreadSanitizer it must report nothing; in any build the output stays finite and the
// notes from both threads are heard.
//
// Usage: drubel_tsan_tests [seconds]
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "kits/presets.h"
#include "plugin/drumsynth.h"
#include "support/midilist.h"

namespace {

using drubel::PercussionPlugin;
using vst2::AEffect;
using vst2::VstInt32;
using vst2::VstIntPtr;

constexpr int kBlock = 32;

vst2::VstTimeInfo timeInfo{};

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
        case vst2::audioMasterVersion:
            return 2400;
        case vst2::audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&timeInfo);
        case vst2::audioMasterGetCurrentProcessLevel:
            return vst2::kVstProcessLevelRealtime;
        default:
            return 0;
    }
}

using Events = drubel::test::MidiList<32>;

struct AudioResult {
    long blocks = 0;
    bool finite = true;
};

void audioThread(AEffect* e, const std::atomic<bool>& stop, AudioResult& result) {
    float buffers[8][kBlock];
    float* outputs[8];
    for (int o = 0; o < 8; ++o) outputs[o] = buffers[o];
    std::mt19937 random(1);
    while (!stop.load()) {
        Events events;
        if (result.blocks % 8 == 0) events.add(0x90, 36 + random() % 24, 100, random() % kBlock);
        if (result.blocks % 8 == 4) events.add(0x80, 36 + random() % 24, 0, random() % kBlock);
        if (result.blocks % 16 == 1) events.add(0xB0 | (random() % 12), 12 + random() % 48, 64, 0);
        if (result.blocks % 16 == 2) events.add(0xE0 | (random() % 12), 0, random() % 128, 0);
        if (result.blocks % 64 == 3) events.add(0xC0, random() % 16, 0, 0);
        if (result.blocks % 64 == 5) events.add(0xB0 | (random() % 12), 123, 0, 0);
        e->dispatcher(e, vst2::effProcessEvents, 0, 0, events.list(), 0.0f);
        // Host automation on the audio thread.
        e->setParameter(e, random() % 2118, (random() % 1000) / 999.0f);
        e->processReplacing(e, nullptr, outputs, kBlock);
        for (auto& b : buffers) {
            for (float x : b) result.finite = result.finite && std::isfinite(x);
        }
        ++result.blocks;
    }
}

// Other instances of the process, built, run at other rates and closed on their own thread, while
// the tested instance reads the process-wide tables.
void neighbourThread(const std::atomic<bool>& stop, long& instances) {
    const float rates[] = {8000.0f, 22050.0f, 48000.0f, 96000.0f, 192000.0f, 44100.0f};
    float buffers[8][kBlock];
    float* outputs[8];
    for (int o = 0; o < 8; ++o) outputs[o] = buffers[o];
    while (!stop.load()) {
        AEffect* e = PercussionPlugin::create(&hostCallback);
        if (e == nullptr) return;
        e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, rates[instances % 6]);
        e->dispatcher(e, vst2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
        e->dispatcher(e, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
        Events events;
        events.add(0x90, 36, 100, 0);
        e->dispatcher(e, vst2::effProcessEvents, 0, 0, events.list(), 0.0f);
        for (int b = 0; b < 16; ++b) e->processReplacing(e, nullptr, outputs, kBlock);
        e->dispatcher(e, vst2::effClose, 0, 0, nullptr, 0.0f);
        ++instances;
    }
}

// What the host's idle and GUI thread and the panel do, one step at a time.
void idleStep(AEffect* e, PercussionPlugin& plugin, std::mt19937& random, long step) {
    char text[256];
    switch (step % 12) {
        case 0:
            for (VstInt32 i = 0; i < 2118; ++i) e->setParameter(e, i, (random() % 1000) / 999.0f);
            break;
        case 1:
            e->dispatcher(e, vst2::effSetProgram, 0, random() % 16, nullptr, 0.0f);
            e->dispatcher(e, vst2::effIdle, 0, 0, nullptr, 0.0f);
            break;
        case 2:
            plugin.initSound(random() % 24);
            plugin.randomSound(random() % 24);
            plugin.loadFactorySound(random() % 24, random() % drubel::kNumFactoryKits,
                                    random() % 24);
            break;
        case 3:
            plugin.loadFactoryKit(random() % drubel::kNumFactoryKits);
            plugin.copyKit();
            plugin.pasteKit();
            break;
        case 4:
            plugin.copySound();
            plugin.pasteSound();
            plugin.loadSoundFromKit(random() % 16, random() % 24);
            break;
        case 5:
            plugin.compareKit();
            plugin.compareSound();
            plugin.recallSound();
            plugin.compareKit();
            plugin.recallKit();
            break;
        case 6:
            plugin.storeBackup();
            plugin.backupSound(random() % 24);
            plugin.swapSoundWithBackup(random() % 24);
            plugin.swapWithBackup();
            break;
        case 7:
            plugin.randomKit();
            plugin.initKit();
            break;
        case 8:
            for (VstInt32 i = 0; i < 2118; i += 17) {
                e->getParameter(e, i);
                e->dispatcher(e, vst2::effGetParamDisplay, i, 0, text, 0.0f);
            }
            e->dispatcher(e, vst2::effGetProgramName, 0, 0, text, 0.0f);
            plugin.getKitSoundName(random() % 16, random() % 24, text);
            break;
        case 9:
            for (int v = 0; v < drubel::kNumVoices; ++v) plugin.voiceDisplayLevel(v);
            plugin.setSoloSelectedSound(random() % 8 == 0);
            break;
        default: {
            // The panel's keys: a note-on and its note-off through processEvents.
            Events events;
            const unsigned char note = 36 + random() % 24;
            events.add(0x90, note, 110, 0);
            events.add(0x80, note, 0, 0);
            e->dispatcher(e, vst2::effProcessEvents, 0, 0, events.list(), 0.0f);
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTransportPlaying;

    AEffect* e = PercussionPlugin::create(&hostCallback);
    if (e == nullptr) {
        std::fprintf(stderr, "no instance\n");
        return 1;
    }
    auto& plugin = *static_cast<PercussionPlugin*>(vst2::PluginBase::fromEffect(e));
    e->dispatcher(e, vst2::effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, vst2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    e->dispatcher(e, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);

    std::atomic<bool> stop{false};
    AudioResult audio;
    std::thread renderer(audioThread, e, std::cref(stop), std::ref(audio));
    long neighbours = 0;
    std::thread neighbour(neighbourThread, std::cref(stop), std::ref(neighbours));
    std::mt19937 random(2);
    long steps = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) idleStep(e, plugin, random, steps++);
    stop.store(true);
    renderer.join();
    neighbour.join();

    // The panel's notes reach a quiet instance in the next block (with solo off, whatever the
    // idle thread left).
    plugin.setSoloSelectedSound(false);
    plugin.initKit();
    float silence[8][kBlock];
    float* outputs[8];
    for (int o = 0; o < 8; ++o) outputs[o] = silence[o];
    for (int b = 0; b < 5000; ++b) e->processReplacing(e, nullptr, outputs, kBlock);
    float before = 0.0f;
    for (float x : silence[0]) before = std::max(before, std::fabs(x));
    std::thread panel([e] {
        Events events;
        events.add(0x90, 36, 127, 0);
        e->dispatcher(e, vst2::effProcessEvents, 0, 0, events.list(), 0.0f);
    });
    panel.join();
    float after = 0.0f;
    for (int b = 0; b < 4; ++b) {
        e->processReplacing(e, nullptr, outputs, kBlock);
        for (float x : silence[0]) after = std::max(after, std::fabs(x));
    }
    e->dispatcher(e, vst2::effClose, 0, 0, nullptr, 0.0f);

    std::printf(
        "%ld blocks rendered, %ld idle steps, %ld other instances; panel note: %g before, "
        "%g after\n",
        audio.blocks, steps, neighbours, before, after);
    const bool ok =
        audio.finite && audio.blocks > 0 && steps > 12 && before < 1e-6f && after > 0.01f;
    std::printf(ok ? "1 passed, 0 failed\n" : "0 passed, 1 failed\n");
    return ok ? 0 : 1;
}

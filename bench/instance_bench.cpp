// A whole plug-in instance under load, driven as a host drives it: 64 voices of the first
// factory kit with both delays echoing, at 48000 Hz in blocks of 256; and the cost of a program
// change, which is 2118 parameter changes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "params/parameters.h"
#include "plugin/drumsynth.h"

namespace drubel {
namespace {

constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 256;

vst2::VstTimeInfo& hostTime() {
    static vst2::VstTimeInfo time = [] {
        vst2::VstTimeInfo t{};
        t.sampleRate = kRate;
        t.tempo = 120.0;
        t.flags = vst2::kVstTransportPlaying | vst2::kVstTempoValid | vst2::kVstPpqPosValid;
        return t;
    }();
    return time;
}

vst2::VstIntPtr hostCallback(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                             void*, float) {
    switch (opcode) {
        case vst2::audioMasterVersion:
            return 2400;
        case vst2::audioMasterGetTime:
            return reinterpret_cast<vst2::VstIntPtr>(&hostTime());
        default:
            return 0;
    }
}

// A plug-in at 48000 Hz, block 256, 64 voices, factory kit 0; both delays with feedback and
// every sound sending to the delay of its output pair (sounds 1-12 on "1-2", 13-24 on "3-4").
// Ungrouped notes only reach the first 61 voices; the three hihats get XOR groups 1 to 3 so that
// the group voices sound as well.
std::unique_ptr<PercussionPlugin> loadedInstance() {
    auto plugin = std::make_unique<PercussionPlugin>(&hostCallback);
    plugin->setSampleRate(kRate);
    plugin->setBlockSize(kBlock);
    plugin->resume();
    plugin->loadFactoryKit(0);
    plugin->setParameter(globalParamIndex(kNumberOfVoices), 1.0f);  // 64
    for (int d = 0; d < kNumDelays; ++d) {
        plugin->setParameter(delayParamIndex(d, kDelayTime), 0.3f);
        plugin->setParameter(delayParamIndex(d, kDelayFeedback), 0.8f);  // +60 %
        plugin->setParameter(delayParamIndex(d, kDelayModDepth), 0.3f);
    }
    for (int s = 0; s < kNumSounds; ++s) {
        plugin->setParameter(soundParamIndex(s, kDelayMix), 0.3f);
        plugin->setParameter(soundParamIndex(s, kOutput), s < 12 ? 0.0f : 0.2f);
    }
    const int hihats[3] = {6, 8, 10};
    for (int g = 0; g < 3; ++g) {
        plugin->setParameter(soundParamIndex(hihats[g], kXorGroup), (g + 1) / 3.0f);
    }
    return plugin;
}

// Note-ons for notes 36 to 59 (the 24 sounds at their own pitch), a few per block, spread over
// the block, rotating through the sounds.
struct NoteFeed {
    std::vector<vst2::VstMidiEvent> midi;
    std::vector<uint8_t> storage;
    vst2::VstEvents* events = nullptr;
    int next = 0;

    explicit NoteFeed(int perBlock)
        : midi(static_cast<size_t>(perBlock)),
          storage(sizeof(vst2::VstEvents) +
                  sizeof(vst2::VstEvent*) * static_cast<size_t>(perBlock)) {
        events = reinterpret_cast<vst2::VstEvents*>(storage.data());
        events->numEvents = perBlock;
        for (int i = 0; i < perBlock; ++i) {
            vst2::VstMidiEvent& e = midi[static_cast<size_t>(i)];
            e = vst2::VstMidiEvent{};
            e.type = vst2::kVstMidiType;
            e.byteSize = sizeof(vst2::VstMidiEvent);
            e.deltaFrames = (kBlock / perBlock) * i;
            e.midiData[0] = static_cast<char>(0x90);
            e.midiData[2] = 100;
            events->events[i] = reinterpret_cast<vst2::VstEvent*>(&e);
        }
    }

    vst2::VstEvents* nextBlock() {
        for (auto& e : midi) {
            e.midiData[1] = static_cast<char>(36 + next);
            next = (next + 1) % kNumSounds;
        }
        return events;
    }
};

int soundingVoices(const PercussionPlugin& plugin) {
    int n = 0;
    for (int v = 0; v < kNumVoices; ++v) n += plugin.voice(v).activity() > 0.0f ? 1 : 0;
    return n;
}

// Notes per block as the argument. Reported: seconds of audio per CPU second ("realtime") and
// the mean number of voices sounding at the end of a block.
void instance64Voices(benchmark::State& state) {
    auto plugin = loadedInstance();
    NoteFeed feed(static_cast<int>(state.range(0)));
    std::vector<float> bus[kNumOutputs];
    float* outputs[kNumOutputs];
    for (int o = 0; o < kNumOutputs; ++o) {
        bus[o].assign(kBlock, 0.0f);
        outputs[o] = bus[o].data();
    }
    // Fill the pool before measuring.
    for (int i = 0; i < 200; ++i) {
        plugin->processEvents(feed.nextBlock());
        plugin->processReplacing(nullptr, outputs, kBlock);
    }
    int64_t sounding = 0;
    for (auto _ : state) {
        plugin->processEvents(feed.nextBlock());
        plugin->processReplacing(nullptr, outputs, kBlock);
        hostTime().ppqPos += kBlock / kRate * 2.0;
        hostTime().samplePos += kBlock;
        sounding += soundingVoices(*plugin);
        benchmark::DoNotOptimize(outputs[0]);
        benchmark::ClobberMemory();
    }
    const double blocks = static_cast<double>(state.iterations());
    state.counters["realtime"] =
        benchmark::Counter(blocks * kBlock / kRate, benchmark::Counter::kIsRate);
    state.counters["voices"] = static_cast<double>(sounding) / blocks;
    state.counters["ns_per_sample"] = benchmark::Counter(
        blocks * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An instance with nothing to play, once every tail has ended: its factory kit with the delays at
// their defaults (argument 0), or with the load's echoing, swept delays (argument 1).
void silentInstance(benchmark::State& state) {
    std::unique_ptr<PercussionPlugin> plugin;
    if (state.range(0) == 0) {
        plugin = std::make_unique<PercussionPlugin>(&hostCallback);
        plugin->setSampleRate(kRate);
        plugin->setBlockSize(kBlock);
        plugin->resume();
    } else {
        plugin = loadedInstance();
    }
    std::vector<float> bus[kNumOutputs];
    float* outputs[kNumOutputs];
    for (int o = 0; o < kNumOutputs; ++o) {
        bus[o].assign(kBlock, 0.0f);
        outputs[o] = bus[o].data();
    }
    // One note, then a minute of silence for its tail and the echoes to end.
    NoteFeed feed(1);
    plugin->processEvents(feed.nextBlock());
    for (int i = 0; i < static_cast<int>(60 * kRate / kBlock); ++i) {
        plugin->processReplacing(nullptr, outputs, kBlock);
    }
    for (auto _ : state) {
        plugin->processReplacing(nullptr, outputs, kBlock);
        benchmark::DoNotOptimize(outputs[0]);
        benchmark::ClobberMemory();
    }
    const double blocks = static_cast<double>(state.iterations());
    state.counters["ns_per_sample"] = benchmark::Counter(
        blocks * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = soundingVoices(*plugin);
}

// The time column is the cost of one setProgram.
void programChange(benchmark::State& state) {
    auto plugin = loadedInstance();
    int program = 0;
    for (auto _ : state) {
        plugin->setProgram(program);
        program ^= 1;
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(instance64Voices)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(silentInstance)->Arg(0)->Arg(1);
BENCHMARK(programChange)->Unit(benchmark::kMicrosecond);

}  // namespace drubel

// Cost per sample of the oscillator families and of one whole voice, at typical host block sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "dsp/lanes.h"
#include "dsp/newosc.h"
#include "engine/sound.h"
#include "engine/voice.h"
#include "engine/voicegroup.h"
#include "params/parameters.h"
#include "shared/tables.h"

namespace drubel {
namespace {

constexpr int32_t kMaxBlock = 1024;

void perSample(benchmark::State& state, int64_t samplesPerIteration) {
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * samplesPerIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An FM source like a second oscillator and slowly falling envelopes, one block long.
struct OscillatorInputs {
    std::vector<float> fm, pitchEnv, fmEnv;
    explicit OscillatorInputs(int32_t n)
        : fm(static_cast<size_t>(n)), pitchEnv(fm.size()), fmEnv(fm.size()) {
        for (size_t i = 0; i < fm.size(); ++i) {
            fm[i] = static_cast<float>(std::sin(0.07 * static_cast<double>(i)));
            pitchEnv[i] = static_cast<float>(std::exp(-static_cast<double>(i) / 5000.0));
            fmEnv[i] = pitchEnv[i];
        }
    }
};

void runOscillator(benchmark::State& state, int32_t shape, bool fm, float pitch = 0.7f) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    Oscillator osc;
    osc.setRateTables(&sampleRateTables(44100.0f));
    osc.setShape(shape);
    osc.setPitch(pitch);
    osc.setPitchEnv(0.3f);
    osc.setFm(fm ? 0.6f : 0.0f);
    osc.setFmEnv(fm ? 0.4f : 0.0f);
    osc.trigger(1.0f);
    const OscillatorInputs in(n);
    std::vector<float> out(static_cast<size_t>(n));
    int64_t rendered = 0;
    for (auto _ : state) {
        // Recordings play out; keep them playing as a note would.
        if (rendered > 100000) {
            osc.trigger(1.0f);
            rendered = 0;
        }
        osc.process(out.data(), in.fm.data(), in.pitchEnv.data(), in.fmEnv.data(), n);
        rendered += n;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state, n);
}

void oscillatorWavetable(benchmark::State& state) {
    runOscillator(state, Oscillator::kSawtooth, false);
}
void oscillatorWavetableFm(benchmark::State& state) {
    runOscillator(state, Oscillator::kSawtooth, true);
}
void oscillatorSampleHold(benchmark::State& state) {
    runOscillator(state, Oscillator::kSampleHold, false);
}
void oscillatorNoise(benchmark::State& state) {
    runOscillator(state, Oscillator::kNoise, false);
}
// Below pitch 0.5 the noise runs through a one-pole low-pass: a feedback chain per sample.
void oscillatorNoiseLowPass(benchmark::State& state) {
    runOscillator(state, Oscillator::kNoise, false, 0.2f);
}
void oscillatorNoiseGated(benchmark::State& state) {
    runOscillator(state, Oscillator::kNoise, true);
}
void oscillatorRecording(benchmark::State& state) {
    runOscillator(state, Oscillator::kCrashCymbal, false);
}
void oscillatorRecordingFm(benchmark::State& state) {
    runOscillator(state, Oscillator::kCrashCymbal, true);
}

// One voice with its own work buffers, as a plug-in instance gives it.
struct VoiceRig {
    DrumVoice voice;
    Sound sound;
    std::vector<float> buses[8], sends[2], mix, osc2, modulation[3];
    float* busPointers[8];
    float* sendPointers[2];
    float* modulationPointers[3];

    VoiceRig() : mix(kMaxBlock), osc2(kMaxBlock) {
        for (int i = 0; i < 8; ++i) {
            buses[i].assign(kMaxBlock, 0.0f);
            busPointers[i] = buses[i].data();
        }
        for (int i = 0; i < 2; ++i) {
            sends[i].assign(kMaxBlock, 0.0f);
            sendPointers[i] = sends[i].data();
        }
        for (int i = 0; i < 3; ++i) {
            modulation[i].assign(kMaxBlock, 0.0f);
            modulationPointers[i] = modulation[i].data();
        }
        voice.setSampleRate(sampleRateTables(44100.0f));
    }

    void startNote() {
        voice.init(&sound);
        voice.start(0, &sound, 0, 0.9f);
    }

    void renderBlock(int32_t count) {
        // The plug-in clears the buses of each block; the voice only adds into them.
        std::memset(busPointers[0], 0, sizeof(float) * static_cast<size_t>(count));
        std::memset(busPointers[1], 0, sizeof(float) * static_cast<size_t>(count));
        std::memset(sendPointers[0], 0, sizeof(float) * static_cast<size_t>(count));
        const VoiceBuffers b{busPointers, sendPointers, mix.data(), osc2.data(),
                             modulationPointers};
        voice.render(b, SongTime{}, count);
    }
};

// Noise into FM of a sawtooth, the crack, a resonant low-pass swept by its LFO and the envelope,
// and drive: every component busy. A 16 s decay keeps it sounding.
void makeHeavy(Sound& s) {
    s.setValue(kOsc1Shape, 3.0f);
    s.setValue(kOsc1PitchEnv, 0.5f);
    s.setValue(kOsc1Fm, 0.6f);
    s.setValue(kOsc1FmEnv, 0.5f);
    s.setValue(kOsc2Shape, 5.0f);
    s.setValue(kOsc2Pitch, 0.8f);
    s.setValue(kOsc2Level, 0.5f);
    s.setValue(kRingModLevel, 0.3f);
    s.setValue(kCrackSpeed, 0.6f);
    s.setValue(kCrackLength, 20.0f);
    s.setValue(kCrackLevel, 0.7f);
    s.setValue(kFilterType, 0.0f);
    s.setValue(kCutoff, 0.5f);
    s.setValue(kResonance, 0.85f);
    s.setValue(kFilterEnv, 0.5f);
    s.setValue(kFilterModSpeed, 0.6f);
    s.setValue(kFilterModDepth, 0.6f);
    s.setValue(kDrive, 0.6f);
    s.setValue(kDelayMix, 0.3f);
    s.setValue(kEnv2Decay, 1.0f);
    s.setValue(kEnv1Decay, 0.8f);
}

// The costliest oscillator: the cymbal recording at its own speed, with noise, through the heavy
// chain. No FM, which could push the position out of the recording and silence it; the note
// (2.5 s) ends before the recording (3.1 s).
void makeCymbal(Sound& s) {
    makeHeavy(s);
    s.setValue(kOsc1Shape, 8.0f);
    s.setValue(kOsc1Pitch, 180.0f / 256.0f);
    s.setValue(kOsc1PitchEnv, 0.0f);
    s.setValue(kOsc1Fm, 0.0f);
    s.setValue(kOsc1FmEnv, 0.0f);
    s.setValue(kEnv2Decay, 0.8f);
}

enum class VoiceLoad { kDefault, kHeavy, kCymbal };

void runVoice(benchmark::State& state, VoiceLoad load) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    VoiceRig rig;
    if (load == VoiceLoad::kHeavy) makeHeavy(rig.sound);
    if (load == VoiceLoad::kCymbal) makeCymbal(rig.sound);
    rig.startNote();
    for (auto _ : state) {
        // The default sound ends after 0.28 s; start it again, as a player would.
        if (rig.voice.activity() == 0.0f) rig.startNote();
        rig.renderBlock(n);
        benchmark::DoNotOptimize(rig.buses[0].data());
        benchmark::ClobberMemory();
    }
    perSample(state, n);
}

void voiceDefaultSound(benchmark::State& state) {
    runVoice(state, VoiceLoad::kDefault);
}
void voiceHeavySound(benchmark::State& state) {
    runVoice(state, VoiceLoad::kHeavy);
}
void voiceCymbalSound(benchmark::State& state) {
    runVoice(state, VoiceLoad::kCymbal);
}

// Heavy voices as an instance renders them, in groups of lanes, with the instruction set forced.
// Arguments: the set (0 plain voice loop, 1 SSE2, 2 AVX2, 3 AVX-512) and the voices sounding;
// ns_per_sample is per sample of one voice.
void voicesInLanes(benchmark::State& state) {
    const auto isa = static_cast<LaneIsa>(state.range(0));
    const int voices = static_cast<int>(state.range(1));
    if (!laneIsaSupported(isa)) {
        state.SkipWithError("not on this CPU");
        return;
    }
    const LaneIsa previous = laneIsa();
    setLaneIsa(isa);
    constexpr int32_t n = 256;
    VoiceRig rig;
    makeHeavy(rig.sound);
    std::unique_ptr<DrumVoice[]> pool(new DrumVoice[voices]);
    for (int v = 0; v < voices; ++v) {
        pool[v].setSampleRate(sampleRateTables(44100.0f));
        pool[v].init(&rig.sound);
        pool[v].start(0, &rig.sound, (v * 7) % 24, 0.5f + 0.01f * static_cast<float>(v % 40));
    }
    VoiceGroups groups;
    groups.allocate(n);
    for (auto _ : state) {
        for (int b = 0; b < 4; ++b) {
            std::memset(rig.busPointers[b], 0, sizeof(float) * n);
        }
        std::memset(rig.sendPointers[0], 0, sizeof(float) * n);
        std::memset(rig.sendPointers[1], 0, sizeof(float) * n);
        const VoiceBuffers b{rig.busPointers, rig.sendPointers, rig.mix.data(), rig.osc2.data(),
                             rig.modulationPointers};
        const SongTime noSongTime;
        groups.begin(b, noSongTime, n);
        for (int v = 0; v < voices; ++v) groups.add(pool[v]);
        groups.finish();
        benchmark::DoNotOptimize(rig.buses[0].data());
        benchmark::ClobberMemory();
    }
    perSample(state, static_cast<int64_t>(n) * voices);
    setLaneIsa(previous);
}

}  // namespace

BENCHMARK(voicesInLanes)->ArgsProduct({{0, 1, 2, 3}, {1, 8, 16, 64}});
BENCHMARK(oscillatorWavetable)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(oscillatorWavetableFm)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(oscillatorSampleHold)->Arg(256);
BENCHMARK(oscillatorNoise)->Arg(256);
BENCHMARK(oscillatorNoiseLowPass)->Arg(256);
BENCHMARK(oscillatorNoiseGated)->Arg(256);
BENCHMARK(oscillatorRecording)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(oscillatorRecordingFm)->Arg(256);
BENCHMARK(voiceDefaultSound)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(voiceHeavySound)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(voiceCymbalSound)->Arg(256);

}  // namespace drubel
